// Reads an OpenDocument spreadsheet (.ods) as LibreOffice saved it.
//
// A sheet in content.xml is a run of rows and a row a run of cells, each of which may stand
// for many ("table:number-rows-repeated"). LibreOffice closes every sheet with a row that
// stands for all the rows left to the sheet's end, so counts in the millions are normal and
// only cells that hold something become cells of the model.
//
// A cell's look comes from its automatic style, whose data style (a number:number-style and
// its kin) says how many decimals and whether digits are grouped; that becomes the host's
// locale-free format code, so the host shows each figure as LibreOffice did in the user's
// locale. Formulas keep the result LibreOffice stored, as with the .xlsx reader.
#include "common/host/package_reading.hpp"
#include "common/host/ods_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/host/zip_archive.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

constexpr long long kMaxRows = 1048576;
constexpr long long kMaxColumns = 16384;
constexpr int kMaxSheets = 4096;
// Row groups and text spans nest; a hostile file must not make their walk overflow the stack.
constexpr int kMaxNesting = 64;
// LibreOffice holds far longer texts in a cell than Excel's 32767 characters, but a few
// bytes of <text:s text:c="…"/> must not make gigabytes of spaces.
constexpr std::size_t kMaxCellText = 1u << 20;
constexpr long long kMaxSpaces = 32767;
// Digits a number style may ask for; more make no sense in a double and would let a file
// make every cell a style of its own.
constexpr long long kMaxDigits = 20;

const char* const kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";
const char* const kTemplateType = "application/vnd.oasis.opendocument.spreadsheet-template";

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::optional<long long> toInteger(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> toDouble(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

/// Whether a text is one of the spreadsheet's error values.
bool isErrorText(std::string_view text)
{
    static const std::string_view errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    return std::find(std::begin(errors), std::end(errors), text) != std::end(errors);
}

// ------------------------------------------------------------------ formulas

bool isNameByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

/// A sheet name must be quoted in a formula unless it reads as a plain name that cannot be
/// taken for a cell ("AB12").
bool needsQuotes(std::string_view name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return true;
    if (!std::all_of(name.begin(), name.end(), isNameByte)) return true;
    std::size_t letters = 0;
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters]))) ++letters;
    return letters > 0 && letters <= 3 && letters < name.size() &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(letters), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string sheetPrefix(const std::string& first, const std::optional<std::string>& last)
{
    std::string name = first;
    bool quote = needsQuotes(first);
    if (last && !sameName(*last, first)) {  // a reference through several sheets
        name += ":" + *last;
        quote = quote || needsQuotes(*last);
    }
    if (!quote) return name + "!";
    std::string out = "'";
    for (char c : name) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'!";
}

/// What one side of a reference names: a cell ("$C$8"), a whole column ("C") or a whole row ("8").
enum class AddressKind { Cell, Column, Row };

struct ReferenceSide {
    std::optional<std::string> sheet;
    std::string address;
    AddressKind kind = AddressKind::Cell;
};

/// "$'Teil summen'.$B$2", ".A1", "Sheet1.C" as one side of a reference.
std::optional<ReferenceSide> parseReferenceSide(std::string_view text)
{
    ReferenceSide side;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;  // the sheet is fixed; Excel has no such mark
    if (i < text.size() && text[i] == '\'') {
        std::string name;
        for (++i;; ++i) {
            if (i >= text.size()) return std::nullopt;
            if (text[i] == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    name += '\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            name += text[i];
        }
        if (i >= text.size() || text[i] != '.') return std::nullopt;
        side.sheet = std::move(name);
        ++i;
    } else {
        std::size_t dot = text.rfind('.');
        if (dot == std::string_view::npos || dot < i) return std::nullopt;
        if (dot > i) side.sheet = std::string(text.substr(i, dot - i));
        else if (i > 0) return std::nullopt;  // "$.A1"
        i = dot + 1;
    }
    std::string_view address = text.substr(i);
    std::size_t k = 0;
    if (k < address.size() && address[k] == '$') ++k;
    std::size_t lettersStart = k;
    while (k < address.size() && std::isalpha(static_cast<unsigned char>(address[k]))) ++k;
    std::string_view letters = address.substr(lettersStart, k - lettersStart);
    bool rowFixed = k < address.size() && address[k] == '$';
    if (rowFixed) ++k;
    std::string_view digits = address.substr(k);
    bool allDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!allDigits || letters.size() > 3 || digits.size() > 7) return std::nullopt;
    if (!letters.empty() && columnNumber(letters) == 0) return std::nullopt;
    if (!digits.empty()) {
        long long row = toInteger(digits).value_or(0);
        if (row < 1 || row > kMaxRows) return std::nullopt;
    }
    if (letters.empty() && digits.empty()) return std::nullopt;
    if (digits.empty() && rowFixed) return std::nullopt;                          // "$C$"
    if (letters.empty() && lettersStart > 0 && rowFixed) return std::nullopt;     // "$$8"
    side.kind = letters.empty() ? AddressKind::Row : digits.empty() ? AddressKind::Column : AddressKind::Cell;
    side.address.reserve(address.size());
    for (char c : address) side.address += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return side;
}

