// XML text written straight into a string, element by element, for documents we build
// ourselves from values already at hand: a bid of 100,000 items is written without a node
// per element first. Each element starts a line; there is no indentation, which would make
// a large bid a third longer and its schema check that much slower.
//
//     wizard::gaebxml::XmlText xml;
//     xml.open("Item");
//     xml.attribute("ID", "I1");
//     xml.element("UP", "12.500");
//     xml.close();
//     std::string text = xml.take();   // ...<Item ID="I1">\n<UP>12.500</UP>\n</Item>\n
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wizard::gaebxml {

class XmlText {
public:
    /// Begins with the declaration of an UTF-8 document.
    XmlText();

    /// Makes room for a document of about `bytes`, so that a large one is not copied as it grows.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    /// Opens an element; its attributes follow, then its children.
    void open(std::string_view name);
    /// An attribute of the element opened last, before any of its children.
    void attribute(std::string_view name, std::string_view value);
    /// A child element holding only `text`; an empty element when the text is empty.
    void element(std::string_view name, std::string_view text);
    /// Closes the element opened last.
    void close();

    /// The document; every element must be closed.
    std::string take();

private:
    void finishStartTag();
    void escaped(std::string_view text, bool inAttribute);

    std::string out_;
    std::vector<std::string> open_;
    bool startTagOpen_ = false;
};

}  // namespace wizard::gaebxml
