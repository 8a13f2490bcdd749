#include "wizard/gaebxml/xml_text.hpp"

#include <utility>

namespace wizard::gaebxml {

XmlText::XmlText() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void XmlText::finishStartTag()
{
    if (!startTagOpen_) return;
    out_ += ">\n";
    startTagOpen_ = false;
}

void XmlText::open(std::string_view name)
{
    finishStartTag();
    out_ += '<';
    out_ += name;
    open_.emplace_back(name);
    startTagOpen_ = true;
}

void XmlText::attribute(std::string_view name, std::string_view value)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    escaped(value, true);
    out_ += '"';
}

void XmlText::element(std::string_view name, std::string_view text)
{
    finishStartTag();
    out_ += '<';
    out_ += name;
    if (text.empty()) {
        out_ += "/>\n";
        return;
    }
    out_ += '>';
    escaped(text, false);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
}

void XmlText::close()
{
    std::string name = std::move(open_.back());
    open_.pop_back();
    if (startTagOpen_) {
        out_ += "/>\n";
        startTagOpen_ = false;
        return;
    }
    out_ += "</";
    out_ += name;
    out_ += ">\n";
}

std::string XmlText::take() { return std::move(out_); }

void XmlText::escaped(std::string_view text, bool inAttribute)
{
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        if (c == '&') entity = "&amp;";
        else if (c == '<') entity = "&lt;";
        else if (c == '>') entity = "&gt;";
        else if (c == '"' && inAttribute) entity = "&quot;";
        // A line break or tab in an attribute would come back as a blank.
        else if (c == '\n' && inAttribute) entity = "&#10;";
        else if (c == '\r') entity = "&#13;";
        else if (c == '\t' && inAttribute) entity = "&#9;";
        if (!entity) continue;
        out_.append(text.substr(plainFrom, i - plainFrom));
        out_ += entity;
        plainFrom = i + 1;
    }
    out_.append(text.substr(plainFrom));
}

}  // namespace wizard::gaebxml