/// The inside of "[...]" in English syntax: "$Sheet.A1:.B2" -> "Sheet!A1:B2".
std::optional<std::string> englishReference(std::string_view inner)
{
    if (inner.find("#REF!") != std::string_view::npos) return "#REF!";
    std::vector<std::string_view> sides;
    bool inQuote = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\'') {
            inQuote = !inQuote;  // a doubled quote toggles twice
            // A quoted name followed by "#" is the address of another file.
            if (!inQuote && i + 1 < inner.size() && inner[i + 1] == '#') return std::nullopt;
        } else if (inner[i] == ':' && !inQuote) {
            sides.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    if (inQuote) return std::nullopt;
    sides.push_back(inner.substr(start));
    if (sides.size() > 2) return std::nullopt;
    auto first = parseReferenceSide(sides[0]);
    if (!first) return std::nullopt;
    std::string out;
    if (sides.size() == 1) {
        if (first->kind != AddressKind::Cell) return std::nullopt;
        if (first->sheet) out = sheetPrefix(*first->sheet, std::nullopt);
        return out + first->address;
    }
    auto second = parseReferenceSide(sides[1]);
    if (!second || second->kind != first->kind) return std::nullopt;
    if (second->sheet && !first->sheet) return std::nullopt;
    if (first->sheet) out = sheetPrefix(*first->sheet, second->sheet);
    return out + first->address + ":" + second->address;
}

/// A function's name as Excel knows it: LibreOffice marks Excel's newer functions with
/// "COM.MICROSOFT." and the older forms of some statistics with "LEGACY.".
std::string_view englishFunctionName(std::string_view name)
{
    for (std::string_view mark : {std::string_view("COM.MICROSOFT."), std::string_view("LEGACY.")})
        if (name.size() > mark.size() && sameName(name.substr(0, mark.size()), mark)) return name.substr(mark.size());
    return name;
}

}  // namespace

