// Drives the GAEB 2000 reader as the frame does: a new single-sheet workbook waits in the
// host, the reader fills it from a file. Fixtures are small keyword files written in the
// tests as UTF-8 text and saved in the ANSI code page (CP1252).
#pragma once

#include "common/codepage.hpp"
#include "common/host/model/dump.hpp"
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/workbook_layout.hpp"
#include "support/reader_run.hpp"
#include "support/test_support.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace gaeb2000test {

using testsupport::allOptions;

/// Every option that adds something: notes, subtotals, calculation columns, rounding,
/// long texts.
inline converter::ConversionOptions richOptions()
{
    converter::ConversionOptions o = allOptions(true);
    o.onlyShortText = false;
    return o;
}

/// A run of the reader on one file, with everything a test looks at.
struct Run : testsupport::ReaderRun {
    converter::ReaderEnd end = converter::ReaderEnd::Finish;

    std::string cell(const char* sheetName, int row, int column) { return storedCell(sheetName, row, column); }
    std::string messages() const
    {
        std::string all;
        for (const auto& m : ui.messages) all += m.text + "\n----\n";
        return all;
    }
    std::string dump() { return host::dumpWorkbook(book()); }
};

inline std::unique_ptr<Run> convertFile(const std::filesystem::path& path, const converter::ConversionOptions& options,
                                        const common::LocaleSettings& locale = common::LocaleSettings::german())
{
    auto run = std::make_unique<Run>();
    run->prepare(converter::SourceKind::Gaeb2000, options, locale, path.string());
    converter::ReaderSource source = testsupport::fileSource(converter::SourceKind::Gaeb2000, path);
    run->end = converter::readGaeb2000(*run->layout, source);
    return run;
}

/// Writes the UTF-8 text in CP1252 (or byte for byte with `raw`) and converts it.
inline std::unique_ptr<Run> convertText(const std::string& utf8, const converter::ConversionOptions& options,
                                        const common::LocaleSettings& locale = common::LocaleSettings::german(),
                                        bool raw = false)
{
    static int counter = 0;
    auto path = testsupport::scratchDir() / ("bill" + std::to_string(++counter) + ".p83");
    testsupport::writeFile(path, raw ? utf8 : common::fromUtf8(utf8, "CP1252"));
    return convertFile(path, options, locale);
}

/// A bill's head up to its LVInfo with the mask 2, 2, 4 and the given phase.
inline std::string billHead(const std::string& phase = "83")
{
    return "#begin[GAEB]\r\n"
           "#begin[PrjInfo]\r\n[Bez]Projekt[end]\r\n#end[PrjInfo]\r\n"
           "#begin[Vergabe]\r\n[DP]" +
           phase +
           "[end]\r\n"
           "#begin[LV]\r\n#begin[LVInfo]\r\n[Bez]Bill[end]\r\n"
           "#begin[LVGlied]\r\n[Typ]LVStufe[end]\r\n[Laenge]2[end]\r\n#end[LVGlied]\r\n"
           "#begin[LVGlied]\r\n[Typ]LVStufe[end]\r\n[Laenge]2[end]\r\n#end[LVGlied]\r\n"
           "#begin[LVGlied]\r\n[Typ]Position[end]\r\n[Laenge]4[end]\r\n#end[LVGlied]\r\n"
           "#end[LVInfo]\r\n";
}

inline std::string billTail() { return "#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n"; }

/// A position block with the given ordinal number, quantity and extra lines.
inline std::string position(const std::string& oz, const std::string& quantity, const std::string& extra = "")
{
    return "#begin[Position]\r\n[OZ]" + oz + "[end]\r\n[Menge]" + quantity + "[end]\r\n[ME]m2[end]\r\n" + extra +
           "#end[Position]\r\n";
}

}  // namespace gaeb2000test
