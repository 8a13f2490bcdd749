// The document wrapper gives each operation the meaning the reader relies on, and loads
// files in every encoding they come in.
#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/gaebxml/xml_document.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

using converter::gaebxml::XmlDocument;
using converter::gaebxml::XmlNode;

namespace {

// loadFromBytes takes the raw bytes and finds their encoding itself, so the encoding tests pass
// their text through unchanged.
XmlDocument parse(std::string_view text)
{
    XmlDocument doc;
    doc.loadFromBytes(std::string(text));
    return doc;
}

std::string spanText(const XmlDocument& doc)
{
    return doc.documentElement().child("p").childValue("span").value_or("<none>");
}

}  // namespace

// child() on an absent name gives a node that is not null but does not exist, carrying the asked
// name, so chains like child("PrjInfo").child("NamePrj") need no checks. findChild, by contrast,
// gives a null node.
TEST(XmlDocument, MissingChildReadsAsEmptyElementWithoutChangingTheDocument)
{
    XmlDocument doc = parse("<GAEB><Award><DP>83</DP></Award></GAEB>");
    XmlNode root = doc.documentElement();
    XmlNode missing = root.child("PrjInfo").child("NamePrj");
    EXPECT_FALSE(missing.isNull());
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.name(), "NamePrj");
    EXPECT_FALSE(missing.value().has_value());
    EXPECT_FALSE(missing.hasChildNodes());
    EXPECT_FALSE(missing.hasAttribute("ID"));
    EXPECT_TRUE(missing.children().empty());
    // Asking did not add anything: a search finds no PrjInfo afterwards either.
    EXPECT_TRUE(root.findChild("PrjInfo").isNull());
    // The root still holds only Award.
    EXPECT_EQ(root.children().size(), 1u);
}

// findChild takes the first match in document order, and nextSibling steps over siblings of any
// name: a(1), b, a(3), then null.
TEST(XmlDocument, FindChildGivesTheFirstOfThatNameOrNothing)
{
    XmlDocument doc = parse("<GAEB><a>1</a><b>2</b><a>3</a></GAEB>");
    XmlNode root = doc.documentElement();
    EXPECT_EQ(root.findChild("a").value(), "1");
    EXPECT_TRUE(root.findChild("c").isNull());
    EXPECT_EQ(root.childrenNamed("a").size(), 2u);
    EXPECT_EQ(root.findChild("a").nextSibling().name(), "b");
    EXPECT_TRUE(root.findChild("a").nextSibling().nextSibling().nextSibling().isNull());
}

// Missing, self-closed and empty elements all give no value rather than an empty string. Entities
// are decoded and CDATA reads as plain text. Child elements, alone or mixed with text, make
// value() throw EXmlError.
TEST(XmlDocument, ValuesAreMissingForMissingOrEmptyElementsAndAnErrorForElementContent)
{
    XmlDocument doc = parse("<GAEB><empty/><blank></blank><text>x &amp; y</text><cdata><![CDATA[a<b]]></cdata>"
                            "<nested><span>t</span></nested><mixed>a<br/>b</mixed></GAEB>");
    XmlNode root = doc.documentElement();
    EXPECT_FALSE(root.childValue("missing").has_value());
    EXPECT_FALSE(root.childValue("empty").has_value());
    EXPECT_FALSE(root.childValue("blank").has_value());
    EXPECT_EQ(root.childValue("text"), "x & y");
    EXPECT_EQ(root.child("cdata").value(), "a<b");
    EXPECT_THROW(root.childValue("nested"), common::EXmlError);
    EXPECT_THROW(root.child("mixed").value(), common::EXmlError);
    // child(...).value() throws just as childValue did above; this block also checks that the
    // error reports its own class name.
    try {
        root.child("nested").value();
    } catch (const common::EXmlError& e) {
        EXPECT_STREQ(e.className(), "EXmlError");
    }
}

// Whitespace-only text between elements is dropped, so p has the span as its only child. Inside
// the span, the leading, trailing and doubled blanks are kept as written.
TEST(XmlDocument, TextBetweenElementsThatIsOnlyWhiteSpaceIsNotKeptButSpanTextIs)
{
    XmlDocument doc = parse("<GAEB>\n  <p>\n    <span> zwei  Blanks </span>\n  </p>\n</GAEB>");
    XmlNode p = doc.documentElement().child("p");
    EXPECT_EQ(p.children().size(), 1u);
    EXPECT_EQ(p.childValue("span"), " zwei  Blanks ");
    EXPECT_TRUE(p.hasChildNodes());
    EXPECT_TRUE(p.child("span").firstChild().exists());  // a text node counts as a child
}

