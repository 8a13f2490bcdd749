// A document that nests deeper than any bill is refused when it is loaded, before anything
// walks it: the run ends as for a file that is not well-formed, and nothing overflows the
// stack. The deep documents are built here, at test time.
#include "xml_harness.hpp"

#include "common/errors.hpp"
#include "converter/conversion_run.hpp"
#include "converter/gaebxml/xml_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using converter::ReaderEnd;
using converter::gaebxml::kDeepestNesting;
using converter::gaebxml::XmlDocument;
using converter::gaebxml::XmlNode;
using xmltest::document;

namespace {

const std::string kTooDeep = "Die Datei ist zu tief verschachtelt (mehr als 256 Ebenen) und wird nicht gelesen.";

std::string repeated(std::string_view piece, int times)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

/// `levels` elements <e>, each inside the one before; the innermost holds a text.
std::string nestedElements(int levels)
{
    return "<?xml version=\"1.0\"?>" + repeated("<e>", levels) + "x" + repeated("</e>", levels);
}

/// The same text as UTF-16 with its byte-order mark, which pugixml converts itself.
std::string asUtf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

/// A bill whose body holds `levels` areas, each inside the one before.
std::string deepAreas(int levels)
{
    return document(repeated("<BoQCtgy ID=\"C\" RNoPart=\"1\"><BoQBody>", levels) +
                    repeated("</BoQBody></BoQCtgy>", levels));
}

/// A bill with one area and one item whose long text is `inner` (the inside of its Text).
std::string itemWithLongText(const std::string& inner, const std::string& mask = "224", int areaLevels = 1)
{
    std::string open, close;
    for (int level = 1; level <= areaLevels; ++level) {
        open += "<BoQCtgy ID=\"C" + std::to_string(level) + "\" RNoPart=\"1\"><LblTx><p><span>Stufe " +
                std::to_string(level) + "</span></p></LblTx><BoQBody>";
        close += "</BoQBody></BoQCtgy>";
    }
    return document(open +
                        "<Itemlist><Item ID=\"I1\" RNoPart=\"1\"><Qty>2</Qty><QU>St</QU><Description><CompleteText>"
                        "<DetailTxt><Text>" +
                        inner +
                        "</Text></DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p><span>Kurz</span></p>"
                        "</TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item></Itemlist>" +
                        close,
                    "83", mask);
}

/// A bill whose item's long text holds `levels` spans, each inside the one before.
std::string deepSpans(int levels)
{
    return itemWithLongText("<p>" + repeated("<span>", levels) + "Text" + repeated("</span>", levels) + "</p>");
}

struct NestingCase {
    const char* name;
    std::string bytes;
    bool refused;
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// ---- the document ----------------------------------------------------------------------

class DocumentNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(DocumentNesting, IsRefusedOnlyBeyondTheDeepestLevel)
{
    const NestingCase& c = GetParam();
    XmlDocument doc;
    if (!c.refused) {
        ASSERT_NO_THROW(doc.loadFromBytes(c.bytes));
        EXPECT_TRUE(doc.documentElement().exists());
        return;
    }
    try {
        doc.loadFromBytes(c.bytes);
        ADD_FAILURE() << "loaded";
    } catch (const common::EXmlError& e) {
        EXPECT_EQ(std::string(e.what()), kTooDeep);
    }
    // Nothing of the refused document is kept to be walked.
    EXPECT_TRUE(doc.documentElement().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Depths, DocumentNesting,
    ::testing::Values(NestingCase{"AtTheDeepestLevel", nestedElements(kDeepestNesting), false},
                      NestingCase{"OneLevelDeeper", nestedElements(kDeepestNesting + 1), true},
                      // Text, comments and empty elements at the deepest level are no level of their own.
                      NestingCase{"TextAndCommentsAtTheDeepestLevel",
                                  "<?xml version=\"1.0\"?>" + repeated("<e>", kDeepestNesting - 1) +
                                      "<e>x<!-- y --><![CDATA[z]]></e><f/>" + repeated("</e>", kDeepestNesting - 1) +
                                      "<!-- after -->",
                                  false},
                      NestingCase{"DeepInALaterBranch",
                                  "<?xml version=\"1.0\"?><r><a/><b>" + repeated("<e>", kDeepestNesting) +
                                      repeated("</e>", kDeepestNesting) + "</b></r>",
                                  true},
                      NestingCase{"AMillionLevels", nestedElements(1000000), true},
                      NestingCase{"AMillionLevelsInUtf16", asUtf16(nestedElements(1000000)), true}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

TEST(DocumentNesting, AReadPartOfTheDeepestDocumentCanBeDiscarded)
{
    XmlDocument doc;
    doc.loadFromBytes("<?xml version=\"1.0\"?><r>" + repeated("<e>", kDeepestNesting - 1) +
                      repeated("</e>", kDeepestNesting - 1) + "<after>1</after></r>");
    XmlNode root = doc.documentElement();
    root.findChild("e").discard();
    EXPECT_TRUE(root.findChild("e").isNull());
    EXPECT_EQ(root.childValue("after"), "1");
}

// ---- the reader and the run --------------------------------------------------------------

struct DeepBillCase {
    const char* name;
    std::string xml;
};

void PrintTo(const DeepBillCase& c, std::ostream* os) { *os << c.name; }

class DeepBill : public ::testing::TestWithParam<DeepBillCase> {};

TEST_P(DeepBill, EndsTheReaderAsAFileThatIsNotWellFormed)
{
    auto run = xmltest::runText(GetParam().xml, xmltest::allOptions(true));
    EXPECT_EQ(run->end, ReaderEnd::NoBill);
    EXPECT_EQ(run->messages(), std::vector<std::string>{converter::noBillMessage(
                                   run->sourcePath, kTooDeep + "\nTechnische Angabe: EXmlError")});
    EXPECT_EQ(run->positions().lastRow(), 0);
}

TEST_P(DeepBill, EndsTheRunWithoutAWorkbookAndTheStatusOfAnUnreadableBill)
{
    std::filesystem::path dir = testsupport::scratchDir();
    std::filesystem::path source = dir / "tief.x83";
    testsupport::writeFile(source, GetParam().xml);
    host::Application app{common::LocaleSettings::german()};
    common::RecordingUi ui;
    converter::ConversionRun conversion(app, ui, converter::ConversionOptions{}, common::CodePages{});
    converter::RunOutcome out = conversion.run(source.string());

    EXPECT_EQ(out.end, converter::RunEnd::HoldsNoBill);
    EXPECT_EQ(out.exitStatus(), converter::ExitStopped);
    EXPECT_TRUE(out.savedPath.empty());
    std::vector<std::string> shown;
    for (const auto& m : ui.messages) shown.push_back(m.text);
    // One message: the file gives no bill, nothing was saved, and why.
    EXPECT_EQ(shown, std::vector<std::string>{converter::noBillMessage(
                         source.string(), kTooDeep + "\nTechnische Angabe: EXmlError")});
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".xlsx") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Bills, DeepBill,
                         ::testing::Values(DeepBillCase{"AHundredThousandAreas", deepAreas(100000)},
                                           DeepBillCase{"TwoHundredThousandSpans", deepSpans(200000)}),
                         [](const ::testing::TestParamInfo<DeepBillCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DeepBill, ABillNestedThirtyDeepConverts)
{
    // Five area levels, and a list in a table in a table of the long text: the span lies
    // thirty elements below the root, deeper than bills go.
    std::string text = "<table><tr><td><ul><li><table><tr><td><p><span>Tief</span></p></td></tr></table></li></ul>"
                       "</td></tr></table>";
    auto run = xmltest::runText(itemWithLongText(text, "222224", 5));
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages()[0];
    std::vector<std::string> column = run->columnB();
    EXPECT_NE(std::find(column.begin(), column.end(), "Tief"), column.end());
    bool itemRow = false;
    for (int r = 8; r <= run->positions().lastRow(); ++r) itemRow = itemRow || run->pos(r, 1) == "01.01.01.01.01.0001";
    EXPECT_TRUE(itemRow);
}
