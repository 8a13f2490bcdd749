#include "converter/gaebxml/xml_document.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/xml_problem.hpp"
#include "common/gaebxml/ordinal_parts.hpp"
#include "common/text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace converter::gaebxml {

namespace {

/// Where the lines of a text end, for telling a parse error's byte as line and column. A
/// text beyond 4 GiB keeps none, and its errors keep their byte alone.
std::vector<std::uint32_t> newlinePositions(std::string_view text)
{
    std::vector<std::uint32_t> ends;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return ends;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ends.push_back(static_cast<std::uint32_t>(at));
    return ends;
}

/// "in Zeile 3, Spalte 12", as an editor counts: lines and characters from 1. The column
/// counts the characters of the line up to the byte where the parser stopped.
std::string lineAndColumn(const std::vector<std::uint32_t>& lineEnds, std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    const auto before = std::lower_bound(lineEnds.begin(), lineEnds.end(), offset);
    const std::size_t line = static_cast<std::size_t>(before - lineEnds.begin()) + 1;
    const std::size_t lineStart = before == lineEnds.begin() ? 0 : *(before - 1) + 1;
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return "in Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column);
}

bool isText(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// Whether a file's bytes are valid UTF-8, at the speed of a memory scan: runs of ASCII are
// skipped eight bytes at a time, and only the runs between them are decoded. An ASCII byte
// is never part of a multi-byte character, so a run cut there is judged as in the whole.
bool isValidUtf8Quickly(std::string_view bytes)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    const std::size_t size = bytes.size();
    while (i < size) {
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & kHighBits) break;
            i += 8;
        }
        while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
        if (i >= size) break;
        std::size_t end = i;
        while (end < size && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
        if (!common::isValidUtf8(bytes.substr(i, end - i))) return false;
        i = end;
    }
    return true;
}

// pugixml converts wide text as it comes; whatever did not make valid UTF-8 is repaired
// here, so that no invalid byte reaches a workbook. The walker is iterative, so deep
// nesting cannot exhaust the stack.
struct TextRepair : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node& n) override
    {
        if (isText(n)) {
            if (!common::isValidUtf8(n.value())) n.set_value(common::validUtf8(n.value()).c_str());
        } else if (n.type() == pugi::node_element) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                if (!common::isValidUtf8(a.value())) a.set_value(common::validUtf8(a.value()).c_str());
        }
        return true;
    }
};

// Whether elements nest deeper than `limit` anywhere in the document. Walked without
// recursion, as the document may nest as deep as its file is long.
bool nestsDeeperThan(const pugi::xml_document& doc, int limit)
{
    pugi::xml_node n = doc;
    int depth = 0;  // the document element is the first level
    for (;;) {
        if (depth > limit && n.type() == pugi::node_element) return true;
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        while (depth > 0 && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (depth == 0) return false;
        n = n.next_sibling();
    }
}

}  // namespace

// ---- XmlNode --------------------------------------------------------------------------

XmlNode XmlNode::makeStandIn(std::string_view name)
{
    XmlNode n;
    n.standIn_ = true;
    n.standInName_ = std::string(name);
    return n;
}

bool XmlNode::isElement() const { return standIn_ || node_.type() == pugi::node_element; }

std::string XmlNode::name() const
{
    if (standIn_) return standInName_;
    return node_.name();
}

std::string_view XmlNode::localName() const
{
    if (standIn_) return standInName_;
    if (node_.type() != pugi::node_element) return {};
    return common::gaebxml::localName(node_.name());
}

XmlNode XmlNode::findChild(std::string_view name) const
{
    if (!node_) return {};
    pugi::xml_node found = common::gaebxml::childNamed(node_, name);
    return found ? XmlNode(found) : XmlNode();
}

XmlNode XmlNode::child(std::string_view name) const
{
    XmlNode found = findChild(name);
    if (!found.isNull()) return found;
    return makeStandIn(name);
}

std::optional<std::string> XmlNode::value() const
{
    if (!node_) return std::nullopt;
    if (isText(node_)) {
        const char* v = node_.value();
        if (*v == '\0') return std::nullopt;
        return std::string(v);
    }
    if (node_.type() != pugi::node_element) return std::nullopt;
    std::string text;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            throw common::EXmlError("Das Element „" + std::string(node_.name()) +
                                    "“ enthält weitere Elemente und keinen einfachen Text");
        if (isText(c)) text += c.value();
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> XmlNode::childValue(std::string_view name) const { return findChild(name).value(); }

pugi::xml_attribute XmlNode::findAttribute(std::string_view name) const
{
    if (!node_) return {};
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute())
        if (common::gaebxml::localName(a.name()) == name) return a;
    return {};
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const
{
    pugi::xml_attribute a = findAttribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

bool XmlNode::hasAttribute(std::string_view name) const { return static_cast<bool>(findAttribute(name)); }

bool XmlNode::hasChildNodes() const { return node_ && node_.first_child(); }

std::vector<XmlNode> XmlNode::children() const
{
    std::vector<XmlNode> out;
    if (!node_) return out;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element || isText(c)) out.emplace_back(c);
    return out;
}

std::vector<XmlNode> XmlNode::childrenNamed(std::string_view name) const
{
    std::vector<XmlNode> out;
    if (!node_) return out;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
        if (common::gaebxml::isElementNamed(c, name)) out.emplace_back(c);
    return out;
}

std::vector<XmlNode> XmlNode::descendants() const
{
    std::vector<XmlNode> out;
    if (!node_) return out;
    // Iterative, so that deep nesting cannot exhaust the stack.
    pugi::xml_node n = node_.first_child();
    while (n && n != node_) {
        if (n.type() == pugi::node_element) out.emplace_back(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != node_ && !n.next_sibling()) n = n.parent();
        if (n != node_) n = n.next_sibling();
    }
    return out;
}

void XmlNode::discard() const
{
    // The document element stays: a loaded document always has one. pugixml gives a
    // subtree back recursively, which the nesting a loaded document may have keeps well
    // within the stack.
    if (!node_ || node_.parent().type() != pugi::node_element) return;
    node_.parent().remove_child(node_);
}

XmlNode XmlNode::firstChild() const
{
    if (!node_) return {};
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element || isText(c)) return XmlNode(c);
    return {};
}

