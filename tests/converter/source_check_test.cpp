// The source check: recognition by content, the GAEB 90 copy and its record count,
// the phase check of record 00 and every way the check can fail.
#include "converter/source_check.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using converter::SourceCheck;
using converter::SourceCheckResult;
using converter::SourceKind;
namespace fs = std::filesystem;

// A GAEB 90 line of 80 characters: record type, body, record number.
std::string record(const std::string& typeAndBody, int number)
{
    std::string line = typeAndBody;
    line.resize(74, ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", number);
    return line + digits;
}

// Record 00 with the given phase text in columns 11 and 12.
std::string record00(const std::string& phase, int number = 1)
{
    std::string body = "00        " + phase + "L";
    body.resize(62, ' ');
    return record(body + "1122PPPPI90 ", number);
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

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
    fs::path temp = dir / "temp";

    void SetUp() override { fs::create_directories(temp); }

    std::unique_ptr<Checked> check(const std::string& content, const std::string& name = "bill.dat")
    {
        fs::path source = dir / name;
        testsupport::writeFile(source, content);
        auto c = std::make_unique<Checked>();
        c->result = SourceCheck(c->ui).run(source.string(), temp.string());
        return c;
    }

    std::size_t filesInTemp() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(temp), fs::directory_iterator()));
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
    auto c = check(GetParam().content, "no-telling-ending.d83");
    EXPECT_EQ(c->result.kind, GetParam().kind);
    EXPECT_FALSE(c->result.phaseRejected);
    EXPECT_TRUE(c->ui.messages.empty()) << c->ui.messages.front().text;
    // Only a GAEB 90 check writes a copy.
    EXPECT_FALSE(c->result.copy);
    EXPECT_TRUE(c->ui.checkWindow.empty());
}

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
    auto c = check(GetParam().content, "bill.x83");
    EXPECT_EQ(c->result.kind, GetParam().kind);
    EXPECT_FALSE(c->result.phaseRejected);
    // Another XML document is refused like any file of no known kind: in silence, without
    // a copy.
    EXPECT_TRUE(c->ui.messages.empty()) << c->ui.messages.front().text;
    EXPECT_FALSE(c->result.copy);
    EXPECT_EQ(filesInTemp(), 0u);
}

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
    for (const std::string& content :
         {std::string("\n<?xml version=\"1.0\"?>\n<GAEB/>\n"), std::string("comment\r\n#begin[GAEB]\r\n")}) {
        auto c = check(content);
        EXPECT_EQ(c->result.kind, SourceKind::Unknown) << content;
        EXPECT_FALSE(c->result.phaseRejected);
        // A file of no known kind passes in silence and leaves no copy behind.
        EXPECT_TRUE(c->ui.messages.empty());
        EXPECT_FALSE(c->result.copy);
        EXPECT_EQ(filesInTemp(), 0u);
    }
}

TEST_F(SourceCheckTest, EmptyFileIsNotRecognisedAndSaysNothing)
{
    auto c = check("");
    EXPECT_EQ(c->result.kind, SourceKind::Unknown);
    EXPECT_FALSE(c->result.unreadable);
    EXPECT_TRUE(c->ui.messages.empty());
    EXPECT_EQ(filesInTemp(), 0u);
}

// ---- GAEB 90: phase of record 00 ---------------------------------------------------

