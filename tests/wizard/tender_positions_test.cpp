// The tender's positions come from the converter's own reading: for a sample of each
// encoding they are exactly the ordinal numbers, quantities and units of the converter's
// reviewed dumps, whatever options those dumps were written with. A file that yields no
// positions is refused with a German message naming it, and no read leaves the private
// GAEB 90 copy behind.
#include "wizard/tender_positions.hpp"

#include "common/errors.hpp"
#include "common/host/model/dump.hpp"
#include "common/text.hpp"
#include "support/gaeb90_bills.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wizard::TenderPosition;

const common::LocaleSettings kLocale = common::LocaleSettings::german();

// ------------------------------------------------------------ the converter's dumps

/// A text as the dump quotes it, from its opening quote to its closing one, unescaped.
std::string unquoted(std::string_view value)
{
    std::string text;
    for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (char escaped = value[++i]) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'x':
            text += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
            i += 2;
            break;
        default: text += escaped;
        }
    }
    return text;
}

/// A cell's number as the dump writes it, alone or as a formula's result after "->";
/// nothing for text, an empty cell or a formula without a number.
std::optional<double> dumpedNumber(std::string_view value)
{
    if (value.empty() || value.front() == '"') return std::nullopt;
    if (std::size_t arrow = value.find(" -> "); arrow != std::string_view::npos) value.remove_prefix(arrow + 4);
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc()) return std::nullopt;
    return number;
}

/// Every row of "Positionsteil" below the headings that has something in column A, as the
/// dump shows columns A, C and D.
std::vector<TenderPosition> dumpedPositions(const fs::path& dump)
{
    std::map<int, std::map<char, std::string>> rows;  // row -> column letter -> value as dumped
    std::istringstream lines(testsupport::readFile(dump));
    bool onPositions = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("sheet ")) {
            onPositions = line.find("\"Positionsteil\"") != std::string::npos;
            continue;
        }
        // A cell of columns A to D: two blanks, its address, two blanks, its value.
        if (!onPositions || line.size() < 4 || line[2] < 'A' || line[2] > 'D' || line[3] < '0' || line[3] > '9')
            continue;
        const std::size_t gap = line.find("  ", 3);
        if (gap == std::string::npos) continue;
        rows[std::atoi(line.c_str() + 3)][line[2]] = line.substr(gap + 2);
    }
    std::vector<TenderPosition> positions;
    for (auto& [row, cells] : rows) {
        if (row < 8 || !cells.contains('A')) continue;
        const std::string& unit = cells['D'];
        positions.push_back({unquoted(cells['A']), dumpedNumber(cells['C']),
                             std::string(common::trimSpaces(unit.starts_with('"') ? unquoted(unit) : unit))});
    }
    return positions;
}

std::string describe(const std::optional<double>& quantity)
{
    return quantity ? host::dumpNumber(*quantity) : std::string("(none)");
}

/// A position for a failure's message; "(end)" past the last.
std::string shown(const std::vector<TenderPosition>& positions, std::vector<TenderPosition>::const_iterator at)
{
    if (at == positions.end()) return "(end)";
    return '"' + at->oz + "\" " + describe(at->quantity) + " \"" + at->unit + '"';
}

// ------------------------------------------------------------ reading a file