XmlNode XmlNode::nextSibling() const
{
    if (!node_) return {};
    for (pugi::xml_node c = node_.next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element || isText(c)) return XmlNode(c);
    return {};
}

// ---- XmlDocument ----------------------------------------------------------------------

std::string declaredEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return {};
    std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = bytes.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at += 8;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n')) ++at;
    if (at >= decl.size() || decl[at] != '=') return {};
    ++at;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n')) ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
    char quote = decl[at++];
    std::size_t close = decl.find(quote, at);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(at, close - at));
}

void XmlDocument::loadFromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw common::EFileError("Die Datei " + path + " kann nicht gelesen werden.");
    const std::streamoff size = in.tellg();
    if (size < 0) throw common::EFileError("Die Datei " + path + " kann nicht gelesen werden.");
    std::string content(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(content.data(), size))
        throw common::EFileError("Die Datei " + path + " kann nicht gelesen werden.");
    loadFromBytes(std::move(content));
}

void XmlDocument::loadFromBytes(std::string content)
{
    // The document is parsed in place in the file's own bytes whenever they are UTF-8
    // already, and refers to them as long as it lives: a large bill is held once, not
    // three times.
    doc_.reset();
    converted_.clear();
    converted_.shrink_to_fit();
    // Kept first and read where it is kept: a short text moves by copying, so a pointer
    // taken before the move would not point into what the document keeps.
    buffer_ = std::move(content);
    const std::size_t size = buffer_.size();
    std::string_view bytes(buffer_);
    auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    // Wide encodings carry a byte-order mark or zero bytes around the first "<"; pugixml
    // recognises and converts them itself.
    const bool wide = starts("\xFF\xFE") || starts("\xFE\xFF") || starts(std::string_view("\0\0\xFE\xFF", 4)) ||
                      (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0'));

    pugi::xml_encoding encoding = pugi::encoding_utf8;
    char* text = buffer_.data();
    std::size_t length = size;
    if (wide) {
        encoding = pugi::encoding_auto;
    } else {
        if (starts("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        std::string declared = common::asciiUpper(declaredEncoding(bytes));
        bool isUtf8 = declared.empty() || declared == "UTF-8" || declared == "UTF8" ||
                      declared.rfind("UTF-16", 0) == 0 || declared.rfind("UTF-32", 0) == 0 ||
                      declared.rfind("UCS", 0) == 0 || declared == "US-ASCII" || declared == "ASCII";
        if (isUtf8 && isValidUtf8Quickly(bytes)) {
            // A wide encoding named for bytes that are not wide: the bytes are what counts.
            text += size - bytes.size();
            length = bytes.size();
        } else {
            converted_ = isUtf8 ? common::validUtf8(bytes)
                                : common::toUtf8(bytes, declared == "LATIN1" ? std::string("ISO-8859-1") : declared);
            buffer_.clear();
            buffer_.shrink_to_fit();
            text = converted_.data();
            length = converted_.size();
        }
    }
    // The parse works in place and overwrites line ends with its own marks, so the lines
    // are found before; a wide encoding is converted inside the parser, where only the
    // byte counts.
    const std::vector<std::uint32_t> lineEnds = wide ? std::vector<std::uint32_t>() : newlinePositions({text, length});
    pugi::xml_parse_result result = doc_.load_buffer_inplace(text, length, pugi::parse_default, encoding);
    if (!result) {
        const std::string where =
            wide ? std::string() : " " + lineAndColumn(lineEnds, {text, length}, static_cast<std::size_t>(result.offset));
        throw common::EXmlError("Die Datei ist" + where + " kein wohlgeformtes XML-Dokument:\n" +
                                common::xmlProblem(result));
    }
    if (!doc_.document_element()) throw common::EXmlError("Die Datei enthält kein Dokumentelement");
    // Measured before anything walks the tree: pugixml gives a removed subtree back by
    // recursion. It parses and frees a whole document without, so the refused tree is let
    // go here at no risk.
    if (nestsDeeperThan(doc_, kDeepestNesting)) {
        doc_.reset();
        throw common::EXmlError("Die Datei ist zu tief verschachtelt (mehr als " + std::to_string(kDeepestNesting) +
                                " Ebenen) und wird nicht gelesen.");
    }
    if (wide) {
        TextRepair repair;
        doc_.traverse(repair);
    }
}

XmlNode XmlDocument::documentElement() const
{
    pugi::xml_node root = doc_.document_element();
    if (!root) return {};
    return XmlNode(root);
}

}  // namespace converter::gaebxml