std::optional<std::string> englishFormula(std::string_view formula)
{
    std::string_view body = formula;
    std::size_t colon = formula.find(':');
    std::size_t equals = formula.find('=');
    if (colon != std::string_view::npos && (equals == std::string_view::npos || colon < equals)) {
        std::string_view syntax = formula.substr(0, colon);
        body = formula.substr(colon + 1);
        if (syntax == "msoxl") {  // written in Excel's syntax already
            if (trimmed(body).empty()) return std::nullopt;
            return body.front() == '=' ? std::string(body) : "=" + std::string(body);
        }
        if (syntax != "of" && syntax != "oooc") return std::nullopt;
    }
    if (!body.empty() && body.front() == '=') body.remove_prefix(1);
    if (trimmed(body).empty()) return std::nullopt;

    std::string out = "=";
    out.reserve(body.size() + 1);
    bool inArray = false;
    std::size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {  // a text, with "" for a quote in both syntaxes
            std::size_t j = i + 1;
            while (j < body.size()) {
                if (body[j] == '"') {
                    if (j + 1 < body.size() && body[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= body.size()) return std::nullopt;
            out.append(body.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (c == '[') {
            std::size_t j = i + 1;
            bool inQuote = false;
            while (j < body.size() && (inQuote || body[j] != ']')) {
                if (body[j] == '\'') inQuote = !inQuote;
                ++j;
            }
            if (j >= body.size()) return std::nullopt;
            auto reference = englishReference(body.substr(i + 1, j - i - 1));
            if (!reference) return std::nullopt;
            out += *reference;
            i = j + 1;
            continue;
        }
        if (isNameByte(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '.') {
            std::size_t j = i;
            while (j < body.size() && isNameByte(body[j])) ++j;
            std::string_view word = body.substr(i, j - i);
            out += j < body.size() && body[j] == '(' ? englishFunctionName(word) : word;
            i = j;
            continue;
        }
        switch (c) {
        case '{': inArray = true; out += c; break;
        case '}': inArray = false; out += c; break;
        case ';': out += ','; break;                  // arguments, and columns of an array
        case '|': out += inArray ? ';' : c; break;    // rows of an array
        case '~': out += ','; break;                  // union of references
        case '!': out += ' '; break;                  // intersection of references
        default: out += c; break;
        }
        ++i;
    }
    return out;
}

bool isOdsPackage(const std::string& path)
{
    try {
        // The mimetype part is a few dozen bytes; anything longer is no ODF package.
        ZipArchive zip(path, ZipLimits{256, 256});
        if (!zip.contains("mimetype")) return false;
        std::string type(trimmed(zip.read("mimetype")));
        return type == kSpreadsheetType || type == kTemplateType;
    } catch (const ZipError&) {
        return false;
    }
}

namespace {

// ------------------------------------------------------------------ the package

/// The memory a read may take beyond the parts' bytes, held to the total size limit: the
/// parsed documents while they live and what the model allocates for the cells.
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
    void use(std::size_t bytes)
    {
        if (bytes > limit_ - std::min(used_, limit_)) fail("die Tabellenblätter belegen mehr Speicher, als zulässig ist");
        used_ += bytes;
    }
    void release(std::size_t bytes) { used_ -= std::min(bytes, used_); }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

/// The prefixes a document binds to the OpenDocument namespaces. Every program uses the
/// usual ones ("table:"), but the file decides, so names are built from its declarations.
struct Names {
    explicit Names(pugi::xml_node root)
    {
        static const std::pair<std::string_view, std::string Names::*> spaces[] = {
            {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", &Names::office},
            {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", &Names::table},
            {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", &Names::text},
            {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", &Names::style},
            {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", &Names::number},
            {"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", &Names::calcext},
            {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", &Names::loext},
            {"urn:oasis:names:tc:opendocument:xmlns:config:1.0", &Names::config}};
        for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name.rfind("xmlns:", 0) != 0) continue;
            for (auto [uri, member] : spaces)
                if (uri == a.value()) this->*member = std::string(name.substr(6)) + ":";
        }
    }
    std::string office = "office:", table = "table:", text = "text:", style = "style:", number = "number:",
                calcext = "calcext:", loext = "loext:", config = "config:";
};

bool named(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    std::string_view name = node.name();
    return node.type() == pugi::node_element && name.size() == prefix.size() + local.size() &&
           name.compare(0, prefix.size(), prefix) == 0 && name.substr(prefix.size()) == local;
}

pugi::xml_node child(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (named(c, prefix, local)) return c;
    return {};
}

pugi::xml_attribute attr(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        if (name.size() == prefix.size() + local.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.substr(prefix.size()) == local)
            return a;
    }
    return {};
}

std::string_view attrText(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    return attr(node, prefix, local).value();
}

/// A repeat count: at least 1, and no more than `cap` (counts past the sheet's end are normal).
long long repeatCount(pugi::xml_attribute a, long long cap)
{
    if (!a) return 1;
    auto n = toInteger(a.value());
    if (!n || *n < 1) return 1;
    return std::min(*n, cap);
}

/// A part parsed as XML. The document keeps the part's bytes alive.
struct Xml {
    explicit Xml(MemoryBudget& b) : budget(b) {}
    ~Xml() { budget.release(charged); }
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;
    MemoryBudget& budget;
    std::size_t charged = 0;
    std::string bytes;
    pugi::xml_document doc;
    pugi::xml_node root() const { return doc.document_element(); }
};

class Package {
public:
    Package(const std::string& path, const XlsxReadLimits& limits, MemoryBudget& budget)
        : zip_(path, ZipLimits{limits.maxPartSize, limits.maxTotalSize}), budget_(budget)
    {
    }

    bool contains(const std::string& part) const { return zip_.contains(part); }
    std::string read(const std::string& part) { return zip_.read(part); }

    std::unique_ptr<Xml> xml(const std::string& part)
    {
        auto x = std::make_unique<Xml>(budget_);
        x->bytes = zip_.read(part);
        // A parsed node takes some 64 bytes, an attribute 40, however short their text. An
        // element may carry one text node (the blanks between elements, which paragraphs
        // need kept, are such nodes too); a closing tag makes none.
        std::size_t elements = 0, attributes = 0;
        for (std::size_t i = 0; i < x->bytes.size(); ++i) {
            elements += x->bytes[i] == '<' && (i + 1 == x->bytes.size() || x->bytes[i + 1] != '/');
            attributes += x->bytes[i] == '=';
        }
        x->charged = elements * 128 + attributes * 40;
        budget_.use(x->charged);
        pugi::xml_parse_result result = x->doc.load_buffer_inplace(
            x->bytes.data(), x->bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
        if (!result)
            fail("der Teil " + part + " ist kein gültiges XML (Fehler bei Byte " + std::to_string(result.offset) + ")");
        if (!x->root()) fail("der Teil " + part + " ist leer");
        return x;
    }

private:
    ZipArchive zip_;
    MemoryBudget& budget_;
};

// ------------------------------------------------------------------ number formats

/// The digits of a number:number (or number:scientific-number) element as a format code:
/// decimal-places, min-decimal-places, min-integer-digits and grouping.
///
///     decimal-places 2, min-integer-digits 1, grouping  ->  "#,##0.00"
///     min-integer-digits 1 alone                       ->  "General"
std::string digitsCode(pugi::xml_node number, const Names& ns, bool scientific)
{
    auto count = [&](std::string_view name) -> std::optional<long long> {
        pugi::xml_attribute a = attr(number, ns.number, name);
        if (!a) a = attr(number, ns.loext, name);  // older LibreOffice kept some of them there
        if (!a) return std::nullopt;
        return std::clamp<long long>(toInteger(a.value()).value_or(0), 0, kMaxDigits);
    };
    std::string_view groupingText = attrText(number, ns.number, "grouping");
    bool grouping = groupingText == "true" || groupingText == "1";
    long long minInteger = count("min-integer-digits").value_or(1);
    std::optional<long long> decimals = count("decimal-places");
    if (!decimals && !scientific && !grouping && minInteger <= 1) return "General";
    long long places = decimals.value_or(scientific ? 2 : 10);
    // Without min-decimal-places every decimal shows; with it, the rest only when not 0.
    long long minPlaces = std::min(count("min-decimal-places").value_or(decimals ? places : 0), places);

    std::string code;
    if (scientific) {
        code.assign(static_cast<std::size_t>(std::max(1LL, minInteger)), '0');
    } else {
        long long width = grouping ? std::max(minInteger, 4LL) : std::max(minInteger, 1LL);
        code.assign(static_cast<std::size_t>(width - minInteger), '#');
        code.append(static_cast<std::size_t>(minInteger), '0');
        if (grouping) code.insert(code.size() - 3, 1, ',');
    }
    if (places > 0) {
        code += '.';
        code.append(static_cast<std::size_t>(minPlaces), '0');
        code.append(static_cast<std::size_t>(places - minPlaces), '#');
    }
    if (scientific) {
        long long exponent = std::clamp<long long>(count("min-exponent-digits").value_or(2), 1, 4);
        code += "E+" + std::string(static_cast<std::size_t>(exponent), '0');
    }
    return code;
}

/// Cell styles and data styles by name: the automatic ones of content.xml, then the named
/// ones of styles.xml, which is read only when a name leads there.
class StyleBook {
public:
    StyleBook(Package& package, pugi::xml_node contentRoot, const Names& contentNames, Workbook& book)
        : package_(package), book_(book)
    {
        index(child(contentRoot, contentNames.office, "automatic-styles"), contentNames, automatic_, false);
    }

    /// The host style of a cell style, 0 when it sets no number format.
    std::uint32_t hostStyle(std::string_view name)
    {
        if (name.empty()) return 0;
        std::string key(name);
        if (auto it = hostStyles_.find(key); it != hostStyles_.end()) return it->second;
        CellStyle style;
        style.numberFormat = numberFormatOf(name);
        std::uint32_t index = book_.internStyle(style);
        hostStyles_.emplace(std::move(key), index);
        return index;
    }

private:
    struct Entry {
        pugi::xml_node node;
        const Names* names;
        bool inStylesXml;  // its references lead only to styles.xml
    };
    struct Index {
        std::unordered_map<std::string, Entry> cellStyles;
        std::unordered_map<std::string, Entry> dataStyles;
    };

    static void index(pugi::xml_node styles, const Names& ns, Index& into, bool inStylesXml)
    {
        for (pugi::xml_node s = styles.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element) continue;
            std::string name(attrText(s, ns.style, "name"));
            if (name.empty()) continue;
            if (named(s, ns.style, "style")) {
                if (attrText(s, ns.style, "family") == "table-cell") into.cellStyles.emplace(name, Entry{s, &ns, inStylesXml});
            } else if (std::string_view(s.name()).rfind(ns.number, 0) == 0) {
                into.dataStyles.emplace(name, Entry{s, &ns, inStylesXml});
            }
        }
    }

    Index& namedStyles()
    {
        if (!namedLoaded_) {
            namedLoaded_ = true;
            if (package_.contains("styles.xml")) {
                stylesXml_ = package_.xml("styles.xml");
                stylesNames_.emplace(stylesXml_->root());
                index(child(stylesXml_->root(), stylesNames_->office, "styles"), *stylesNames_, named_, true);
            }
        }
        return named_;
    }

    /// A style by name as a style of content.xml sees them (its own automatic styles, then
    /// the named ones), or as one of styles.xml does (the named ones only).
    std::optional<Entry> find(std::unordered_map<std::string, Entry> Index::*map, std::string_view name, bool fromStylesXml)
    {
        std::string key(name);
        if (!fromStylesXml)
            if (auto it = (automatic_.*map).find(key); it != (automatic_.*map).end()) return it->second;
        Index& n = namedStyles();
        if (auto it = (n.*map).find(key); it != (n.*map).end()) return it->second;
        return std::nullopt;
    }

    /// The format code of a cell style: its data style's, else its parent's.
    std::optional<std::string> numberFormatOf(std::string_view name)
    {
        bool fromStylesXml = false;
        for (int depth = 0; depth < kMaxNesting; ++depth) {
            auto style = find(&Index::cellStyles, name, fromStylesXml);
            if (!style) return std::nullopt;
            fromStylesXml = style->inStylesXml;
            const Names& ns = *style->names;
            if (pugi::xml_attribute data = attr(style->node, ns.style, "data-style-name")) {
                auto dataStyle = find(&Index::dataStyles, data.value(), fromStylesXml);
                return dataStyle ? formatCode(*dataStyle, 0) : std::nullopt;
            }
            name = attrText(style->node, ns.style, "parent-style-name");
            if (name.empty()) return std::nullopt;
        }
        return std::nullopt;
    }

    /// A data style as a format code. A style with a negative part maps the other values to
    /// a style of their own ("value()>=0"); the code then gets a negative section only
    /// where the minus sign is not simply put before the digits.
    std::optional<std::string> formatCode(const Entry& style, int depth)
    {
        const Names& ns = *style.names;
        std::string_view kind = std::string_view(style.node.name()).substr(ns.number.size());
        if (kind == "text-style") return "@";
        if (kind != "number-style" && kind != "currency-style" && kind != "percentage-style")
            return std::nullopt;  // dates, times and truth values come as text

        std::optional<std::string> own;
        bool parentheses = false, seenDigits = false;
        for (pugi::xml_node part = style.node.first_child(); part; part = part.next_sibling()) {
            if (named(part, ns.number, "number")) own = digitsCode(part, ns, false), seenDigits = true;
            else if (named(part, ns.number, "scientific-number")) own = digitsCode(part, ns, true), seenDigits = true;
            else if (named(part, ns.number, "fraction")) own = "General", seenDigits = true;
            else if (named(part, ns.number, "text") && !seenDigits && std::string_view(part.text().get()).find('(') != std::string_view::npos)
                parentheses = true;
        }
        if (own && kind == "percentage-style" && *own != "General") *own += '%';

        std::optional<std::string> positive;
        if (depth == 0) {
            for (pugi::xml_node map = child(style.node, ns.style, "map"); map; map = map.next_sibling()) {
                if (!named(map, ns.style, "map")) continue;
                std::string condition;
                for (char c : std::string_view(attrText(map, ns.style, "condition")))
                    if (!std::isspace(static_cast<unsigned char>(c))) condition += c;
                if (condition != "value()>=0" && condition != "value()>0") continue;
                if (auto mapped = find(&Index::dataStyles, attrText(map, ns.style, "apply-style-name"), style.inStylesXml))
                    positive = formatCode(*mapped, depth + 1);
            }
        }
        if (!positive) return own;
        if (!own || *positive == "General") return positive;
        if (parentheses) return *positive + ";(" + *own + ")";
        return *own == *positive ? *positive : *positive + ";-" + *own;
    }

    Package& package_;
    Workbook& book_;
    Index automatic_;
    Index named_;
    bool namedLoaded_ = false;
    std::unique_ptr<Xml> stylesXml_;
    std::optional<Names> stylesNames_;
    std::unordered_map<std::string, std::uint32_t> hostStyles_;
};

// ------------------------------------------------------------------ the sheets

/// What a file stores as a cell's value or a formula's result.
enum class StoredKind { Number, Text, Error, None };

/// One <table:table-cell> as read, before it is put into as many cells as it stands for.
struct ParsedCell {
    long long column = 0;
    long long count = 1;
    CellKind kind = CellKind::Empty;
    std::string text;  // the text, or the formula
    double number = 0;
    StoredKind stored = StoredKind::None;
    std::string storedText;
    double storedNumber = 0;
    std::uint32_t style = 0;  // kColumnStyle: the column's
};

class SheetLoader {
public:
    SheetLoader(Worksheet& sheet, StyleBook& styles, const Names& ns, MemoryBudget& budget)
        : sheet_(sheet), book_(sheet.workbook()), styles_(styles), ns_(ns), budget_(budget)
    {
    }

    void load(pugi::xml_node table)
    {
        walk(table, 0);
    }

private:
    [[noreturn]] void failAt(long long row, long long column, const std::string& what)
    {
        fail(what + " (Blatt " + quoted(sheet_.name()) + ", Zelle " + columnName(static_cast<int>(column)) +
             std::to_string(row) + ")");
    }

    /// Columns and rows, also inside header, group and plain containers.
    void walk(pugi::xml_node node, int depth)
    {
        if (depth > kMaxNesting) fail("die Zeilen- und Spaltengruppen im Blatt " + quoted(sheet_.name()) + " sind zu tief verschachtelt");
        static const std::string_view containers[] = {"table-header-columns", "table-columns", "table-column-group",
                                                      "table-header-rows",    "table-rows",    "table-row-group"};
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (named(c, ns_.table, "table-column")) readColumn(c);
            else if (named(c, ns_.table, "table-row")) readRow(c);
            else if (std::any_of(std::begin(containers), std::end(containers), [&](std::string_view n) { return named(c, ns_.table, n); }))
                walk(c, depth + 1);
        }
    }

    void readColumn(pugi::xml_node column)
    {
        long long first = nextColumn_;
        long long count = repeatCount(attr(column, ns_.table, "number-columns-repeated"), kMaxColumns);
        nextColumn_ += count;
        if (first > kMaxColumns) return;
        long long last = std::min(first + count - 1, kMaxColumns);
        std::uint32_t style = styles_.hostStyle(attrText(column, ns_.table, "default-cell-style-name"));
        if (!style) return;
        if (last > modelColumns_) {
            budget_.use(static_cast<std::size_t>(last - modelColumns_) * sizeof(ColumnSettings));
            modelColumns_ = last;
        }
        for (long long c = first; c <= last; ++c) sheet_.columnSettingsRef(static_cast<int>(c)).style = style;
    }

    void readRow(pugi::xml_node row)
    {
        long long first = nextRow_;
        // Counts past the sheet's end only move the position; cap them so it cannot overflow.
        long long count = repeatCount(attr(row, ns_.table, "number-rows-repeated"), kMaxRows + 1);
        nextRow_ = std::min(nextRow_ + count, kMaxRows + 2);
        std::string_view rowStyle = attrText(row, ns_.table, "default-cell-style-name");

        std::vector<ParsedCell> cells;
        long long column = 1;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!named(c, ns_.table, "table-cell") && !named(c, ns_.table, "covered-table-cell")) continue;
            long long repeat = repeatCount(attr(c, ns_.table, "number-columns-repeated"), kMaxColumns + 1);
            long long at = column;
            column = std::min(column + repeat, kMaxColumns + 2);
            ParsedCell cell = readCell(c, rowStyle, first, at);
            if (cell.kind == CellKind::Empty) continue;  // never stored, however often repeated
            if (at > kMaxColumns) failAt(first, kMaxColumns, "eine Zelle liegt rechts außerhalb des Tabellenblatts");
            cell.column = at;
            cell.count = std::min(repeat, kMaxColumns - at + 1);  // a run past the edge ends there
            cells.push_back(std::move(cell));
        }
        if (cells.empty()) return;
        if (first > kMaxRows)
            fail("die Zeile " + std::to_string(first) + " im Blatt " + quoted(sheet_.name()) +
                 " liegt außerhalb des Tabellenblatts");
        count = std::min(count, kMaxRows - first + 1);

        // What the rows will hold is charged before a cell is made, so that a row repeated a
        // million times fails at once rather than after filling the memory.
        long long width = cells.back().column + cells.back().count - 1;
        std::size_t perRow = static_cast<std::size_t>(width) * sizeof(Cell);
        for (const ParsedCell& cell : cells)
            perRow += static_cast<std::size_t>(cell.count) * (cell.text.size() + cell.storedText.size() +
                                                              (cell.stored == StoredKind::Text || cell.stored == StoredKind::Error ? 64 : 0));
        long long last = first + count - 1;
        std::size_t rowHeads = last > modelRows_ ? static_cast<std::size_t>(last - modelRows_) * sizeof(std::vector<Cell>) : 0;
        if (perRow > 0 && static_cast<std::size_t>(count) > (std::size_t(-1) - rowHeads) / perRow)
            fail("die Tabellenblätter belegen mehr Speicher, als zulässig ist");
        budget_.use(rowHeads + static_cast<std::size_t>(count) * perRow);
        modelRows_ = std::max(modelRows_, last);

        for (long long r = first; r <= last; ++r)
            for (const ParsedCell& cell : cells)
                for (long long k = 0; k < cell.count; ++k) put(static_cast<int>(r), static_cast<int>(cell.column + k), cell);
    }

    /// The text of a cell: its paragraphs joined by line breaks.
    std::string cellText(pugi::xml_node cell, long long row, long long column)
    {
        std::string text;
        bool firstParagraph = true;
        for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
            if (!named(p, ns_.text, "p") && !named(p, ns_.text, "h")) continue;
            if (!firstParagraph) text += '\n';
            firstParagraph = false;
            appendInline(p, text, 0, row, column);
        }
        return common::isValidUtf8(text) ? text : common::validUtf8(text);
    }

    // Blanks are taken as written: LibreOffice writes runs of blanks inside a text as they
    // are and marks only the leading and trailing ones with <text:s/>.
    void appendInline(pugi::xml_node node, std::string& text, int depth, long long row, long long column)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                text += c.value();
            } else if (c.type() != pugi::node_element) {
                continue;
            } else if (named(c, ns_.text, "s")) {
                long long spaces = std::clamp<long long>(toInteger(attrText(c, ns_.text, "c")).value_or(1), 1, kMaxSpaces);
                text.append(static_cast<std::size_t>(spaces), ' ');
            } else if (named(c, ns_.text, "tab")) {
                text += '\t';
            } else if (named(c, ns_.text, "line-break")) {
                text += '\n';
            } else if (named(c, ns_.text, "note") || named(c, ns_.office, "annotation") || named(c, ns_.text, "ruby-text")) {
                continue;  // notes and reading aids are not the cell's text
            } else {
                // Spans, links and fields hold text as their content.
                if (depth >= kMaxNesting) failAt(row, column, "der Text ist zu tief verschachtelt");
                appendInline(c, text, depth + 1, row, column);
            }
            if (text.size() > kMaxCellText) failAt(row, column, "der Text ist länger als " + std::to_string(kMaxCellText) + " Zeichen");
        }
    }

    ParsedCell readCell(pugi::xml_node c, std::string_view rowStyle, long long row, long long column)
    {
        ParsedCell cell;
        std::string_view type = attrText(c, ns_.office, "value-type");
        pugi::xml_attribute formulaAttr = attr(c, ns_.table, "formula");

        StoredKind kind = StoredKind::None;
        double number = 0;
        std::string text;
        auto shownText = [&] {
            if (pugi::xml_attribute s = attr(c, ns_.office, "string-value")) return common::validUtf8(s.value());
            return cellText(c, row, column);
        };
        if (attrText(c, ns_.calcext, "value-type") == "error") {
            // LibreOffice stores an empty string value beside the error it shows.
            kind = StoredKind::Error;
            text = cellText(c, row, column);
        } else if (type == "float" || type == "percentage" || type == "currency") {
            pugi::xml_attribute v = attr(c, ns_.office, "value");
            auto parsed = toDouble(v.value());
            if (!parsed) failAt(row, column, "der Wert " + quoted(common::validUtf8(v.value())) + " ist keine Zahl");
            kind = StoredKind::Number;
            number = *parsed;
        } else if (type == "boolean") {
            std::string_view b = trimmed(attrText(c, ns_.office, "boolean-value"));
            kind = StoredKind::Text;
            text = b == "true" || b == "1" ? "WAHR" : "FALSCH";
        } else if (!type.empty() || !formulaAttr) {
            // Texts, and dates and times as the file shows them; a cell without a type is a text.
            text = shownText();
            if (!text.empty() || type == "string") kind = StoredKind::Text;
        }

        std::optional<std::string> formula;
        if (formulaAttr) {
            formula = englishFormula(common::validUtf8(formulaAttr.value()));
            if (kind == StoredKind::Text && isErrorText(text)) kind = StoredKind::Error;
        }
        if (formula) {
            cell.kind = CellKind::Formula;
            cell.text = std::move(*formula);
            cell.stored = kind;
            cell.storedNumber = number;
            cell.storedText = std::move(text);
        } else if (kind == StoredKind::Number) {
            cell.kind = CellKind::Number;
            cell.number = number;
        } else if (kind != StoredKind::None && !text.empty()) {
            // A formula the host cannot write keeps its stored value, as does a constant
            // error value, which shows as its text.
            cell.kind = CellKind::Text;
            cell.text = std::move(text);
        }
        if (cell.kind == CellKind::Empty) return cell;

        std::string_view styleName = attrText(c, ns_.table, "style-name");
        if (styleName.empty()) styleName = rowStyle;
        cell.style = styles_.hostStyle(styleName);
        if (styleName.empty()) cell.style = kColumnStyle;
        return cell;
    }

    /// The style of a cell that names its own: in the file it replaces its column's
    /// default style, in the host it overlays it, so a format the column sets and the
    /// cell's style does not is stated as "General".
    std::uint32_t styleIn(std::uint32_t style, int column)
    {
        if (style == kColumnStyle) return 0;
        const ColumnSettings* settings = sheet_.columnSettings(column);
        std::uint32_t columnStyle = settings ? settings->style : 0;
        if (!columnStyle || book_.style(style).numberFormat || !book_.style(columnStyle).numberFormat) return style;
        std::uint64_t key = static_cast<std::uint64_t>(style) << 32 | columnStyle;
        if (auto it = overridden_.find(key); it != overridden_.end()) return it->second;
        CellStyle s = book_.style(style);
        s.numberFormat = "General";
        std::uint32_t index = book_.internStyle(s);
        overridden_.emplace(key, index);
        return index;
    }

    void put(int row, int column, const ParsedCell& parsed)
    {
        Cell& cell = sheet_.cellRef(row, column);
        cell = Cell{};
        cell.style = styleIn(parsed.style, column);
        cell.kind = parsed.kind;
        cell.text = parsed.text;
        cell.number = parsed.number;
        if (parsed.kind != CellKind::Formula) return;
        switch (parsed.stored) {
        case StoredKind::Number:
            sheet_.setStoredFormulaResult(row, column, FormulaValue{FormulaValue::Kind::Number, parsed.storedNumber, {}});
            break;
        case StoredKind::Error:
            sheet_.setStoredFormulaResult(row, column, FormulaValue{FormulaValue::Kind::Error, 0, parsed.storedText});
            break;
        case StoredKind::Text: sheet_.setStoredFormulaText(row, column, parsed.storedText); break;
        case StoredKind::None: break;  // nothing stored: the host computes the formula
        }
    }

    // A cell that names no style of its own takes its column's.
    static constexpr std::uint32_t kColumnStyle = 0xFFFFFFFFu;

    Worksheet& sheet_;
    Workbook& book_;
    StyleBook& styles_;
    const Names& ns_;
    MemoryBudget& budget_;
    std::unordered_map<std::uint64_t, std::uint32_t> overridden_;
    long long nextRow_ = 1;
    long long nextColumn_ = 1;
    long long modelRows_ = 0;
    long long modelColumns_ = 0;
};

/// Sheet names as the file gives them, checked as the host checks a name it is given.
void nameSheets(Workbook& book, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        bool control = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (name.empty() || control || common::codePointCount(name) > 31 || name.find_first_of("[]:*?/\\") != std::string::npos)
            fail("der Tabellenname " + quoted(name) + " ist ungültig");
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(names[j], name)) fail("der Tabellenname " + quoted(name) + " kommt zweimal vor");
    }
    // The new workbook's own names ("Tabelle2") may be among the file's, so every sheet
    // first takes a name no file can hold.
    for (int i = 1; i <= book.sheetCount(); ++i) book.sheet(i).setName("\x01" + std::to_string(i));
    for (int i = 1; i <= book.sheetCount(); ++i) book.sheet(i).setName(names[static_cast<std::size_t>(i - 1)]);
}

