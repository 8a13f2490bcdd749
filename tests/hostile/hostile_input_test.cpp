// lumvaro and bietvaro run as a user or an attacker would, on files built to hurt them: ZIP
// bombs, entities that multiply or reach for a file of the machine, XInclude, nesting far
// beyond any real file, absurd cell addresses, a full disk. Each run must end with the
// documented status and a German message, leave no file behind, leak nothing, stay within
// a gigabyte of memory and end on its own.
#include "hostile_support.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostile::Finished;
using hostile::Part;

const fs::path kLumvaro = fs::path(LUMVARO_BINARY_DIR) / "converter" / "lumvaro";
const fs::path kBietvaro = fs::path(LUMVARO_BINARY_DIR) / "wizard" / "bietvaro";

/// What lies in a file beside the input and must never come out of a run.
constexpr const char* kSecret = "GEHEIM-Kalkulation-7f3a91";
constexpr long kMemoryBoundKilobytes = 1024 * 1024;
constexpr int kNesting = 100000;

/// Texts of the libraries underneath; the user is spoken to in German only.
const char* const kEnglish[] = {"error",   "failed",    "Permission denied", "No space left", "Start-end tags mismatch",
                                "[ERROR]", "exception", "terminate called",  "std::",         "Aborted",
                                "what():", "parser"};

/// A small tender. An attack goes into the label of the category, a text the converter
/// writes into the workbook and the bid repeats.
constexpr const char* kTender = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.3">
  <PrjInfo><NamePrj>Carport</NamePrj></PrjInfo>
  <Award>
    <DP>83</DP>
    <BoQ ID="B1">
      <BoQInfo><Name>LV</Name><LblBoQ>Carport</LblBoQ><BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn><BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn></BoQInfo>
      <BoQBody><BoQCtgy ID="C1" RNoPart="1"><LblTx><p><span>Pflaster</span></p></LblTx><BoQBody><Itemlist>
        <Item ID="I1" RNoPart="10"><Qty>12.000</Qty><QU>m2</QU><Description><CompleteText><OutlineText><OutlTxt><TextOutlTxt><p><span>Betonpflaster</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item>
        <Item ID="I2" RNoPart="20"><Qty>3.000</Qty><QU>St</QU><Description><CompleteText><OutlineText><OutlTxt><TextOutlTxt><p><span>Bordstein</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item>
      </Itemlist></BoQBody></BoQCtgy></BoQBody>
    </BoQ>
  </Award>
</GAEB>
)";

/// A spreadsheet in the open format, written by hand: one sheet with a heading and a row;
/// an attack goes into the heading.
constexpr const char* kOdsContent = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:spreadsheet><table:table table:name="Positionsteil"><table:table-row><table:table-cell office:value-type="string"><text:p>OZ</text:p></table:table-cell></table:table-row><table:table-row><table:table-cell office:value-type="string"><text:p>01.0010</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>
)";

constexpr const char* kOdsManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>
)";

/// `text` with `inside` placed right after the first tag that begins with `tag`, and
/// `prologue` after the XML declaration.
std::string injected(const std::string& xml, const std::string& tag, const std::string& prologue,
                     const std::string& inside)
{
    std::string text = xml;
    const std::size_t tagAt = text.find(tag);
    const std::size_t tagEnd = tagAt == std::string::npos ? std::string::npos : text.find('>', tagAt);
    if (tagEnd != std::string::npos) text.insert(tagEnd + 1, inside);
    const std::size_t declarationEnd = text.rfind("<?xml", 0) == 0 ? text.find("?>") + 2 : 0;
    text.insert(declarationEnd, prologue);
    return text;
}

/// Ten entities of ten references each: a thousand million laughs from a few hundred bytes.
std::string laughs(const std::string& root)
{
    std::string dtd = "<!DOCTYPE " + root + " [<!ENTITY l0 \"ha\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) dtd += "&l" + std::to_string(level - 1) + ";";
        dtd += "\">";
    }
    return dtd + "]>";
}

