// A priced sheet made from a few rows in a test, the bid read from it and checked, and
// the writers' output split into lines.
#pragma once

#include "wizard/bid_check.hpp"
#include "wizard/bid_data.hpp"
#include "wizard/bid_writer.hpp"
#include "wizard/gaeb2000/p84_writer.hpp"
#include "wizard/gaeb90/d84_writer.hpp"
#include "wizard/gaebxml/x84_writer.hpp"
#include "wizard/priced_sheet.hpp"

#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace wizardtest {

using Row = std::vector<std::string>;

/// A sheet "Positionsteil" whose first position stands at sheet row 8, like a converted
/// workbook's, with the header rows above it left empty but for the heading row. Cells of
/// columns A and B are text; in C to F a text that reads as a number in the locale becomes
/// that number, as typing it would, "=..." a formula, "#DIV/0!" the formula showing it, and
/// "'..." the text after the apostrophe.
struct BidFixture {
    common::RecordingUi ui;
    wizard::BidData data;
    wizard::WriterSettings settings;
    /// Sheet rows 1 to 6 above the headings ("Projektname:" ...); empty rows when not set.
    std::vector<Row> header;
    std::unique_ptr<host::Application> app;
    host::Worksheet* sheet = nullptr;
    wizard::PricedSheet positionsRead;
    wizard::Bid bid;

    BidFixture()
    {
        data.tenderName = "Kita Neubau";
        data.clientName = "Stadt Musterhausen";
        data.bidderName = "Bau GmbH";
        data.bidderStreet = "Hauptstraße 1";
        data.bidderPostcode = "12345";
        data.bidderCity = "Musterstadt";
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
        app = std::make_unique<host::Application>(settings.locale);
        host::Workbook& book = app->addWorkbook();
        sheet = &book.sheet(1);
        sheet->setName("Positionsteil");
        sheet->range("A:B").setNumberFormat("@");
        std::vector<Row> all = header;
        all.resize(6);
        all.push_back({"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"});
        all.insert(all.end(), rows.begin(), rows.end());
        for (std::size_t r = 0; r < all.size(); ++r) {
            for (std::size_t c = 0; c < all[r].size(); ++c) {
                const std::string& text = all[r][c];
                if (text.empty()) continue;
                host::Range cell = sheet->cells(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
                if (text == "#DIV/0!") {
                    cell.setFormula("=1/0");
                } else if (text.starts_with('\'')) {
                    host::Cell& raw = sheet->cellRef(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
                    raw.kind = host::CellKind::Text;
                    raw.text = text.substr(1);
                }
                else if (c >= 2 && text.starts_with('=')) {
                    cell.setFormula(text);
                } else {
                    cell.setValue(text);
                }
            }
        }
    }

    /// The bid of the sheet for `format`, checked; against `tender` when given.
    const wizard::Bid& check(wizard::BidFormat format, const std::vector<wizard::TenderPosition>* tender = nullptr)
    {
        positionsRead = wizard::readPricedSheet(*sheet, data.firstPositionRow);
        bid = wizard::checkBid(positionsRead, format, data, settings.locale, tender);
        return bid;
    }

    /// The file of `format` when the check found no error; empty when it did.
    /// What the writer reported while writing.
    std::vector<wizard::BidFinding> writerNotes;

    template <class Writer> std::string write(wizard::BidFormat format)
    {
        check(format);
        if (bid.hasErrors()) return {};
        std::ostringstream out;
        wizard::BidWriting writing{bid, data, settings, ui, out};
        writing.notes = &writerNotes;
        Writer(writing).write();
        return out.str();
    }
    std::string d84() { return write<wizard::D84Writer>(wizard::BidFormat::D84); }
    std::string p84() { return write<wizard::P84Writer>(wizard::BidFormat::P84); }
    /// The X84 of the tender at data.tenderPath.
    std::string x84() { return write<wizard::X84Writer>(wizard::BidFormat::X84); }

    /// The findings' texts, one line each as batch mode prints them.
    std::vector<std::string> findingLines() const
    {
        std::vector<std::string> lines;
        for (const wizard::BidFinding& f : bid.findings) lines.push_back(wizard::findingLine(f));
        return lines;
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
