#include "wizard/gaebxml/schema_check.hpp"

#include "common/errors.hpp"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <regex>

namespace wizard::gaebxml {

namespace fs = std::filesystem;

namespace {

struct SchemaDeleter {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct ParserContextDeleter {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct ValidContextDeleter {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

// The validator's words without the namespaces it names every element with:
// "Element '{http://www.gaeb.de/...}BoQBkdn'" reads "Element 'BoQBkdn'".
std::string withoutNamespaces(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// libxml2 tells its findings through a callback; this collects them instead of printing.
// A bid is checked as it is read, without a tree: the element is taken from the words
// "Element 'Name': ..." that every such finding begins with.
void collect(void* userData, xmlErrorPtr error)
{
    auto* errors = static_cast<std::vector<SchemaError>*>(userData);
    SchemaError e;
    e.line = error->line;
    e.reason = withoutNamespaces(error->message ? error->message : "");
    while (!e.reason.empty() && (e.reason.back() == '\n' || e.reason.back() == ' ')) e.reason.pop_back();
    constexpr std::string_view kLead = "Element '";
    if (std::size_t end = e.reason.find("': "); e.reason.starts_with(kLead) && end != std::string::npos) {
        e.element = e.reason.substr(kLead.size(), end - kLead.size());
        e.reason.erase(0, end + 3);
    }
    if (error->node && e.element.empty()) {
        const auto* node = static_cast<const xmlNode*>(error->node);
        if (node->name) e.element = reinterpret_cast<const char*>(node->name);
    }
    errors->push_back(std::move(e));
}

// A parsed schema is kept for the run: a bid's schema is some 300 KB of XML, and the
// windows may write more than one bid.
xmlSchema* parsedSchema(const fs::path& file)
{
    static std::mutex lock;
    static std::map<fs::path, std::unique_ptr<xmlSchema, SchemaDeleter>> parsed;
    std::lock_guard<std::mutex> guard(lock);
    auto found = parsed.find(file);
    if (found != parsed.end()) return found->second.get();
    std::unique_ptr<xmlSchemaParserCtxt, ParserContextDeleter> context(xmlSchemaNewParserCtxt(file.c_str()));
    if (!context) throw common::EFileError("Die Schemadatei " + file.string() + " kann nicht gelesen werden");
    std::vector<SchemaError> errors;
    xmlSchemaSetParserStructuredErrors(context.get(), &collect, &errors);
    // What libxml2 would print itself (a library schema not found) goes into the message.
    xmlSetStructuredErrorFunc(&errors, &collect);
    std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(context.get()));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!schema)
        throw common::EFileError("Die Schemadatei " + file.string() +
                                 " kann nicht gelesen werden; die Bibliothek des Schemas (GAEB_DA_XML_Lib_...xsd) muss "
                                 "im selben Ordner stehen." +
                                 (errors.empty() ? std::string() : "\nTechnische Angabe: " + errors.front().reason));
    return parsed.emplace(file, std::move(schema)).first->second.get();
}

}  // namespace

std::vector<fs::path> schemaFolders(const fs::path& programFolder)
{
    std::vector<fs::path> folders;
    if (const char* configured = std::getenv("LUMVARO_SCHEMA_DIR")) {
        std::string list = configured;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t colon = list.find(':', start);
            std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!folder.empty()) folders.emplace_back(folder);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    if (!programFolder.empty())
        folders.push_back((programFolder / ".." / "share" / "lumvaro" / "schemas").lexically_normal());
    return folders;
}

std::optional<SchemaName> schemaNameOf(std::string_view namespaceUri)
{
    static const std::regex pattern(R"(GAEB_DA_XML/DA(8[0-9])/([0-9]+\.[0-9]+)/?$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(namespaceUri.begin(), namespaceUri.end(), match, pattern)) return std::nullopt;
    return SchemaName{match[1].str(), match[2].str()};
}

std::optional<fs::path> findBidSchema(std::string_view namespaceUri, const std::vector<fs::path>& folders)
{
    std::optional<SchemaName> name = schemaNameOf(namespaceUri);
    if (!name) return std::nullopt;
    const std::string prefix = "GAEB_DA_XML_" + name->phase + "_" + name->version + "_";
    auto matches = [&](const fs::path& file) {
        std::string base = file.filename().string();
        return base.starts_with(prefix) && file.extension() == ".xsd";
    };
    for (const fs::path& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> candidates;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file(ec) && matches(entry.path())) candidates.push_back(entry.path());
            if (entry.is_directory(ec))
                for (const auto& inner : fs::directory_iterator(entry.path(), ec))
                    if (inner.is_regular_file(ec) && matches(inner.path())) candidates.push_back(inner.path());
        }
        if (!candidates.empty()) {
            // The newest edition of the version sorts last ("..._2021-05.xsd").
            std::sort(candidates.begin(), candidates.end());
            return candidates.back();
        }
    }
    return std::nullopt;
}

std::vector<SchemaError> validate(std::string_view xml, const fs::path& schemaFile)
{
    xmlSchema* schema = parsedSchema(schemaFile);
    std::vector<SchemaError> errors;
    if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        errors.push_back({0, "", "Das Dokument ist zu groß für die Schemaprüfung"});
        return errors;
    }
    // The document is checked as it is read, without building its tree: a large bid's tree
    // took more time and memory than the check itself. What the reading finds (XML that is
    // not well-formed) is collected with the schema's findings. The parser loads no
    // external DTD and expands no entity, so nothing is fetched.
    std::unique_ptr<xmlSchemaValidCtxt, ValidContextDeleter> context(xmlSchemaNewValidCtxt(schema));
    if (!context) throw common::EFileError("Für die Schemaprüfung ist nicht genug Speicher frei");
    xmlSchemaSetValidStructuredErrors(context.get(), &collect, &errors);
    xmlSetStructuredErrorFunc(&errors, &collect);
    // The stream takes the buffer over and frees it with its parser.
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(xml.data(), static_cast<int>(xml.size()), XML_CHAR_ENCODING_NONE);
    const int result = input ? xmlSchemaValidateStream(context.get(), input, XML_CHAR_ENCODING_NONE, nullptr, nullptr)
                             : -1;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (result != 0 && errors.empty()) errors.push_back({0, "", "Das Schema weist das Dokument zurück"});
    return errors;
}

}  // namespace wizard::gaebxml