std::string nested(const std::string& element, const std::string& innermost)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(kNesting) * (2 * element.size() + 5) + innermost.size());
    for (int i = 0; i < kNesting; ++i) text += "<" + element + ">";
    text += innermost;
    for (int i = 0; i < kNesting; ++i) text += "</" + element + ">";
    return text;
}

enum class Attack {
    None,
    Bomb,
    BombClaimingLittle,
    Laughs,
    ExternalEntity,
    ExternalParameterEntity,
    XInclude,
    Nesting
};

/// Which program reads the hostile file, and as what.
enum class Feed {
    XlsxSheet,        ///< bietvaro, the positions sheet of the .xlsx
    XlsxStrings,      ///< bietvaro, the shared strings of the .xlsx
    XlsxStyles,       ///< bietvaro, the styles of the .xlsx, a part read whole
    Ods,              ///< bietvaro, content.xml of an .ods
    ConvertedTender,  ///< lumvaro, the .x83
    TenderOfTheBid,   ///< bietvaro writing an .x84 into the .x83 of --tender-file
};

/// The folder of one run: the input in in/, the output folder out/ and the temp folder
/// tmp/ both watched, the secret beside them.
struct RunFolder {
    fs::path root = testsupport::scratchDir();
    fs::path in = root / "in";
    fs::path out = root / "out";
    fs::path tmp = root / "tmp";
    fs::path secret = root / "geheim.txt";

    RunFolder()
    {
        for (const fs::path& folder : {in, out, tmp}) fs::create_directories(folder);
        testsupport::writeFile(secret, kSecret);
    }
};

const std::vector<std::string>& bidOptions()
{
    static const std::vector<std::string> options = {
        "--tender",        "Carport",       "--client",          "Stadt", "--bidder",      "Bau GmbH",
        "--bidder-street", "Hauptstraße 1", "--bidder-postcode", "12345", "--bidder-city", "Musterstadt"};
    return options;
}

std::vector<std::string> bidArguments(const fs::path& workbook, const fs::path& output)
{
    std::vector<std::string> arguments = {"--batch", workbook.string(), "-o", output.string()};
    arguments.insert(arguments.end(), bidOptions().begin(), bidOptions().end());
    return arguments;
}

/// Whether `text` holds `phrase`, letter case ignored, not as the end of a longer word: the
/// programs name the kind of a failure as "EFileError : ...", a name, not English prose.
bool holdsWord(const std::string& text, const std::string& phrase)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string haystack = lower(text);
    const std::string needle = lower(phrase);
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        if (at == 0 || !std::isalpha(static_cast<unsigned char>(haystack[at - 1]))) return true;
    return false;
}

