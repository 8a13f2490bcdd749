#include "common/host/xlsx/xlsx_xml_stream.hpp"

#include "common/host/package/package_reading.hpp"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <new>

namespace host::xlsx {

namespace {

std::string_view text(const xmlChar* chars)
{
    return chars ? std::string_view(reinterpret_cast<const char*>(chars)) : std::string_view();
}

// A prefix the part does not declare stays in libxml2's name ("x:row"); it is cut off
// here as well, so that such a part reads as it always has.
std::string_view localPart(const xmlChar* name)
{
    std::string_view n = text(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool isText(int nodeType)
{
    return nodeType == XML_READER_TYPE_TEXT || nodeType == XML_READER_TYPE_CDATA ||
           nodeType == XML_READER_TYPE_WHITESPACE || nodeType == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

// The parser may read the network (no), load a DTD (not asked for) or substitute entities
// (not asked for: XML_PARSE_NOENT is left out). Its messages come to collectError, not to
// the console. Without XML_PARSE_HUGE its own limits hold: 10 MB for one text, a depth of 256.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

struct XmlStreamCallbacks {
    // The parser is C code: a failure of the archive (a damaged part, one beyond the limits)
    // waits here until the parser has returned, and is thrown from there.
    static int readPart(void* context, char* into, int size)
    {
        auto* stream = static_cast<XmlStream*>(context);
        try {
            return static_cast<int>(stream->part_.read(into, static_cast<std::size_t>(size)));
        } catch (...) {
            stream->partFailure_ = std::current_exception();
            return -1;
        }
    }

    static int closePart(void*) { return 0; }  // the stream closes the part itself

    // The first fatal error is the one that stopped the parser; lesser ones before it
    // (an undeclared namespace prefix) do not.
    static void collectError(void* context, xmlErrorPtr error)
    {
        auto* stream = static_cast<XmlStream*>(context);
        if (!error || error->level < XML_ERR_ERROR) return;
        if (!stream->error_.empty() && !(error->level == XML_ERR_FATAL && stream->errorLevel_ != XML_ERR_FATAL)) return;
        try {
            stream->error_ =
                " (Fehler in Zeile " + std::to_string(error->line) + ", Spalte " + std::to_string(error->int2) + ")";
            stream->errorLevel_ = error->level;
        } catch (...) {
        }
    }
};

void XmlStream::FreeReader::operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }

XmlStream::XmlStream(ZipArchive& zip, const std::string& part) : part_(zip.open(part))
{
    xmlInitParser();
    reader_.reset(xmlReaderForIO(&XmlStreamCallbacks::readPart, &XmlStreamCallbacks::closePart, this, nullptr, nullptr,
                                 kParseOptions));
    if (!reader_) {
        if (partFailure_) std::rethrow_exception(partFailure_);
        throw std::bad_alloc();
    }
    xmlTextReaderSetStructuredErrorHandler(reader_.get(), &XmlStreamCallbacks::collectError, this);
    for (;;) {
        if (!advance()) fail("der Teil " + part_.name() + " ist leer");
        if (xmlTextReaderNodeType(reader_.get()) == XML_READER_TYPE_ELEMENT) return;
    }
}

XmlStream::~XmlStream() = default;

bool XmlStream::advance()
{
    int got = xmlTextReaderRead(reader_.get());
    if (partFailure_ || got < 0) failed();
    return got == 1;
}

void XmlStream::failed()
{
    if (partFailure_) std::rethrow_exception(partFailure_);
    fail("der Teil " + part_.name() + " ist kein gültiges XML" + error_);
}

std::string_view XmlStream::name() const { return localPart(xmlTextReaderConstLocalName(reader_.get())); }

int XmlStream::depth() const { return xmlTextReaderDepth(reader_.get()); }

bool XmlStream::nextChild(int parentDepth)
{
    xmlTextReaderPtr reader = reader_.get();
    // An element written as <row/> has no end of its own to read up to.
    if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(reader) == parentDepth &&
        xmlTextReaderIsEmptyElement(reader) == 1)
        return false;
    while (advance()) {
        int depth = xmlTextReaderDepth(reader);
        if (depth <= parentDepth) return false;
        if (depth == parentDepth + 1 && xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT) return true;
    }
    return false;
}

std::optional<std::string_view> XmlStream::attribute(std::string_view localName)
{
    xmlNodePtr node = xmlTextReaderCurrentNode(reader_.get());
    if (!node || node->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (localPart(a->name) != localName) continue;
        xmlNodePtr value = a->children;
        if (!value) return std::string_view();
        if (!value->next && value->type == XML_TEXT_NODE) return text(value->content);
        // Pieces around an entity reference: the reference reads as nothing.
        scratch_.clear();
        for (; value; value = value->next)
            if (value->type == XML_TEXT_NODE) scratch_ += text(value->content);
        return std::string_view(scratch_);
    }
    return std::nullopt;
}

bool XmlStream::appendText(std::string& into, std::size_t limit)
{
    xmlTextReaderPtr reader = reader_.get();
    if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT || xmlTextReaderIsEmptyElement(reader) == 1)
        return true;
    const int depth = xmlTextReaderDepth(reader);
    while (advance()) {
        int at = xmlTextReaderDepth(reader);
        if (at <= depth) return true;
        if (at == depth + 1 && isText(xmlTextReaderNodeType(reader))) {
            std::string_view piece = text(xmlTextReaderConstValue(reader));
            if (piece.size() > limit || into.size() > limit - piece.size()) return false;
            into += piece;
        }
    }
    return true;
}

void XmlStream::finish()
{
    while (advance()) {}
}

}  // namespace host::xlsx
