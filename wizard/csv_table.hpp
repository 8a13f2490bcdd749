// The priced sheet as a table of text cells, loaded from the sheet's CSV export. The bid
// writers read every position from here; only the first ordinal number and the selection
// of an offending row go back to the workbook.
//
//     wizard::CsvTable table;
//     int removed = wizard::DelHeadlines(csv);    // 0 for a workbook of our own layout
//     table.LoadFromCSV(csv, ';');
//     table.cell(0, 7);                           // column A of sheet row 8 + removed
//
// Columns and rows count from 0. A record of the export is one sheet row, also when a
// quoted field holds line breaks, so table row r is sheet row r + 1 + RemovedLineCount.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wizard {

class CsvTable {
public:
    /// Fills the table from CSV text. Fields are split at `separator`; a field in double
    /// quotes keeps separators and line breaks, and "" inside it stands for one quote.
    /// Text between a closing quote and the next separator is kept after the quoted part,
    /// so nothing of a cell is dropped. CR LF, LF and CR end a record outside quotes; a
    /// last record without a line end counts, an empty text gives one empty row.
    void LoadFromCSV(std::string_view text, char separator);

    /// The text of (column, row); empty for a cell never set and for one outside the table.
    std::string_view cell(int column, int row) const;
    /// Records loaded; at least 1.
    int rowCount() const { return static_cast<int>(rowStarts_.size()) - 1; }
    /// The most fields of any record; at least 8.
    int columnCount() const { return columnCount_; }

private:
    struct Span {
        std::size_t offset;
        std::uint32_t length;
    };
    std::string text_;                             // every cell's text, one after another
    std::vector<Span> cells_;                      // the cells of all rows, row after row
    std::vector<std::size_t> rowStarts_ = {0, 0};  // first cell of each row, plus the end
    int columnCount_ = 8;
};

/// Cuts the heading lines that a foreign layout puts above its positions: the first record
/// (never the last one) in which "Position-Nr." appears, in any letter case, is the last
/// heading line, and it goes with every record above it. Returns the count of records cut
/// (`RemovedLineCount`), 0 when no record holds the marker. Our own layout has no such line.
///
///     std::string csv = "Titel\r\nPosition-Nr.;Text\r\n01;Mauer\r\n";
///     DelHeadlines(csv);   // 2, csv == "01;Mauer\r\n"
int DelHeadlines(std::string& csv);

}  // namespace wizard