/// The checks every run must pass, whatever it was given.
void expectSafeEnd(const Finished& run, const RunFolder& folder, const std::vector<std::string>& allowedOutputs)
{
    EXPECT_FALSE(run.timedOut) << "the run hung and was killed";
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
    EXPECT_LT(run.peakKilobytes, kMemoryBoundKilobytes) << "peak memory in kB";
    // The library's own words may follow a German sentence as "Technische Angabe: ..." for
    // whoever helps the user; anywhere else they are a message left untranslated.
    std::string said;
    std::istringstream lines(run.out + run.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Technische Angabe:", 0) != 0) said += line + "\n";
    for (const char* english : kEnglish)
        EXPECT_FALSE(holdsWord(said, english)) << "English text \"" << english << "\" in:\n" << said;
    EXPECT_EQ((run.out + run.err).find(kSecret), std::string::npos) << run.out << run.err;
    for (const std::string& name : hostile::filesBelow(folder.out)) {
        EXPECT_NE(std::find(allowedOutputs.begin(), allowedOutputs.end(), name), allowedOutputs.end())
            << "left in the output folder: " << name;
        const fs::path path = folder.out / name;
        std::vector<Part> parts = hostile::readZip(path);
        if (parts.empty()) parts.push_back({name, testsupport::readFile(path), {}, 0, false});
        for (const Part& part : parts)
            EXPECT_EQ(part.bytes.find(kSecret), std::string::npos) << "the secret is in " << name << ":" << part.name;
    }
    EXPECT_TRUE(hostile::filesBelow(folder.tmp).empty())
        << "left in the temp folder: " << hostile::filesBelow(folder.tmp).front();
}

Part* partNamed(std::vector<Part>& parts, const std::string& name)
{
    for (Part& part : parts)
        if (part.name == name) return &part;
    return nullptr;
}

/// The converter's workbook as a spreadsheet program saves it: its texts in the shared
/// strings, which the converter itself never writes.
std::vector<Part> withSharedStrings(std::vector<Part> parts)
{
    Part* sheet = partNamed(parts, "xl/worksheets/sheet1.xml");
    Part* relations = partNamed(parts, "xl/_rels/workbook.xml.rels");
    Part* types = partNamed(parts, "[Content_Types].xml");
    if (!sheet || !relations || !types) return {};
    const std::string inline_ = "t=\"inlineStr\"><is><t";
    const std::string inlineEnd = "</t></is>";
    std::string strings;
    int count = 0;
    for (std::size_t at = sheet->bytes.find(inline_); at != std::string::npos; at = sheet->bytes.find(inline_, at)) {
        const std::size_t textStart = sheet->bytes.find('>', at + inline_.size()) + 1;
        const std::size_t textEnd = sheet->bytes.find(inlineEnd, textStart);
        strings += "<si><t xml:space=\"preserve\">" + sheet->bytes.substr(textStart, textEnd - textStart) + "</t></si>";
        sheet->bytes.replace(at, textEnd + inlineEnd.size() - at, "t=\"s\"><v>" + std::to_string(count++) + "</v>");
    }
    parts.push_back({"xl/sharedStrings.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                         std::to_string(count) + "\" uniqueCount=\"" + std::to_string(count) + "\">" + strings +
                         "</sst>",
                     {},
                     0,
                     false});
    relations->bytes.insert(relations->bytes.rfind("</Relationships>"),
                            "<Relationship Id=\"rIdStrings\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                            "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
    types->bytes.insert(types->bytes.rfind("</Types>"),
                        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    return parts;
}

class HostileInput : public testing::Test {
protected:
    /// The converter's workbook of the clean tender, as parts, and where it lies.
    static inline std::vector<Part> workbookParts;
    static inline fs::path cleanTender;
    static inline fs::path cleanWorkbook;

    static void SetUpTestSuite()
    {
        if (!fs::exists(kLumvaro) || !fs::exists(kBietvaro)) return;
        const fs::path base = testsupport::scratchDir();
        cleanTender = base / "carport.x83";
        cleanWorkbook = base / "carport.xlsx";
        testsupport::writeFile(cleanTender, kTender);
        Finished converted =
            hostile::runProgram(kLumvaro, {"--batch", cleanTender.string(), "-o", cleanWorkbook.string()}, base, base);
        workbookParts = withSharedStrings(hostile::readZip(cleanWorkbook));
        if (workbookParts.empty()) ADD_FAILURE() << "the clean tender was not converted:\n" << converted.err;
    }

    void SetUp() override
    {
        if (!fs::exists(kLumvaro) || !fs::exists(kBietvaro)) GTEST_SKIP() << "the programs are not built";
        ASSERT_FALSE(workbookParts.empty());
    }

    static void writeWorkbookWith(const fs::path& path, const Part& replacement)
    {
        std::vector<Part> parts = workbookParts;
        for (Part& part : parts)
            if (part.name == replacement.name) part = replacement;
        hostile::writeZip(path, parts);
    }
};

struct AttackCase {
    const char* name;
    Feed feed;
    Attack attack;
    int status;
    const char* saidHolds;  ///< a German word of the expected message
};

/// The prologue and the text an attack puts into a file; `root` names its root element,
/// `nest` the element nested (one the reader knows, so that its walk goes down).
struct Payload {
    std::string prologue;
    std::string text;
    std::string repeated;  ///< a bomb's body
};

Payload payloadOf(Attack attack, const RunFolder& folder, const std::string& root, const std::string& nest)
{
    const std::string secretUrl = "file://" + folder.secret.string();
    switch (attack) {
    case Attack::None: return {};
    case Attack::Bomb:
    case Attack::BombClaimingLittle:
        // Elements of long names: the reader skips them as fast as it can inflate, so the
        // limit is reached in seconds, and no text grows beyond the XML parser's own bounds.
        return {"", "", "<" + std::string(4000, 'x') + "/>"};
    case Attack::Laughs: return {laughs(root), "&l9;", ""};
    case Attack::ExternalEntity:
        return {"<!DOCTYPE " + root + " [<!ENTITY xxe SYSTEM \"" + secretUrl + "\">]>", "&xxe;", ""};
    case Attack::ExternalParameterEntity:
        // Loaded as a DTD, the secret would show in the parser's complaint about it.
        return {"<!DOCTYPE " + root + " [<!ENTITY % p SYSTEM \"" + secretUrl + "\"> %p;]>", "", ""};
    case Attack::XInclude:
        return {"",
                "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + secretUrl + "\" parse=\"text\"/>",
                ""};
    case Attack::Nesting: return {"", nested(nest, "tief"), ""};
    }
    return {};
}

/// Three gibibytes: far beyond what either reader takes of one part.
constexpr std::size_t kBombSize = std::size_t{3} << 30;

// Entities and XIncludes are never loaded nor expanded: where a reader takes the file
// without them, the run goes on as with a clean file (the wizard's notes on the unpriced
// positions give status 1; the hand-written .ods has no position, status 4), and the
// secret must appear nowhere.
const AttackCase kAttacks[] = {
    // Controls: the clean files of each feed, so that a refusal below is the attack's.
    {"CleanXlsx", Feed::XlsxStrings, Attack::None, 1, "Angebotsdatei geschrieben"},
    {"CleanOds", Feed::Ods, Attack::None, 4, "keine Ordnungszahl"},
    {"CleanTenderConverted", Feed::ConvertedTender, Attack::None, 0, "Arbeitsmappe ist gespeichert"},
    {"CleanTenderOfTheBid", Feed::TenderOfTheBid, Attack::None, 1, "Angebotsdatei geschrieben"},

    {"XlsxSheetBomb", Feed::XlsxSheet, Attack::Bomb, 2, "kann nicht gelesen werden"},
    {"XlsxSheetBombClaimingLittle", Feed::XlsxSheet, Attack::BombClaimingLittle, 2, "kann nicht gelesen werden"},
    {"XlsxStringsBomb", Feed::XlsxStrings, Attack::Bomb, 2, "kann nicht gelesen werden"},
    {"XlsxStylesBomb", Feed::XlsxStyles, Attack::Bomb, 2, "kann nicht gelesen werden"},
    {"OdsBomb", Feed::Ods, Attack::Bomb, 2, "kann nicht gelesen werden"},
    {"OdsBombClaimingLittle", Feed::Ods, Attack::BombClaimingLittle, 2, "kann nicht gelesen werden"},

    {"XlsxSheetLaughs", Feed::XlsxSheet, Attack::Laughs, 2, "kann nicht gelesen werden"},
    {"XlsxStringsLaughs", Feed::XlsxStrings, Attack::Laughs, 2, "kann nicht gelesen werden"},
    {"OdsLaughs", Feed::Ods, Attack::Laughs, 4, "keine Ordnungszahl"},
    {"ConvertedTenderLaughs", Feed::ConvertedTender, Attack::Laughs, 0, "Arbeitsmappe ist gespeichert"},
    {"TenderOfTheBidLaughs", Feed::TenderOfTheBid, Attack::Laughs, 1, "Angebotsdatei geschrieben"},

    {"XlsxStringsExternalEntity", Feed::XlsxStrings, Attack::ExternalEntity, 1, "Angebotsdatei geschrieben"},
    {"XlsxStringsExternalParameterEntity", Feed::XlsxStrings, Attack::ExternalParameterEntity, 1,
     "Angebotsdatei geschrieben"},
    {"OdsExternalEntity", Feed::Ods, Attack::ExternalEntity, 4, "keine Ordnungszahl"},
    {"ConvertedTenderExternalEntity", Feed::ConvertedTender, Attack::ExternalEntity, 0, "Arbeitsmappe ist gespeichert"},
    {"ConvertedTenderExternalParameterEntity", Feed::ConvertedTender, Attack::ExternalParameterEntity, 0,
     "Arbeitsmappe ist gespeichert"},
    {"TenderOfTheBidExternalEntity", Feed::TenderOfTheBid, Attack::ExternalEntity, 1, "Angebotsdatei geschrieben"},

    {"XlsxStringsXInclude", Feed::XlsxStrings, Attack::XInclude, 1, "Angebotsdatei geschrieben"},
    {"OdsXInclude", Feed::Ods, Attack::XInclude, 4, "keine Ordnungszahl"},
    // The converter reports the element it does not know in a text, and goes on.
    {"ConvertedTenderXInclude", Feed::ConvertedTender, Attack::XInclude, 1, "Arbeitsmappe ist gespeichert"},
    {"TenderOfTheBidXInclude", Feed::TenderOfTheBid, Attack::XInclude, 1, "Angebotsdatei geschrieben"},

    {"XlsxSheetNesting", Feed::XlsxSheet, Attack::Nesting, 2, "kann nicht gelesen werden"},
    {"XlsxStringsNesting", Feed::XlsxStrings, Attack::Nesting, 2, "kann nicht gelesen werden"},
    {"OdsNesting", Feed::Ods, Attack::Nesting, 2, "zu tief verschachtelt"},
    {"ConvertedTenderNesting", Feed::ConvertedTender, Attack::Nesting, 2, "zu tief verschachtelt"},
    {"TenderOfTheBidNesting", Feed::TenderOfTheBid, Attack::Nesting, 2, "zu tief verschachtelt"},
};

class Attacks : public HostileInput, public testing::WithParamInterface<AttackCase> {};

TEST_P(Attacks, EndInGermanWithTheStatusAndLeaveNothing)
{
    const AttackCase& c = GetParam();
    RunFolder folder;
    const bool bomb = c.attack == Attack::Bomb || c.attack == Attack::BombClaimingLittle;
    auto part = [&](const std::string& name, const std::string& xml, const std::string& tag, const std::string& root,
                    const std::string& nest) {
        const Payload payload = payloadOf(c.attack, folder, root, nest);
        std::string text = injected(xml, tag, payload.prologue, payload.text);
        Part result{name, text, {}, 0, false};
        if (bomb) {
            // The file ends inside the element the bomb fills: nothing but its body follows.
            const std::size_t tagEnd = text.find('>', text.find(tag));
            result.bytes = text.substr(0, tagEnd + 1);
            result.repeated = payload.repeated;
            result.inflatedSize = kBombSize;
            result.claimSmall = c.attack == Attack::BombClaimingLittle;
        }
        return result;
    };
    auto workbookPart = [&](const std::string& name) -> const Part& {
        for (const Part& p : workbookParts)
            if (p.name == name) return p;
        throw std::runtime_error("the workbook has no part " + name);
    };

    std::vector<std::string> arguments;
    std::vector<std::string> allowed;
    const fs::path program = c.feed == Feed::ConvertedTender ? kLumvaro : kBietvaro;
    switch (c.feed) {
    case Feed::XlsxSheet:
    case Feed::XlsxStrings:
    case Feed::XlsxStyles: {
        const bool sheet = c.feed == Feed::XlsxSheet;
        const bool strings = c.feed == Feed::XlsxStrings;
        const std::string name = sheet     ? "xl/worksheets/sheet1.xml"
                                 : strings ? "xl/sharedStrings.xml"
                                           : "xl/styles.xml";
        // A bomb in the shared strings fills the list itself, where the reader goes on.
        const std::string tag = sheet ? "<sheetData" : !strings ? "<styleSheet" : bomb ? "<sst" : "<si><t";
        writeWorkbookWith(folder.in / "carport.xlsx", part(name, workbookPart(name).bytes, tag,
                                                           sheet     ? "worksheet"
                                                           : strings ? "sst"
                                                                     : "styleSheet",
                                                           "x"));
        fs::copy_file(cleanTender, folder.in / "carport.x83");
        arguments = bidArguments(folder.in / "carport.xlsx", folder.out / "angebot.d84");
        allowed = {"angebot.d84"};
        break;
    }
    case Feed::Ods: {
        std::vector<Part> parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", {}, 0, false},
                                   {"META-INF/manifest.xml", kOdsManifest, {}, 0, false}};
        Part content = part("content.xml", kOdsContent, "<text:p", "office:document-content", "text:span");
        parts.push_back(content);
        hostile::writeZip(folder.in / "carport.ods", parts);
        arguments = bidArguments(folder.in / "carport.ods", folder.out / "angebot.d84");
        allowed = {"angebot.d84"};
        break;
    }
    case Feed::ConvertedTender:
    case Feed::TenderOfTheBid: {
        const Part tender = part("carport.x83", kTender, "<span>Pflaster", "GAEB", "span");
        testsupport::writeFile(folder.in / "carport.x83", tender.bytes);
        if (c.feed == Feed::ConvertedTender) {
            arguments = {"--batch", (folder.in / "carport.x83").string(), "-o", (folder.out / "carport.xlsx").string()};
            allowed = {"carport.xlsx"};
        } else {
            fs::copy_file(cleanWorkbook, folder.root / "carport.xlsx");
            arguments = bidArguments(folder.root / "carport.xlsx", folder.out / "angebot.x84");
            arguments.insert(arguments.end(), {"--tender-file", (folder.in / "carport.x83").string()});
            allowed = {"angebot.x84"};
        }
        break;
    }
    }

    const Finished run = hostile::runProgram(program, arguments, folder.root, folder.tmp);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.saidHolds), std::string::npos) << run.out << run.err;
    if (c.status > 1) allowed.clear();
    expectSafeEnd(run, folder, allowed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Attacks, testing::ValuesIn(kAttacks),
                         [](const testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.name); });

