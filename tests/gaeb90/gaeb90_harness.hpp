// Drives the GAEB 90 reader as the frame does: the source check writes the normalised
// copy, a new single-sheet workbook waits in the host, the reader fills it. Fixtures are
// written as tables of records: each entry one line, padded to 80 columns with its
// record number, then encoded in CP850.
#pragma once

#include "common/codepage.hpp"
#include "common/host/model/dump.hpp"
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"
#include "support/reader_run.hpp"
#include "support/test_support.hpp"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gaeb90test {

using testsupport::allOptions;

/// One record line from UTF-8 text: converted to CP850, padded with blanks to 74
/// columns and given its record number in columns 75-80. A text of more than 74
/// columns is kept as it is (a line with its own record number, or an overlong one).
inline std::string recordLine(const std::string& utf8, int number)
{
    std::string bytes = common::fromUtf8(utf8, "CP850");
    if (bytes.size() > 74) return bytes;
    bytes.resize(74, ' ');
    char num[8];
    std::snprintf(num, sizeof num, "%06d", number % 1000000);
    return bytes + num;
}

/// A whole file from a table of records, each line ended by CR LF. An entry that
/// starts with "!" is taken byte for byte without padding (after the "!").
inline std::string recordFile(std::initializer_list<std::string> records)
{
    std::string out;
    int n = 0;
    for (const std::string& r : records) {
        ++n;
        if (!r.empty() && r[0] == '!')
            out += r.substr(1);
        else
            out += recordLine(r, n);
        out += "\r\n";
    }
    return out;
}

/// A run of the reader on one source, with everything a test looks at.
struct Run : testsupport::ReaderRun {
    std::optional<converter::ReaderEnd> end;
    bool refusedByCheck = false;

    std::string at(const char* sheetName, int row, int column) { return storedCell(sheetName, row, column); }
    std::vector<std::string> messages() const { return messageTexts(); }
    /// The workbook dump followed by the messages the reader showed.
    std::string dump()
    {
        std::string out = host::dumpWorkbook(book());
        out += "reader end: ";
        if (!end)
            out += "none";
        else if (*end == converter::ReaderEnd::Finish)
            out += "Finish";
        else if (*end == converter::ReaderEnd::StopAndKeep)
            out += "StopAndKeep";
        else
            out += "StopAndDiscard";
        out += "\nfaulty row " + std::to_string(layout->faultyRow()) + ", position row " +
               std::to_string(layout->positionRow()) + "\n";
        for (const auto& m : ui.messages) {
            std::string text = m.text;
            for (char& c : text)
                if (c == '\r') c = '|';
            out += "message: " + text + "\n";
        }
        return out;
    }
};

inline void prepare(Run& run, const converter::ConversionOptions& options, const common::LocaleSettings& locale)
{
    run.prepare(converter::SourceKind::Gaeb90, options, locale);
}

/// Converts a source file's bytes: the source check first (it refuses what the frame
/// refuses), then the reader on the check's copy.
inline std::unique_ptr<Run> convertSource(const std::string& bytes, const converter::ConversionOptions& options,
                                          std::initializer_list<common::Answer> answers = {},
                                          const common::LocaleSettings& locale = common::LocaleSettings::german(),
                                          const std::function<void(host::Workbook&)>& prepareBook = {})
{
    auto run = std::make_unique<Run>();
    prepare(*run, options, locale);
    if (prepareBook) prepareBook(run->book());
    for (auto a : answers) run->ui.answers.push_back(a);
    auto dir = testsupport::scratchDir();
    auto source = dir / "source.d83";
    testsupport::writeFile(source, bytes);
    converter::SourceCheck check(run->ui);
    converter::SourceCheckResult checked = check.run(source.string());
    if (!checked.readable() || checked.kind != converter::SourceKind::Gaeb90) {
        run->refusedByCheck = true;
        return run;
    }
    converter::ReaderSource reader = checked.takeReaderSource(source.string());
    run->end = converter::readGaeb90(*run->layout, reader);
    return run;
}

/// Hands bytes to the reader as they stand, without the source check (for sources the
/// check would refuse, such as one without record 00), with phase 83 as if accepted.
inline std::unique_ptr<Run> convertUnchecked(const std::string& bytes, const converter::ConversionOptions& options,
                                        std::initializer_list<common::Answer> answers = {})
{
    auto run = std::make_unique<Run>();
    prepare(*run, options, common::LocaleSettings::german());
    for (auto a : answers) run->ui.answers.push_back(a);
    converter::ReaderSource reader = testsupport::gaeb90Source(bytes, 83);
    run->end = converter::readGaeb90(*run->layout, reader);
    return run;
}

}  // namespace gaeb90test
