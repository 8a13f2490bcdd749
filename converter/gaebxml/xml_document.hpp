// A GAEB DA XML file as the reader walks it: a thin layer over pugixml that gives each
// operation the meaning the reader relies on.
//
//     XmlDocument doc;
//     doc.loadFromFile("/home/anna/bill.x83");          // throws EFileError / EXmlError
//     XmlNode root = doc.documentElement();              // <GAEB>
//     XmlNode body = root.child("Award").child("BoQ").child("BoQBody");
//     std::optional<std::string> dp = root.child("Award").childValue("DP");  // "83"
//     if (root.findChild("Award").isNull()) { ... }      // asks without assuming
//
// Element names are matched by their local name, so a file that writes its elements with
// a namespace prefix (<g:Item>) reads like one that declares a default namespace.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace converter::gaebxml {

/// One node of a loaded document, or a stand-in for a missing element, or nothing.
///
/// A stand-in is what `child` returns for a child that is not there: it behaves as an
/// empty element of that name (no children, no attributes, no value), and the document
/// itself stays as it was loaded. Nothing (`isNull`) is what `findChild` and
/// `nextSibling` return when there is no such node.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : node_(node) {}

    /// Neither a node of the document nor a stand-in.
    bool isNull() const { return !node_ && !standIn_; }
    /// A node that stands in the document (not a stand-in, not nothing).
    bool exists() const { return static_cast<bool>(node_); }
    bool isElement() const;

    /// The name as written in the file, prefix included; a stand-in's is the name it was
    /// asked for; text nodes have none.
    std::string name() const;
    /// The name without its namespace prefix ("Item" for <g:Item>).
    std::string_view localName() const;
    /// Whether the local name is `name`, compared exactly.
    bool hasName(std::string_view name) const { return localName() == name; }

    /// Child by name: the first child element of that name; when there is none, a stand-in
    /// empty element of that name, so that a path of missing elements reads as empty.
    ///
    ///     node.child("Description").child("CompleteText")   // never null
    XmlNode child(std::string_view name) const;
    /// Find child by name: the first child element of that name, or nothing.
    XmlNode findChild(std::string_view name) const;

    /// Child value by name: the text of the first child of that name; no value for a
    /// missing child or an empty text. Throws EXmlError when that child holds elements.
    std::optional<std::string> childValue(std::string_view name) const;
    /// Node value: the text of an element that holds text (and character data) only, or of
    /// a text node; no value when there is none or it is empty. Throws EXmlError when the
    /// element holds elements.
    std::optional<std::string> value() const;

    /// The attribute's value, or no value when it is absent.
    std::optional<std::string> attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;

    /// Whether the node has children; a text node counts as one.
    bool hasChildNodes() const;
    /// All child nodes in document order (elements and text).
    std::vector<XmlNode> children() const;
    /// The child elements of that name, in document order.
    std::vector<XmlNode> childrenNamed(std::string_view name) const;
    /// Every element below this one, in document order (without this one).
    std::vector<XmlNode> descendants() const;
    XmlNode firstChild() const;

    /// Removes the node and everything below it from the document, giving back its memory
    /// while the rest is still read: for parts that have been written and are never asked
    /// for again. A stand-in, nothing and the document element stay as they are. This node
    /// and every handle to a node below it must not be used afterwards.
    void discard() const;
    /// The following sibling node, or nothing.
    XmlNode nextSibling() const;

private:
    static XmlNode makeStandIn(std::string_view name);
    /// The attribute whose local name is `name`, or an empty one.
    pugi::xml_attribute findAttribute(std::string_view name) const;
    pugi::xml_node node_;
    std::string standInName_;
    bool standIn_ = false;
};

/// How deep elements may nest in a document that is read, the document element being the
/// first level. A bill nests a few dozen levels at most; deeper nesting is a broken or
/// hostile file, and walking it would exhaust the stack.
inline constexpr int kDeepestNesting = 256;

/// A loaded document. Text between elements that is only white space is not kept.
class XmlDocument {
public:
    /// Reads and parses a file. Throws EFileError when it cannot be read, EXmlError when it
    /// is not well-formed or nests deeper than kDeepestNesting, EConvertError when it names
    /// an encoding that is not known.
    void loadFromFile(const std::string& path);
    /// Parses a file's bytes, as loadFromFile does after reading them. The document keeps
    /// and points into the bytes, so a caller hands them over rather than copying them.
    ///
    /// UTF-8 with or without byte-order mark, UTF-16 and UTF-32 are read as they are; a
    /// declaration naming another encoding (ISO-8859-1, windows-1252, ISO-8859-15 …) is
    /// honoured by converting to UTF-8 first. Invalid UTF-8 becomes U+FFFD, so no invalid
    /// byte reaches a workbook. A document that nests deeper than kDeepestNesting is
    /// refused with EXmlError and not kept:
    ///
    ///     "Die Datei ist zu tief verschachtelt (mehr als 256 Ebenen) und wird nicht gelesen."
    void loadFromBytes(std::string bytes);

    /// The root element, or nothing before a document is loaded.
    XmlNode documentElement() const;

private:
    std::string buffer_;     // the file's bytes when parsed as they are
    std::string converted_;  // else their UTF-8 form; the document points into one

    pugi::xml_document doc_;
};

/// The encoding named by an XML declaration at the start of `bytes` (as written), or an
/// empty text when there is no declaration or it names none.
std::string declaredEncoding(std::string_view bytes);

}  // namespace converter::gaebxml
