// A priced sheet as the writers see it, made from a few rows in a test, and the writers'
// output split into lines.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_run.hpp"
#include "wizard/csv_table.hpp"
#include "wizard/gaeb2000/p84_writer.hpp"
#include "wizard/gaeb90/d84_writer.hpp"
#include "wizard/gaebxml/x84_writer.hpp"

#include "common/ui.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace wizardtest {

using Row = std::vector<std::string>;

/// A table whose first position stands at sheet row 8 (table row 7), like a converted
/// workbook's, with the header rows above it left empty but for the heading row.
struct BidFixture {
    wizard::CsvTable table;
    common::RecordingUi ui;
    wizard::BidData data;
    wizard::WriterSettings settings;
    int removedLineCount = 0;
    /// Sheet rows 1 to 6 above the headings ("Projektname:" ...); empty rows when not set.
    std::vector<Row> header;

    BidFixture()
    {
        data.TenderName = "Kita Neubau";
        data.ClientName = "Stadt Musterhausen";
        data.BidderName = "Bau GmbH";
        settings.now.tm_year = 2026 - 1900;
        settings.now.tm_mon = 11;
        settings.now.tm_mday = 5;
        settings.now.tm_hour = 9;
        settings.now.tm_min = 7;
        settings.now.tm_sec = 3;
    }

    /// Rows from sheet row 8 on; row 7 holds the headings.
    void positions(const std::vector<Row>& rows)
    {
        std::string csv;
        std::vector<Row> all = header;
        all.resize(6, Row{"", "", "", "", "", ""});
        all.push_back({"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"});
        all.insert(all.end(), rows.begin(), rows.end());
        for (const Row& row : all) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c) csv += ';';
                bool quote = row[c].find_first_of(";\"\r\n") != std::string::npos;
                if (!quote) {
                    csv += row[c];
                    continue;
                }
                csv += '"';
                for (char ch : row[c]) {
                    if (ch == '"') csv += '"';
                    csv += ch;
                }
                csv += '"';
            }
            csv += "\r\n";
        }
        table.LoadFromCSV(csv, ';');
    }

    std::string d84(const std::string& firstOz)
    {
        wizard::BidRun run(table, removedLineCount, ui);
        std::ostringstream out;
        wizard::D84Writer(data, settings, run, out).write(firstOz);
        return out.str();
    }
    std::string p84(const std::string& firstOz)
    {
        wizard::BidRun run(table, removedLineCount, ui);
        std::ostringstream out;
        wizard::P84Writer(data, settings, run, out).write(firstOz);
        return out.str();
    }
    /// The X84 of the tender at data.TenderPath.
    std::string x84(const std::string& firstOz)
    {
        wizard::BidRun run(table, removedLineCount, ui);
        std::ostringstream out;
        wizard::X84Writer(data, settings, run, out).write(firstOz);
        return out.str();
    }
};

/// The lines of a file, each without its CR LF; a line that lacks the CR keeps what it has.
inline std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

/// The records of a given type, each whole.
inline std::vector<std::string> records(const std::vector<std::string>& lines, const std::string& type)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.compare(0, 2, type) == 0) out.push_back(l);
    return out;
}

}  // namespace wizardtest