// An attribute that is present but empty reads as "", and only hasAttribute tells it apart from
// one that is absent.
TEST(XmlDocument, AttributesAreReadByName)
{
    XmlDocument doc = parse("<GAEB><Item ID=\"a1\" RNoPart=\"\"/></GAEB>");
    XmlNode item = doc.documentElement().child("Item");
    EXPECT_EQ(item.attribute("ID"), "a1");
    EXPECT_TRUE(item.hasAttribute("RNoPart"));
    EXPECT_EQ(item.attribute("RNoPart"), "");
    EXPECT_FALSE(item.hasAttribute("RNoIndex"));
}

// name() keeps the prefix, while child() and localName() work by the local name, so unprefixed
// lookups find g:Award and g:DP.
TEST(XmlDocument, PrefixedElementsMatchByTheirLocalName)
{
    XmlDocument doc = parse("<g:GAEB xmlns:g=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.0\"><g:Award><g:DP>83</g:DP>"
                            "</g:Award></g:GAEB>");
    XmlNode root = doc.documentElement();
    EXPECT_EQ(root.name(), "g:GAEB");
    EXPECT_EQ(root.localName(), "GAEB");
    EXPECT_EQ(root.child("Award").childValue("DP"), "83");
}

// Content that is not well-formed XML raises EXmlError, while a file that cannot be opened raises
// a different class, EFileError.
TEST(XmlDocument, FilesThatAreNotWellFormedRaiseAnXmlError)
{
    XmlDocument doc;
    EXPECT_THROW(doc.loadFromBytes("<GAEB><Award></GAEB>"), common::EXmlError);
    EXPECT_THROW(doc.loadFromBytes(""), common::EXmlError);
    EXPECT_THROW(doc.loadFromBytes("just text"), common::EXmlError);
    EXPECT_THROW(doc.loadFromFile("/nonexistent/bill.x83"), common::EFileError);
}

// Each encoding a file may come in gives the same text: "Maß €" or the part of it
// that the encoding can hold.
struct EncodingCase {
    // bytes are the whole file as stored; expected is the span's text in UTF-8.
    const char* name;
    std::string bytes;
    const char* expected;
};

class XmlEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(XmlEncoding, ReadsAsUtf8)
{
    XmlDocument doc = parse(GetParam().bytes);
    EXPECT_EQ(spanText(doc), GetParam().expected);
}

