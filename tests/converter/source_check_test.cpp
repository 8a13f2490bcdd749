// The source check: recognition by content, the GAEB 90 lines and their record count,
// the phase check of record 00 and every way the check can fail.
#include "converter/source_check.hpp"

#include "converter/gaeb90/record_source.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using converter::CheckOutcome;
using converter::SourceCheck;
using converter::SourceCheckResult;
using converter::SourceKind;
namespace fs = std::filesystem;

// A GAEB 90 line of 80 characters: record type, body, record number.
std::string record(const std::string& typeAndBody, int number)
{
    // The body is padded with blanks or cut to 74 characters, then the number is added as six
    // zero-padded digits, making 80 columns. For example, record("99", 3) is "99", then 72 blanks,
    // then "000003".
    std::string line = typeAndBody;
    line.resize(74, ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", number);
    return line + digits;
}

// Record 00 with the given phase text in columns 11 and 12.
std::string record00(const std::string& phase, int number = 1)
{
    // "00" and eight blanks fill ten columns, so a two-character phase lands in columns 11 and 12.
    // The tail added at 62 brings the body to 74 characters before record() adds the number.
    std::string body = "00        " + phase + "L";
    body.resize(62, ' ');
    return record(body + "1122PPPPI90 ", number);
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    // Every line, the last one included, ends in CR LF.
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Records each showing and hiding of the check window in order. An opened-then-closed window reads
// as {true, false}, and an empty list means it was never shown.
class CountingUi : public common::RecordingUi {
public:
    std::vector<bool> checkWindow;
    void showCheckWindow(bool shown) override { checkWindow.push_back(shown); }
};

struct Checked {
    CountingUi ui;
    SourceCheckResult result;
};

class SourceCheckTest : public ::testing::Test {
protected:
    fs::path dir = testsupport::scratchDir();

    // Writes the content to a file in the scratch folder under the given name, then runs a new
    // check whose messages go to this Checked's own UI. Each call under the same name overwrites
    // the last file.
    std::unique_ptr<Checked> check(const std::string& content, const std::string& name = "bill.dat")
    {
        fs::path source = dir / name;
        testsupport::writeFile(source, content);
        auto c = std::make_unique<Checked>();
        c->result = SourceCheck(c->ui).run(source.string());
        return c;
    }
};

// ---- recognition by the first line -------------------------------------------------

struct FirstLineCase {
    const char* name;
    std::string content;
    SourceKind kind;
};

// The bytes of a literal, zero bytes included.
template <std::size_t N> std::string bytes(const char (&literal)[N]) { return std::string(literal, N - 1); }

class FirstLineRecognition : public SourceCheckTest, public ::testing::WithParamInterface<FirstLineCase> {};

TEST_P(FirstLineRecognition, DecidesByContentAlone)
{
    // The ".d83" ending is the one the GAEB 90 sample uses, so a correct kind here can only have
    // come from the content.
    auto c = check(GetParam().content, "no-telling-ending.d83");
    EXPECT_EQ(c->result.kind, GetParam().kind);
    EXPECT_EQ(c->result.outcome, CheckOutcome::Readable);
    // The streamed front() is evaluated only when the expectation fails, which is exactly when the
    // list is not empty.
    EXPECT_TRUE(c->ui.messages.empty()) << c->ui.messages.front().text;
    // Only a GAEB 90 candidate is looked at line by line.
    EXPECT_TRUE(c->ui.checkWindow.empty());
}

// The cases expect the markers to be found in any letter case, with blanks around them, after
// bytes of another code page, after a UTF-8 byte order mark, in UTF-16 of either byte order, and
// without any line end.
INSTANTIATE_TEST_SUITE_P(
    Markers, FirstLineRecognition,
    ::testing::Values(
        FirstLineCase{"Gaeb2000", "#begin[GAEB]\r\n#begin[Info]\r\n", SourceKind::Gaeb2000},
        FirstLineCase{"Gaeb2000MixedCase", "  #BeGiN[gaeb]  \r\nrest\r\n", SourceKind::Gaeb2000},
        FirstLineCase{"Gaeb2000UpperCase", "#BEGIN[GAEB]\n", SourceKind::Gaeb2000},
        FirstLineCase{"Gaeb2000AfterAnsiBytes", "\xE4\xC3#begin[gaeb] \xFC\r\n", SourceKind::Gaeb2000},
        FirstLineCase{"Xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB/>\n", SourceKind::GaebXml},
        FirstLineCase{"XmlMixedCase", "<?XmL VeRsIoN='1.0'?>\r\n<GAEB/>", SourceKind::GaebXml},
        FirstLineCase{"XmlAfterByteOrderMark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><GAEB/>", SourceKind::GaebXml},
        FirstLineCase{"XmlWithoutLineEnd", "<?xml version=\"1.0\"?><GAEB><Award/></GAEB>", SourceKind::GaebXml},
        FirstLineCase{"XmlUtf16LittleEndian",
                      bytes("\xFF\xFE<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0"
                            "1\0\"\0?\0>\0\r\0\n\0"),
                      SourceKind::GaebXml},
        FirstLineCase{"XmlUtf16BigEndian",
                      bytes("\xFE\xFF\0<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0"
                            "1\0\"\0?\0>\0\r\0\n"),
                      SourceKind::GaebXml},
        // Both markers: the XML test comes second and wins.
        FirstLineCase{"BothMarkersXmlWins", "#begin[GAEB] <?xml version=\"1.0\"?>\n", SourceKind::GaebXml},
        FirstLineCase{"BothMarkersOtherOrder", "<?xml version=\"1.0\"?>#begin[GAEB]\n", SourceKind::GaebXml}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the root element of an XML file -------------------------------------------------

struct RootCase {
    const char* name;
    std::string content;
    SourceKind kind;
};

class XmlRoot : public SourceCheckTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(XmlRoot, OnlyAGaebRootIsABill)
{
    // The ".x83" name does not make the kind: the decision rests on the root element.
    auto c = check(GetParam().content, "bill.x83");
    EXPECT_EQ(c->result.kind, GetParam().kind);
    // Only a GAEB root, with or without a namespace prefix, makes the result readable.
    EXPECT_EQ(c->result.readable(), GetParam().kind != SourceKind::Unknown);
    // Another XML document is refused like any file of no known kind: in silence.
    EXPECT_TRUE(c->ui.messages.empty()) << c->ui.messages.front().text;
}

// The "Other" cases hide "<GAEB>" in places that are not the root: a child element, a comment, a
// processing instruction and an entity. None of these may make the file a bill.
INSTANTIATE_TEST_SUITE_P(
    Roots, XmlRoot,
    ::testing::Values(RootCase{"Other", "<?xml version=\"1.0\"?><Other/>", SourceKind::Unknown},
                      RootCase{"OtherWithNamespace",
                               "<?xml version=\"1.0\"?>\n<x:Other xmlns:x=\"urn:x\"><GAEB/></x:Other>",
                               SourceKind::Unknown},
                      RootCase{"OtherBelowPrologue",
                               "<?xml version=\"1.0\"?>\n<!-- <GAEB> -->\n<?pi <GAEB>?>\n<!DOCTYPE Other [<!ENTITY e "
                               "\"<GAEB>\">]>\n<Other>&e;</Other>",
                               SourceKind::Unknown},
                      RootCase{"OtherInUtf16",
                               bytes("\xFF\xFE<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0"
                                     "1\0\"\0?\0>\0<\0O\0/\0>\0"),
                               SourceKind::Unknown},
                      RootCase{"Gaeb",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB "
                               "xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA86/3.3\"><Award/></GAEB>",
                               SourceKind::GaebXml},
                      RootCase{"GaebWithPrefix",
                               "<?xml version=\"1.0\"?>\n<g:GAEB xmlns:g=\"http://www.gaeb.de/GAEB_DA_XML/DA86/3.3\"/>",
                               SourceKind::GaebXml},
                      RootCase{"GaebBelowPrologue",
                               "<?xml version=\"1.0\"?>\n<!-- bill -->\n<!DOCTYPE GAEB>\n<GAEB>\n</GAEB>",
                               SourceKind::GaebXml},
                      RootCase{"GaebInUtf16BigEndian",
                               bytes("\xFE\xFF\0<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0"
                                     "1\0\"\0?\0>\0<\0G\0A\0E\0B\0>"),
                               SourceKind::GaebXml},
                      // No root to be seen: the XML reader is left to report the broken file.
                      RootCase{"NoRootYet", "<?xml version=\"1.0\"?>\n<!-- cut", SourceKind::GaebXml}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SourceCheckTest, MarkerBelowTheFirstLineIsNotRecognised)
{
    // An empty first line, or a comment line, in front of the marker is enough for the file to go
    // unrecognised: only the first line is searched.
    for (const std::string& content :
         {std::string("\n<?xml version=\"1.0\"?>\n<GAEB/>\n"), std::string("comment\r\n#begin[GAEB]\r\n")}) {
        auto c = check(content);
        EXPECT_EQ(c->result.kind, SourceKind::Unknown) << content;
        EXPECT_EQ(c->result.outcome, CheckOutcome::Unrecognised);
        // A file of no known kind passes in silence.
        EXPECT_TRUE(c->ui.messages.empty());
    }
}

TEST_F(SourceCheckTest, EmptyFileIsNotRecognisedAndSaysNothing)
{
    auto c = check("");
    EXPECT_EQ(c->result.kind, SourceKind::Unknown);
    EXPECT_EQ(c->result.outcome, CheckOutcome::Unrecognised);
    EXPECT_TRUE(c->ui.messages.empty());
}

// ---- GAEB 90: phase of record 00 ---------------------------------------------------

class AcceptedPhase : public SourceCheckTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AcceptedPhase, SetsGaeb90)
{
    // Record 00 need not be the first line. Three lines of 82 bytes each, CR LF included, give 246
    // / 82 = 3 records.
    auto c = check(crlf({record("T0", 1), record00(GetParam(), 2), record("01Bill", 3)}));
    EXPECT_EQ(c->result.kind, SourceKind::Gaeb90);
    EXPECT_EQ(c->result.outcome, CheckOutcome::Readable);
    EXPECT_EQ(c->result.phase, std::stoi(GetParam()));
    EXPECT_TRUE(c->ui.messages.empty());
    EXPECT_EQ(c->result.recordCount, 3);
    // The check window is shown only while the GAEB 90 lines are read, then closed.
    EXPECT_EQ(c->ui.checkWindow, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Phases, AcceptedPhase, ::testing::Values("81", "82", "83", "84"));

struct RejectedPhaseCase {
    const char* name;
    // phaseField is written into columns 11 and 12; shownPhase is how it must appear in the
    // message.
    std::string phaseField;
    std::string shownPhase;
};

class RejectedPhase : public SourceCheckTest, public ::testing::WithParamInterface<RejectedPhaseCase> {};

TEST_P(RejectedPhase, ShowsTheMessageAndHandsNothingOn)
{
    auto c = check(crlf({record00(GetParam().phaseField), record("01Bill", 2), record("99", 3)}));
    EXPECT_EQ(c->result.outcome, CheckOutcome::PhaseRefused);
    EXPECT_EQ(c->result.kind, SourceKind::Gaeb90);
    EXPECT_FALSE(c->result.readable());
    // No bytes are handed on, so a refused file never reaches a reader.
    EXPECT_TRUE(c->result.bytes.empty());
    ASSERT_EQ(c->ui.messages.size(), 1u);
    // The message's two lines are joined by a carriage return, and the phase is quoted exactly as
    // it stands, blanks included.
    EXPECT_EQ(c->ui.messages[0].text, "Die Austauschphase " + GetParam().shownPhase + "\rwird nicht unterstützt!");
    EXPECT_EQ(c->ui.messages[0].icon, common::Icon::Error);
    // The check window is closed again before the message.
    EXPECT_EQ(c->ui.checkWindow, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Phases, RejectedPhase,
                         ::testing::Values(RejectedPhaseCase{"Phase85", "85", "85"},
                                           RejectedPhaseCase{"Phase80", "80", "80"},
                                           RejectedPhaseCase{"Phase90", "90", "90"},
                                           // Not a number at all: refused the same way, with what stands there.
                                           RejectedPhaseCase{"Letters", "8X", "8X"},
                                           RejectedPhaseCase{"Blanks", "  ", "  "},
                                           RejectedPhaseCase{"LeadingBlank", " 8", " 8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SourceCheckTest, RecordZeroTooShortForAPhaseIsRefused)
{
    // "00   " has only five characters, so there are no columns 11 and 12. The phase text is empty
    // and the message has nothing between "Austauschphase " and the carriage return.
    auto c = check("00   \r\n01Bill\r\n");
    EXPECT_EQ(c->result.outcome, CheckOutcome::PhaseRefused);
    ASSERT_EQ(c->ui.messages.size(), 1u);
    EXPECT_EQ(c->ui.messages[0].text, "Die Austauschphase \rwird nicht unterstützt!");
}

TEST_F(SourceCheckTest, LaterRecordZeroWithBadPhaseRejectsAfterAGoodOne)
{
    // Every record 00 is checked, not just the first, so a bad phase further down still refuses
    // the whole file.
    auto c = check(crlf({record00("83", 1), record("01Bill", 2), record00("85", 3), record("99", 4)}));
    EXPECT_EQ(c->result.outcome, CheckOutcome::PhaseRefused);
    EXPECT_FALSE(c->result.readable());
    ASSERT_EQ(c->ui.messages.size(), 1u);
    EXPECT_EQ(c->ui.messages[0].text, "Die Austauschphase 85\rwird nicht unterstützt!");
}

TEST_F(SourceCheckTest, NoRecordZeroGivesNoMessage)
{
    // Without a record 00, lines of 80 columns alone do not make a GAEB 90 file, and such a file
    // passes in silence like any other unknown one.
    auto c = check(crlf({record("01Bill", 1), record("02Project", 2), record("99", 3)}));
    EXPECT_EQ(c->result.kind, SourceKind::Unknown);
    EXPECT_EQ(c->result.outcome, CheckOutcome::Unrecognised);
    EXPECT_TRUE(c->ui.messages.empty());
}

// ---- GAEB 90: the lines the check and the reader see ------------------------------------

// Every line a record source hands out, as it stands.
std::vector<std::string> linesOf(std::string_view bytes)
{
    // The source reads from the caller's bytes. Each line is copied into the vector before the
    // next call, so the result does not depend on the view.
    converter::gaeb90::RecordSource source(bytes);
    std::vector<std::string> lines;
    std::string_view line;
    while (source.nextLine(line)) lines.emplace_back(line);
    return lines;
}

TEST(Gaeb90Lines, EndsAndWidthsAsOldSystemsWriteThem)
{
    const std::string r00 = record00("83"), r01 = record("01Bill name", 2);
    // CP850 umlauts count as one column each: the cut is by bytes of the OEM line.
    const std::string oem = record("01Kindertagesst\x84tte M\x81hlbach", 2) + "\x84\x84\x84";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"LfCrLfAndNoEnd", r00 + "\n" + r01 + "EXTRA BEYOND COLUMN 80\r\n02Project\r\n\r\n99",
         {r00, r01, "02Project", "", "99"}},
        {"CrAlone", r00 + "\r" + r01 + "\r\r" + "99\r", {r00, r01, "", "99"}},
        {"LfThenCrAreTwoEnds", "00\n\r01\n", {"00", "", "01"}},
        {"OemBytesKept", oem + "\r\n", {oem.substr(0, 80)}},
        {"CtrlZWhereALineBegins", r00 + "\r\n" + r01 + "\r\n\x1a" + "99\r\n", {r00, r01}},
        {"CtrlZInsideALine", "00ab\x1a" "cd\r\n", {"00ab\x1a" "cd"}},
        {"Empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.name;
}

TEST_F(SourceCheckTest, RecordCountIsTheCutLinesInFullRecords)
{
    // Two full records, a long one cut to 80, a short one and an empty one: 3 * 82 + 11 + 2.
    const std::string content = record00("83", 1) + "\n" + record("01Bill", 2) + "BEYOND\r\n" +
                                record("02Project", 3) + "\r\n02Project\r\n\r\n";
    auto c = check(content);
    ASSERT_EQ(c->result.outcome, CheckOutcome::Readable);
    // The cut lines are 80, 80, 80, 9 and 0 bytes long, each with 2 added for its end, giving 259.
    // Integer division by 82 gives 3, and the cut-off text and the short lines do not make a
    // fourth record.
    EXPECT_EQ(c->result.recordCount, (3 * 82 + 11 + 2) / 82);
    EXPECT_EQ(c->result.recordCount, 3);
}

TEST_F(SourceCheckTest, CtrlZWhereALineBeginsEndsTheSourceBeforeARefusedPhase)
{
    // The Ctrl-Z at the start of the third line ends the source, so the record 00 with phase 85 is
    // never read. Only the two lines before it are counted.
    auto c = check(crlf({record00("83"), record("01Bill", 2)}) + "\x1a" + record00("85", 3) + "\r\n");
    EXPECT_EQ(c->result.kind, SourceKind::Gaeb90);
    EXPECT_EQ(c->result.outcome, CheckOutcome::Readable);
    EXPECT_EQ(c->result.recordCount, 2);
}

TEST_F(SourceCheckTest, LargeSourceIsHandedOnWhole)
{
    std::string content;
    content += record00("83") + "\r\n";
    // Adds 4999 more records, numbered 2 to 5000, each of 82 bytes with its end, so the count is
    // 5000 × 82 / 82 = 5000.
    for (int i = 2; i <= 5000; ++i) content += record("26   line " + std::to_string(i), i) + "\r\n";
    auto c = check(content);
    ASSERT_EQ(c->result.outcome, CheckOutcome::Readable);
    // The bytes handed on must equal the file exactly, with nothing cut from a large source.
    EXPECT_EQ(c->result.bytes, content);
    EXPECT_EQ(c->result.recordCount, 5000);
}

// ---- failures ------------------------------------------------------------------------

TEST_F(SourceCheckTest, MissingSourceIsReportedAsNotOpenable)
{
    CountingUi ui;
    const std::string path = (dir / "nowhere.d83").string();
    SourceCheckResult r = SourceCheck(ui).run(path);
    EXPECT_EQ(r.kind, SourceKind::Unknown);
    EXPECT_EQ(r.outcome, CheckOutcome::Unreadable);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message quotes the path exactly as it was given.
    EXPECT_EQ(ui.messages[0].text, path + " kann nicht geöffnet werden!");
    EXPECT_EQ(ui.messages[0].icon, common::Icon::Error);
}

TEST_F(SourceCheckTest, FolderAsSourceIsReportedAsNotOpenable)
{
    CountingUi ui;
    // A folder cannot be opened as a source and gets the same message as a missing file.
    SourceCheckResult r = SourceCheck(ui).run(dir.string());
    EXPECT_EQ(r.outcome, CheckOutcome::Unreadable);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, dir.string() + " kann nicht geöffnet werden!");
}

}  // namespace

// ---- what the reader is handed -------------------------------------------------------

namespace {

struct HandOverCase {
    const char* name;
    std::string content;
    SourceKind kind;
};

// gtest uses this to print a failing parameter by its name, instead of dumping the several
// megabytes of content.
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOver : public SourceCheckTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, GaebTwoThousandAndXmlGetTheWholeFileOnce)
{
    const HandOverCase& c = GetParam();
    auto checked = check(c.content);
    ASSERT_EQ(checked->result.kind, c.kind);
    // The path is passed in separately, and the test checks that the reader's source keeps it
    // exactly as given.
    converter::ReaderSource source = checked->result.takeReaderSource((dir / "bill.dat").string());
    EXPECT_EQ(source.kind, c.kind);
    EXPECT_EQ(source.path, (dir / "bill.dat").string());
    ASSERT_TRUE(source.bytes.has_value());
    EXPECT_EQ(*source.bytes, c.content) << "every byte, the first line included";
    // Only a GAEB 90 source carries a record count; for these kinds it stays 0.
    EXPECT_EQ(source.recordCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HandOver,
    ::testing::Values(
        HandOverCase{"Gaeb2000", "#begin[GAEB]\r\n#begin[Vergabe]\r\n[DP]83[end]\r\n", SourceKind::Gaeb2000},
        HandOverCase{"Xml", "<?xml version=\"1.0\"?>\n<GAEB><Award><DP>83</DP></Award></GAEB>\n", SourceKind::GaebXml},
        // Beyond the head the root search looks at, and with a zero byte.
        HandOverCase{"LargeXml",
                     "<?xml version=\"1.0\"?>\n<GAEB>" + std::string(3 << 20, 'x') + std::string(1, '\0') + "</GAEB>",
                     SourceKind::GaebXml},
        // One line of several megabytes, as some programs write a whole bill: the first
        // line is read only as far as its markers, the file whole.
        HandOverCase{"OneLineXml",
                     "<?xml version=\"1.0\"?><GAEB><Award>" + std::string(3 << 20, 'y') + "\r</Award></GAEB>",
                     SourceKind::GaebXml}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

TEST_F(SourceCheckTest, GaebNinetyGetsTheBytesItsPhaseAndItsRecordCount)
{
    // Three full lines with phase 84 must come through as phase 84 and a count of 3.
    const std::string content = crlf({record00("84"), record("01Testbill", 2), record("99", 3)});
    auto checked = check(content);
    ASSERT_EQ(checked->result.kind, SourceKind::Gaeb90);
    converter::ReaderSource source = checked->result.takeReaderSource((dir / "bill.dat").string());
    EXPECT_EQ(source.kind, SourceKind::Gaeb90);
    EXPECT_EQ(source.path, (dir / "bill.dat").string());
    ASSERT_TRUE(source.bytes.has_value());
    EXPECT_EQ(*source.bytes, content);
    EXPECT_EQ(source.phase, 84);
    EXPECT_EQ(source.recordCount, 3);
}

}  // namespace