/// The sheet that was active when the file was saved, from the view settings; empty when
/// the file does not say.
std::string activeSheetName(Package& package)
{
    if (!package.contains("settings.xml")) return {};
    std::unique_ptr<Xml> settings;
    try {
        settings = package.xml("settings.xml");
    } catch (const ReadFailure&) {
        return {};  // the view settings are no part of the data
    } catch (const ZipError&) {
        return {};
    }
    Names ns(settings->root());
    pugi::xml_node item = settings->root().find_node([&](pugi::xml_node n) {
        return named(n, ns.config, "config-item") && attrText(n, ns.config, "name") == "ActiveTable";
    });
    return common::validUtf8(item.text().get());
}

std::unique_ptr<Workbook> readPackage(Application& app, const std::string& path, const XlsxReadLimits& limits)
{
    MemoryBudget budget(limits.maxTotalSize);
    Package package(path, limits, budget);
    if (package.contains("mimetype")) {
        std::string type(trimmed(package.read("mimetype")));
        if (type != kSpreadsheetType && type != kTemplateType)
            fail("die Datei ist kein OpenDocument-Tabellendokument, sondern " + quoted(common::validUtf8(type)));
    }
    // A document saved with a password keeps its parts encrypted inside a plain archive.
    if (package.contains("META-INF/manifest.xml") &&
        package.read("META-INF/manifest.xml").find("encryption-data") != std::string::npos)
        fail("die Datei ist mit einem Kennwort verschlüsselt");
    if (!package.contains("content.xml")) fail("der Teil content.xml fehlt");

    auto content = package.xml("content.xml");
    Names ns(content->root());
    if (!named(content->root(), ns.office, "document-content")) fail("der Teil content.xml ist kein OpenDocument-Inhalt");
    pugi::xml_node spreadsheet = child(child(content->root(), ns.office, "body"), ns.office, "spreadsheet");
    if (!spreadsheet) fail("die Datei enthält keine Tabellen");

    std::vector<pugi::xml_node> tables;
    std::vector<std::string> names;
    for (pugi::xml_node t = child(spreadsheet, ns.table, "table"); t; t = t.next_sibling()) {
        if (!named(t, ns.table, "table")) continue;
        if (tables.size() >= static_cast<std::size_t>(kMaxSheets))
            fail("die Arbeitsmappe hat mehr als " + std::to_string(kMaxSheets) + " Tabellenblätter");
        tables.push_back(t);
        names.push_back(common::validUtf8(attrText(t, ns.table, "name")));
    }
    if (tables.empty()) fail("die Arbeitsmappe enthält kein Tabellenblatt");

    auto book = std::make_unique<Workbook>(app, static_cast<int>(tables.size()));
    nameSheets(*book, names);
    StyleBook styles(package, content->root(), ns, *book);
    for (std::size_t i = 0; i < tables.size(); ++i)
        SheetLoader(book->sheet(static_cast<int>(i) + 1), styles, ns, budget).load(tables[i]);
    if (Worksheet* active = book->findSheet(activeSheetName(package))) book->activateSheet(*active);
    return book;
}

}  // namespace

std::unique_ptr<Workbook> readOds(Application& app, const std::string& path, const XlsxReadLimits& limits)
{
    return readingWorkbookFile(path, [&] { return readPackage(app, path, limits); });
}

}  // namespace host