struct AddressCase {
    const char* name;
    std::string row;  ///< the one row of the positions sheet
};

const AddressCase kAddresses[] = {
    {"RowBeyondTheSheet", R"(<row r="1"><c r="A99999999" t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"RowNumberBeyondTheSheet", R"(<row r="99999999"><c t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"ColumnBeyondXfd", R"(<row r="1"><c r="XFE1" t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"ColumnOfManyLetters", R"(<row r="1"><c r="ZZZZZZZZZZZZZZZZ1" t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"NegativeRow", R"(<row r="1"><c r="A-1" t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"NegativeRowNumber", R"(<row r="-5"><c t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"RowZero", R"(<row r="1"><c r="A0" t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"HugeDigits", R"(<row r="1"><c r="A123456789012345678901234567890" t="inlineStr"><is><t>x</t></is></c></row>)"},
    {"HugeRowDigits", R"(<row r="123456789012345678901234567890"><c t="inlineStr"><is><t>x</t></is></c></row>)"},
};

class Addresses : public HostileInput, public testing::WithParamInterface<AddressCase> {};

TEST_P(Addresses, AreRefusedInGerman)
{
    const AddressCase& c = GetParam();
    RunFolder folder;
    const std::string name = "xl/worksheets/sheet1.xml";
    std::string sheet;
    for (const Part& part : workbookParts)
        if (part.name == name) sheet = part.bytes;
    const std::size_t from = sheet.find('>', sheet.find("<sheetData")) + 1;
    const std::size_t to = sheet.find("</sheetData>");
    ASSERT_NE(to, std::string::npos);
    sheet.replace(from, to - from, c.row);
    writeWorkbookWith(folder.in / "carport.xlsx", Part{name, sheet, {}, 0, false});
    const Finished run = hostile::runProgram(
        kBietvaro, bidArguments(folder.in / "carport.xlsx", folder.out / "angebot.d84"), folder.root, folder.tmp);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("kann nicht gelesen werden"), std::string::npos) << run.err;
    expectSafeEnd(run, folder, {});
}

INSTANTIATE_TEST_SUITE_P(Cases, Addresses, testing::ValuesIn(kAddresses),
                         [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

/// Runs `program` with the output folder on a file system of a megabyte that is full, in a
/// mount namespace of its own, so that no privilege is needed; the names left in the folder
/// come back in `left`.
Finished runOnAFullDisk(const RunFolder& folder, const fs::path& program, const std::vector<std::string>& arguments,
                        std::vector<std::string>& left)
{
    const fs::path listing = folder.root / "left.txt";
    std::vector<std::string> words = {
        "-rm",
        "sh",
        "-c",
        "out=$1; list=$2; shift 2; mount -t tmpfs -o size=1m none \"$out\" || exit 97; "
        "dd if=/dev/zero of=\"$out/.fuellung\" bs=4096 >/dev/null 2>&1; \"$@\"; status=$?; "
        "ls -A \"$out\" >\"$list\"; exit $status",
        "sh",
        folder.out.string(),
        listing.string(),
        program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    Finished run = hostile::runProgram("/usr/bin/unshare", words, folder.root, folder.tmp);
    std::istringstream names(testsupport::readFile(listing));
    for (std::string line; std::getline(names, line);)
        if (line != ".fuellung") left.push_back(line);
    return run;
}

struct DiskCase {
    const char* name;
    bool converter;
    const char* saidHolds;
};

const DiskCase kDisks[] = {
    {"Converter", true, "gespeichert"},
    {"Wizard", false, "Angebotsdatei"},
};

class FullDisk : public HostileInput, public testing::WithParamInterface<DiskCase> {};

TEST_P(FullDisk, StopsInGermanAndLeavesNothing)
{
    {
        // Whether a mount namespace may be had here without asking anyone.
        RunFolder probe;
        std::vector<std::string> left;
        const Finished tried = runOnAFullDisk(probe, "/bin/true", {}, left);
        if (!tried.exited || tried.status != 0)
            GTEST_SKIP() << "no private tmpfs can be mounted here (unshare -rm): " << tried.err;
    }
    const DiskCase& c = GetParam();
    RunFolder folder;
    std::vector<std::string> arguments;
    if (c.converter) {
        fs::copy_file(cleanTender, folder.in / "carport.x83");
        arguments = {"--batch", (folder.in / "carport.x83").string(), "-o", (folder.out / "carport.xlsx").string()};
    } else {
        fs::copy_file(cleanWorkbook, folder.in / "carport.xlsx");
        fs::copy_file(cleanTender, folder.in / "carport.x83");
        arguments = bidArguments(folder.in / "carport.xlsx", folder.out / "angebot.d84");
    }
    std::vector<std::string> left;
    const Finished run = runOnAFullDisk(folder, c.converter ? kLumvaro : kBietvaro, arguments, left);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.saidHolds), std::string::npos) << run.err;
    EXPECT_TRUE(left.empty()) << "left on the full disk: " << left.front();
    expectSafeEnd(run, folder, {});
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, testing::ValuesIn(kDisks),
                         [](const testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

}  // namespace