class AcceptedPhase : public SourceCheckTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AcceptedPhase, SetsGaeb90)
{
    auto c = check(crlf({record("T0", 1), record00(GetParam(), 2), record("01Bill", 3)}));
    EXPECT_EQ(c->result.kind, SourceKind::Gaeb90);
    EXPECT_FALSE(c->result.phaseRejected);
    EXPECT_TRUE(c->ui.messages.empty());
    ASSERT_TRUE(c->result.copy);
    EXPECT_EQ(c->result.recordCount, 3);
    EXPECT_EQ(c->ui.checkWindow, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Phases, AcceptedPhase, ::testing::Values("81", "82", "83", "84"));

struct RejectedPhaseCase {
    const char* name;
    std::string phaseField;
    std::string shownPhase;
};

class RejectedPhase : public SourceCheckTest, public ::testing::WithParamInterface<RejectedPhaseCase> {};

TEST_P(RejectedPhase, ShowsTheMessageAndRemovesTheCopy)
{
    auto c = check(crlf({record00(GetParam().phaseField), record("01Bill", 2), record("99", 3)}));
    EXPECT_TRUE(c->result.phaseRejected);
    EXPECT_EQ(c->result.kind, SourceKind::Unknown);
    EXPECT_FALSE(c->result.readable());
    ASSERT_EQ(c->ui.messages.size(), 1u);
    EXPECT_EQ(c->ui.messages[0].text, "Die Austauschphase " + GetParam().shownPhase + "\rwird nicht unterstützt!");
    EXPECT_EQ(c->ui.messages[0].icon, common::Icon::Error);
    EXPECT_FALSE(c->result.copy);
    EXPECT_EQ(filesInTemp(), 0u);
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
    auto c = check("00   \r\n01Bill\r\n");
    EXPECT_TRUE(c->result.phaseRejected);
    ASSERT_EQ(c->ui.messages.size(), 1u);
    EXPECT_EQ(c->ui.messages[0].text, "Die Austauschphase \rwird nicht unterstützt!");
}

TEST_F(SourceCheckTest, LaterRecordZeroWithBadPhaseRejectsAfterAGoodOne)
{
    auto c = check(crlf({record00("83", 1), record("01Bill", 2), record00("85", 3), record("99", 4)}));
    EXPECT_EQ(c->result.kind, SourceKind::Gaeb90);  // as set so far
    EXPECT_TRUE(c->result.phaseRejected);
    EXPECT_FALSE(c->result.readable());
    ASSERT_EQ(c->ui.messages.size(), 1u);
    EXPECT_EQ(c->ui.messages[0].text, "Die Austauschphase 85\rwird nicht unterstützt!");
    EXPECT_EQ(filesInTemp(), 0u);
}

TEST_F(SourceCheckTest, NoRecordZeroGivesNoMessageAndNoCopy)
{
    auto c = check(crlf({record("01Bill", 1), record("02Project", 2), record("99", 3)}));
    EXPECT_EQ(c->result.kind, SourceKind::Unknown);
    EXPECT_FALSE(c->result.phaseRejected);
    EXPECT_TRUE(c->ui.messages.empty());
    EXPECT_FALSE(c->result.copy);
    EXPECT_EQ(filesInTemp(), 0u);
}

// ---- GAEB 90: the copy --------------------------------------------------------------

TEST_F(SourceCheckTest, CopyCutsLinesToEightyCharactersWithCrLf)
{
    const std::string full = record00("83", 1);
    const std::string longLine = record("01Bill name", 2) + "EXTRA BEYOND COLUMN 80";
    const std::string shortLine = "02Project";
    // LF alone, CR LF and a last line without line end all come out with CR LF.
    const std::string content = full + "\n" + longLine + "\r\n" + shortLine + "\r\n\r\n" + "99";
    auto c = check(content);
    ASSERT_EQ(c->result.kind, SourceKind::Gaeb90);
    ASSERT_TRUE(c->result.copy);
    const std::string copy = testsupport::readFile(c->result.copy->path());
    EXPECT_EQ(copy, full + "\r\n" + longLine.substr(0, 80) + "\r\n" + shortLine + "\r\n" + "\r\n" + "99\r\n");
    // Short lines make the count fall short of the number of lines.
    EXPECT_EQ(c->result.recordCount, static_cast<std::int64_t>(copy.size() / 82));
    EXPECT_EQ(c->result.recordCount, 2);
}

TEST_F(SourceCheckTest, CarriageReturnAloneEndsALineToo)
{
    const std::string r00 = record00("83"), r01 = record("01Bill", 2);
    auto c = check(r00 + "\r" + r01 + "\r\r" + "99\r");
    ASSERT_TRUE(c->result.copy);
    EXPECT_EQ(testsupport::readFile(c->result.copy->path()), crlf({r00, r01, "", "99"}));
}

TEST_F(SourceCheckTest, CopyKeepsBytesOfTheOemCodePageUnchanged)
{
    // CP850 umlauts count as one column each: the cut is by bytes of the OEM line.
    std::string body = "01Kindertagesst\x84tte M\x81hlbach";
    const std::string line = record(body, 2) + "\x84\x84\x84";
    auto c = check(crlf({record00("83"), line}));
    ASSERT_TRUE(c->result.copy);
    EXPECT_EQ(testsupport::readFile(c->result.copy->path()), crlf({record00("83"), line.substr(0, 80)}));
}

TEST_F(SourceCheckTest, CtrlZWhereALineBeginsEndsTheSource)
{
    auto c = check(crlf({record00("83"), record("01Bill", 2)}) + "\x1a" + record00("85", 3) + "\r\n");
    EXPECT_EQ(c->result.kind, SourceKind::Gaeb90);
    EXPECT_FALSE(c->result.phaseRejected);
    ASSERT_TRUE(c->result.copy);
    EXPECT_EQ(testsupport::readFile(c->result.copy->path()), crlf({record00("83"), record("01Bill", 2)}));
}

TEST_F(SourceCheckTest, CopyIsPrivateUniqueAndRemovedWithTheResult)
{
    const std::string content = crlf({record00("83"), record("99", 2)});
    auto first = check(content);
    auto second = check(content);
    ASSERT_TRUE(first->result.copy);
    ASSERT_TRUE(second->result.copy);
    const fs::path a = first->result.copy->path(), b = second->result.copy->path();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.parent_path(), temp);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    first.reset();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    second.reset();
    EXPECT_EQ(filesInTemp(), 0u);
}