/// The user's temp folder made `folder` for as long as this lives.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const fs::path& folder)
    {
        if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderOverride()
    {
        if (previous_)
            ::setenv("TMPDIR", previous_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

/// The EFileError's message of reading `path`; a failure when it reads or throws another kind.
std::string refusalOf(const fs::path& path)
{
    try {
        wizard::TenderReading reading = wizard::readTenderPositions(path.string(), kLocale, {});
        ADD_FAILURE() << path << " read with " << reading.positions.size() << " positions";
    } catch (const common::EFileError& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << path << ": " << common::describeError(e);
    }
    return {};
}

std::size_t entriesIn(const fs::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// ------------------------------------------------------------ tests

TEST(TenderPositions, AnOrdinalNumberIsDigitsWithDotsBlanksPlaceholdersAndAnIndex)
{
    for (const char* text : {"01.0010", " 1. 1.   2", "2.01.01.0020.A", "01.__.0010", "7"})
        EXPECT_TRUE(wizard::readsAsOrdinalNumber(text)) << '"' << text << '"';
    // Empty cells, blanks, the dots of a mask, words, area titles, marks and separators
    // that belong to no ordinal number.
    for (const char* text : {"", "   ", "..", "Gesamt", "LV-Bereich 1", "01.0010 (Alt)", "01,0010", "01.0010\n"})
        EXPECT_FALSE(wizard::readsAsOrdinalNumber(text)) << '"' << text << '"';
}

TEST(TenderPositions, EachEncodingGivesTheConvertersPositionsWhateverItsOptions)
{
    REQUIRE_SAMPLES();
    struct Spot {
        const char* oz;
        std::optional<double> quantity;
        const char* unit;
    };
    struct SampleCase {
        const char* sample;
        std::vector<const char*> dumps;  // the same bill converted with different options
        std::size_t positions;
        std::vector<Spot> spots;
        std::size_t notes;
    };
    const SampleCase cases[] = {
        {"gaeb90/geraeteschuppen.d83",
         {"gaeb90/geraeteschuppen.d83.options-off.txt", "gaeb90/geraeteschuppen.d83.options-on.txt"},
         9,
         {{"01.0010", 125.5, "m2"}, {"01.0020", 48.25, "m3"}, {"02.0050", 1, "psch"}},
         0},
        {"gaeb2000/Flechtingen GS AA.p83",
         {"gaeb2000/Flechtingen_GS_AA.p83.options-off.txt", "gaeb2000/Flechtingen_GS_AA.p83.options-on.txt",
          "gaeb2000/Flechtingen_GS_AA.p83.long-texts.txt"},
         585,
         {{" 1. 1.   1", 1, "St"}, {" 1. 1.   2", 1, "St"}, {" 4. 8.   5", 300, "m3"}, {" 4.15.   2", 3, "h"}},
         0},
        // Four items have their quantity still to be determined, which the reader reports;
        // one of them, 1.10.30.0010, has none in the sheet at all.
        {"xml/Musterdatei_2004-001.X83",
         {"gaebxml/Musterdatei_2004-001.X83.plain.dump", "gaebxml/Musterdatei_2004-001.X83.all.dump"},
         77,
         {{"1.10.10.0010", 1, "psch"}, {"1.10.30.0010", std::nullopt, "m"}, {"2.01.01.0020.A", 100, "Std"}},
         4},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.sample);
        const fs::path path = testsupport::sample(c.sample);
        if (path.empty()) continue;
        const wizard::TenderReading reading = wizard::readTenderPositions(path.string(), kLocale, {});
        EXPECT_EQ(reading.positions.size(), c.positions);
        EXPECT_EQ(reading.notes.size(), c.notes);

        for (const Spot& spot : c.spots) {
            auto found = std::find_if(reading.positions.begin(), reading.positions.end(),
                                      [&](const TenderPosition& p) { return p.oz == spot.oz; });
            if (found == reading.positions.end()) {
                ADD_FAILURE() << "no position \"" << spot.oz << '"';
                continue;
            }
            EXPECT_EQ(found->quantity, spot.quantity) << spot.oz << ": " << describe(found->quantity);
            EXPECT_EQ(found->unit, spot.unit) << spot.oz;
        }

        for (const char* dump : c.dumps) {
            const std::vector<TenderPosition> dumped = dumpedPositions(testsupport::goldenDir() / dump);
            auto [read, written] =
                std::mismatch(reading.positions.begin(), reading.positions.end(), dumped.begin(), dumped.end());
            if (read == reading.positions.end() && written == dumped.end()) continue;
            ADD_FAILURE() << dump << ", first difference at position " << (read - reading.positions.begin()) + 1
                          << ": read " << shown(reading.positions, read) << ", dumped " << shown(dumped, written);
        }
    }
}

TEST(TenderPositions, TheReadersReportsComeWithThePositions)
{
    REQUIRE_SAMPLES();
    const fs::path path = testsupport::sample("xml/Musterdatei_2004-001.X83");
    if (path.empty()) GTEST_SKIP() << "sample missing";
    const wizard::TenderReading reading = wizard::readTenderPositions(path.string(), kLocale, {});
    ASSERT_FALSE(reading.notes.empty());
    EXPECT_EQ(reading.notes.front(), "Position 1.10.30.0010 (Zeile 87): keine Menge angegeben");
}

TEST(TenderPositions, FaultyGaeb90RecordsArePassedOverAndNoted)
{
    // The position bill with a record of no known type before its closing record.
    std::string bill = testsupport::gaeb90BillWithAPosition();
    const std::string faulty = testsupport::gaeb90Line("7Xkein Satz dieser Art", 5);
    bill.insert(bill.size() - faulty.size(), faulty);
    const fs::path path = testsupport::scratchDir() / "fehlerhaft.d83";
    testsupport::writeFile(path, bill);

    const wizard::TenderReading reading = wizard::readTenderPositions(path.string(), kLocale, {});
    ASSERT_EQ(reading.positions.size(), 1u);
    EXPECT_EQ(reading.positions[0].oz, "01.01.0010");
    EXPECT_EQ(reading.positions[0].quantity, 125.5);
    EXPECT_EQ(reading.positions[0].unit, "m2");
    ASSERT_EQ(reading.notes.size(), 1u);
    EXPECT_NE(reading.notes[0].find("fehlerhafte Sätze"), std::string::npos) << reading.notes[0];
    EXPECT_NE(reading.notes[0].find("7Xkein Satz dieser Art"), std::string::npos) << reading.notes[0];
}

TEST(TenderPositions, AFileWithoutPositionsIsRefusedInGermanAndLeavesNoCopy)
{
    const fs::path folder = testsupport::scratchDir();
    const fs::path temp = testsupport::scratchDir();
    TempFolderOverride tempFolder(temp);
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: the file is not there
        const char* says;
    };
    const Case cases[] = {
        {"fehlt.d83", std::nullopt, "kann nicht gelesen werden"},
        {"leer.d83", "", "ist keine GAEB-Datei"},
        {"notiz.txt", "Kein Leistungsverzeichnis\r\nnur eine Notiz\r\n", "ist keine GAEB-Datei"},
        {"seite.xml", "<?xml version=\"1.0\"?>\n<html><body/></html>\n", "ist keine GAEB-Datei"},
        {"phase86.d86", testsupport::gaeb90Bill("86"), "Die Austauschphase 86"},
        {"ohne-position.d83", testsupport::gaeb90Bill(), "enthält keine Position"},
        {"ohne-phase.p83", "#begin[GAEB]\r\n#end[GAEB]\r\n", "wurde abgebrochen"},
        {"ohne-lv.x83", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB><Award><DP>83</DP></Award></GAEB>\n",
         "wurde abgebrochen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        if (c.content) testsupport::writeFile(path, *c.content);
        const std::string message = refusalOf(path);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(entriesIn(temp), 0u) << "a copy stayed in the temp folder";
    }

    // A file read in full leaves nothing behind either.
    const fs::path bill = folder / "bill.d83";
    testsupport::writeFile(bill, testsupport::gaeb90BillWithAPosition());
    EXPECT_EQ(wizard::readTenderPositions(bill.string(), kLocale, {}).positions.size(), 1u);
    EXPECT_EQ(entriesIn(temp), 0u) << "a copy stayed in the temp folder";
}

}  // namespace
