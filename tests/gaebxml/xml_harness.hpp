// Drives the GAEB DA XML reader as the frame does: a new single-sheet workbook waits in
// the host, the reader fills it. Fixtures are small documents built from a body and a
// few header switches, so each test shows only what it is about.
#pragma once

#include "common/host/model/dump.hpp"
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/workbook_layout.hpp"
#include "support/reader_run.hpp"
#include "support/test_support.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xmltest {

/// Every option on or off together; long texts are always read.
inline converter::ConversionOptions allOptions(bool on)
{
    converter::ConversionOptions o = testsupport::allOptions(on);
    o.onlyShortText = false;
    return o;
}

/// No calculation columns, no rounding, no optional sheets: the plainest workbook.
inline converter::ConversionOptions plainOptions() { return allOptions(false); }

/// A GAEB DA XML document around `body` (the content of BoQBody) with the breakdown of
/// `mask` (one BoQBkdn per digit: areas, then the item, then an index when `withIndex`).
inline std::string document(const std::string& body, const std::string& phase = "83", const std::string& mask = "224",
                            bool withIndex = false, const std::string& extraAward = "")
{
    std::string bkdn;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char* type = "BoQLevel";
        if (withIndex && i + 1 == mask.size())
            type = "Index";
        else if (i + 1 == mask.size() - (withIndex ? 1 : 0))
            type = "Item";
        bkdn += std::string("<BoQBkdn><Type>") + type + "</Type><Length>" + mask[i] + "</Length></BoQBkdn>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\">"
           "<PrjInfo><NamePrj>Projekt</NamePrj><LblPrj>Bezeichnung</LblPrj></PrjInfo>"
           "<Award>" +
           (phase.empty() ? std::string() : "<DP>" + phase + "</DP>") + extraAward +
           "<OWN><Address><Name1>Bauherr</Name1></Address></OWN>"
           "<BoQ><BoQInfo><LblBoQ>LV</LblBoQ>" +
           bkdn + "</BoQInfo><BoQBody>" + body + "</BoQBody></BoQ></Award></GAEB>";
}

/// An item with a short text; `extra` goes inside the Item after Qty and QU.
inline std::string item(const std::string& rno, const std::string& qty, const std::string& unit,
                        const std::string& shortText, const std::string& extra = "")
{
    std::string out = "<Item ID=\"I" + rno + "\" RNoPart=\"" + rno + "\">";
    if (!qty.empty()) out += "<Qty>" + qty + "</Qty>";
    if (!unit.empty()) out += "<QU>" + unit + "</QU>";
    out += extra;
    out += "<Description><CompleteText><OutlineText><OutlTxt><TextOutlTxt><p><span>" + shortText +
           "</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item>";
    return out;
}

/// An area with its title spans and its content (the inside of its BoQBody).
inline std::string area(const std::string& rno, const std::string& title, const std::string& content)
{
    return "<BoQCtgy ID=\"C" + rno + "\" RNoPart=\"" + rno + "\"><LblTx><p><span>" + title +
           "</span></p></LblTx><BoQBody>" + content + "</BoQBody></BoQCtgy>";
}

/// A run of the reader on one source, with everything a test looks at.
struct Run : testsupport::ReaderRun {
    converter::ReaderEnd end = converter::ReaderEnd::Finish;

    std::string cell(const char* sheetName, int row, int column) { return storedCell(sheetName, row, column); }
    std::vector<std::string> messages() const { return messageTexts(); }
    std::vector<std::string> tabs() { return sheetNames(); }
    /// Column B of "Positionsteil" from row 8 down to the last row.
    std::vector<std::string> columnB()
    {
        std::vector<std::string> out;
        for (int r = 8; r <= positions().lastRow(); ++r) out.push_back(pos(r, 2));
        return out;
    }
};

/// Runs the reader on a file.
inline std::unique_ptr<Run> runFile(const std::filesystem::path& path, converter::ConversionOptions options,
                                    common::LocaleSettings locale = common::LocaleSettings::german())
{
    auto run = std::make_unique<Run>();
    run->prepare(converter::SourceKind::GaebXml, options, locale, path.string());
    converter::ReaderSource source = testsupport::fileSource(converter::SourceKind::GaebXml, path);
    run->end = converter::readGaebXml(*run->layout, source);
    return run;
}

/// Runs the reader on a document given as text (written to a private file first).
inline std::unique_ptr<Run> runText(const std::string& xml, converter::ConversionOptions options = plainOptions(),
                                    const std::string& name = "bill.x83")
{
    std::filesystem::path path = testsupport::scratchDir() / name;
    testsupport::writeFile(path, xml);
    return runFile(path, options);
}

}  // namespace xmltest