TEST_F(SourceCheckTest, LargeSourceIsCopiedWhole)
{
    std::string content;
    content += record00("83") + "\r\n";
    for (int i = 2; i <= 5000; ++i) content += record("26   line " + std::to_string(i), i) + "\r\n";
    auto c = check(content);
    ASSERT_TRUE(c->result.copy);
    EXPECT_EQ(testsupport::readFile(c->result.copy->path()), content);
    EXPECT_EQ(c->result.recordCount, 5000);
}

// ---- failures ------------------------------------------------------------------------

TEST_F(SourceCheckTest, MissingSourceIsReportedAsNotOpenable)
{
    CountingUi ui;
    const std::string path = (dir / "nowhere.d83").string();
    SourceCheckResult r = SourceCheck(ui).run(path, temp.string());
    EXPECT_EQ(r.kind, SourceKind::Unknown);
    EXPECT_TRUE(r.unreadable);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, path + " kann nicht geöffnet werden!");
    EXPECT_EQ(ui.messages[0].icon, common::Icon::Error);
}

TEST_F(SourceCheckTest, FolderAsSourceIsReportedAsNotOpenable)
{
    CountingUi ui;
    SourceCheckResult r = SourceCheck(ui).run(dir.string(), temp.string());
    EXPECT_TRUE(r.unreadable);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, dir.string() + " kann nicht geöffnet werden!");
}

TEST_F(SourceCheckTest, CopyThatCannotBeCreatedIsReported)
{
    const fs::path source = dir / "bill.d83";
    testsupport::writeFile(source, crlf({record00("83")}));
    CountingUi ui;
    SourceCheckResult r = SourceCheck(ui).run(source.string(), (dir / "no-such-folder").string());
    EXPECT_TRUE(r.copyFailed);
    EXPECT_FALSE(r.readable());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "d83.tmp kann nicht erstellt werden!");
}

TEST_F(SourceCheckTest, RecordCountOfAMissingCopyKeepsThePreviousValue)
{
    CountingUi ui;
    const std::string path = (dir / "gone.tmp").string();
    EXPECT_EQ(SourceCheck(ui).recordCountOf(path, 17), 17);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Die Dateigröße von " + path + " kann wegen des Schreibschutzes\nnicht ermittelt werden!");
}

TEST_F(SourceCheckTest, RecordCountOfAReadOnlyCopyClearsTheProtection)
{
    CountingUi ui;
    const fs::path path = dir / "copy.tmp";
    testsupport::writeFile(path, std::string(82 * 3 + 40, 'x'));
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(SourceCheck(ui).recordCountOf(path.string(), 0), 3);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace

// ---- what the reader is handed -------------------------------------------------------

namespace {

struct HandOverCase {
    const char* name;
    std::string content;
    SourceKind kind;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOver : public SourceCheckTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, GaebTwoThousandAndXmlGetTheWholeFileOnce)
{
    const HandOverCase& c = GetParam();
    auto checked = check(c.content);
    ASSERT_EQ(checked->result.kind, c.kind);
    converter::ReaderSource source = checked->result.takeReaderSource((dir / "bill.dat").string());
    EXPECT_EQ(source.kind, c.kind);
    EXPECT_EQ(source.path, (dir / "bill.dat").string());
    ASSERT_TRUE(source.bytes.has_value());
    EXPECT_EQ(*source.bytes, c.content) << "every byte, the first line included";
    EXPECT_FALSE(source.copy);
    EXPECT_EQ(source.recordCount, 0);
    EXPECT_EQ(filesInTemp(), 0u);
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

TEST_F(SourceCheckTest, GaebNinetyGetsTheOpenCopyAndItsRecordCount)
{
    auto checked = check(crlf({record00("83"), record("01Testbill", 2), record("99", 3)}));
    ASSERT_EQ(checked->result.kind, SourceKind::Gaeb90);
    converter::ReaderSource source = checked->result.takeReaderSource((dir / "bill.dat").string());
    EXPECT_EQ(source.path, (dir / "bill.dat").string());
    EXPECT_EQ(source.copyPath, checked->result.copy->path().string());
    EXPECT_EQ(source.recordCount, 3);
    EXPECT_FALSE(source.bytes);
    ASSERT_TRUE(source.copy);
    // Open at the copy's start: the reader reads it from there without opening anything.
    char first[3] = {};
    ASSERT_EQ(std::fread(first, 1, 2, source.copy.get()), 2u);
    EXPECT_STREQ(first, "00");
}

}  // namespace
