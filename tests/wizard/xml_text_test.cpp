// The XML text the X84 is written with must read back as exactly what was written: the
// tender's IDs and names may hold any character.
#include "wizard/gaebxml/xml_text.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TEST(XmlText, ReadsBackAsWrittenWhateverTheCharacters)
{
    const std::string awkward[] = {"A & B", "<tag>", "x > y", "\"quoted\" and 'single'", "line\nbreak", "tab\there",
                                   "Straße Nr. 1 – ½", "]]>"};
    wizard::gaebxml::XmlText xml;
    xml.open("Root");
    for (const std::string& value : awkward) {
        xml.open("Item");
        xml.attribute("ID", value);
        xml.element("Text", value);
        xml.element("Empty", "");
        xml.close();
    }
    xml.open("Nothing");
    xml.close();
    xml.close();
    const std::string text = xml.take();

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration)) << text;
    EXPECT_STREQ(doc.first_child().attribute("encoding").value(), "UTF-8");
    pugi::xml_node item = doc.child("Root").child("Item");
    for (const std::string& value : awkward) {
        ASSERT_TRUE(item) << value;
        EXPECT_EQ(item.attribute("ID").value(), value);
        EXPECT_EQ(item.child_value("Text"), value);
        EXPECT_TRUE(item.child("Empty") && !item.child("Empty").first_child());
        item = item.next_sibling("Item");
    }
    EXPECT_TRUE(doc.child("Root").child("Nothing"));
}

}  // namespace