namespace {
// An empty encoding leaves the attribute out, so Utf8Undeclared relies on the parser's default.
// The span is inserted byte for byte, so it must already be in the declared encoding.
std::string doc8(const std::string& encoding, const std::string& span)
{
    std::string decl =
        encoding.empty() ? "<?xml version=\"1.0\"?>" : "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
    return decl + "\n<GAEB><p><span>" + span + "</span></p></GAEB>";
}
// UTF-16LE of text in the Basic Multilingual Plane.
std::string utf16le(const std::string& utf8, bool bom)
{
    // The lead byte picks the sequence length: below 0x80 one byte, below 0xE0 two, otherwise
    // three, which limits this to that plane. "€" (E2 82 AC) gives 0x2000 | 0x80 | 0x2C = 0x20AC,
    // written low byte first as AC 20. The whole text, declaration included, is converted, and FF
    // FE is the little-endian byte order mark.
    std::string wide = bom ? std::string("\xFF\xFE") : std::string();
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        unsigned cp;
        if (b < 0x80) {
            cp = b;
            i += 1;
        } else if (b < 0xE0) {
            cp = (b & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
            i += 2;
        } else {
            cp = (b & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
            i += 3;
        }
        wide += static_cast<char>(cp & 0xFF);
        wide += static_cast<char>(cp >> 8);
    }
    return wide;
}
}  // namespace

// 0xDF is ß in all three single-byte encodings, and € is 0x80 in windows-1252 and 0xA4 in
// ISO-8859-15. Latin-1 has no €, so only "Maß" is expected there. In the last case, 0xDF declared
// as UTF-8 is followed by '<', not a continuation byte, and reads as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Encodings, XmlEncoding,
    ::testing::Values(EncodingCase{"Utf8", doc8("UTF-8", "Ma\xC3\x9F \xE2\x82\xAC"), "Maß €"},
                      EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" + doc8("UTF-8", "Ma\xC3\x9F \xE2\x82\xAC"), "Maß €"},
                      EncodingCase{"Utf8Undeclared", doc8("", "Ma\xC3\x9F \xE2\x82\xAC"), "Maß €"},
                      EncodingCase{"Utf16WithBom", utf16le(doc8("UTF-16", "Maß €"), true), "Maß €"},
                      EncodingCase{"Utf16WithoutBom", utf16le(doc8("UTF-16", "Maß €"), false), "Maß €"},
                      EncodingCase{"Latin1", doc8("ISO-8859-1", "Ma\xDF"), "Maß"},
                      EncodingCase{"Windows1252", doc8("windows-1252", "Ma\xDF \x80"), "Maß €"},
                      EncodingCase{"Latin9", doc8("ISO-8859-15", "Ma\xDF \xA4"), "Maß €"},
                      EncodingCase{"InvalidUtf8Repaired", doc8("UTF-8", "Ma\xDF"), "Ma\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The value comes back as written, case unchanged, whether in single or double quotes and with
// blanks around '='. A UTF-8 byte order mark before the declaration is skipped, and an encoding
// attribute on an ordinary element is not a declaration.
TEST(XmlDocument, DeclaredEncodingIsReadFromTheDeclarationOnly)
{
    using converter::gaebxml::declaredEncoding;
    EXPECT_EQ(declaredEncoding("<?xml version=\"1.0\" encoding='ISO-8859-15' ?><a/>"), "ISO-8859-15");
    EXPECT_EQ(declaredEncoding("\xEF\xBB\xBF<?xml version=\"1.0\" encoding = \"utf-8\"?>"), "utf-8");
    EXPECT_EQ(declaredEncoding("<?xml version=\"1.0\"?><a encoding=\"x\"/>"), "");
    EXPECT_EQ(declaredEncoding("<a/>"), "");
}

// An unknown encoding raises EConvertError, not EXmlError, even though the markup is well formed.
TEST(XmlDocument, AnEncodingNoConverterKnowsIsRefused)
{
    XmlDocument doc;
    EXPECT_THROW(doc.loadFromBytes(doc8("x-no-such-charset", "Ma\xDF")), common::EConvertError);
}

// descendants() lists elements depth first in document order, leaving out the node it is called
// on.
TEST(XmlDocument, DescendantsComeInDocumentOrder)
{
    XmlDocument doc = parse("<GAEB><a><b><c/></b><d/></a><e/></GAEB>");
    std::vector<std::string> names;
    for (const XmlNode& n : doc.documentElement().descendants()) names.push_back(n.name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    names.clear();
    for (const XmlNode& n : doc.documentElement().child("a").descendants()) names.push_back(n.name());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
}

// Discarding b takes c with it, so one descendant, d, remains; d's text node is not counted as a
// descendant.
TEST(XmlDocument, ADiscardedNodeLeavesTheRestOfTheDocumentAsItWas)
{
    XmlDocument doc;
    doc.loadFromBytes("<a><b><c/></b><d>text</d></a>");
    XmlNode root = doc.documentElement();
    root.child("b").discard();
    EXPECT_TRUE(root.findChild("b").isNull());
    EXPECT_EQ(root.childValue("d"), "text");
    EXPECT_EQ(root.descendants().size(), 1u);
    root.child("missing").discard();  // a stand-in: nothing happens
    // A default-constructed node can be discarded too, without effect.
    XmlNode().discard();
    doc.documentElement().discard();  // the root stays: the document keeps its element
    EXPECT_TRUE(doc.documentElement().exists());
}

TEST(XmlDocument, InvalidUtf8IsFoundWhereverItStandsAmongPlainText)
{
    // The check skips plain text by words of eight bytes: a faulty byte at each place of a
    // word, and a character cut off at the very end, are found all the same.
    for (std::size_t at = 0; at < 17; ++at) {
        // Each byte sequence is invalid on its own: FF never appears in UTF-8, C3 and E2 82 are
        // cut short by the following 'b', and 80 is a continuation byte with no lead.
        for (const char* fault : {"\xFF", "\xC3", "\xE2\x82", "\x80"}) {
            std::string text = std::string(at, 'a') + fault + "bcdefghijklmnop";
            XmlDocument doc;
            doc.loadFromBytes("<a>" + text + "</a>");
            // value_or("") makes a missing value fail the checks below instead of throwing.
            std::string read = doc.documentElement().value().value_or("");
            EXPECT_TRUE(common::isValidUtf8(read)) << at;
            EXPECT_NE(read.find("\xEF\xBF\xBD"), std::string::npos) << at;  // U+FFFD
        }
        // Two-, three- and four-byte characters at every offset must come back byte for byte, so
        // the check replaces only sequences that are truly invalid.
        std::string valid = std::string(at, 'a') + "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(at, 'z');
        XmlDocument doc;
        doc.loadFromBytes("<a>" + valid + "</a>");
        EXPECT_EQ(doc.documentElement().value(), valid) << at;
    }
}
