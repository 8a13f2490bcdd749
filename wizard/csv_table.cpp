/*
 * Parses CSV export text into one flat character buffer plus spans, so every cell is a view into
 * text_. cells_ holds the spans row after row, and rowStarts_ holds each row's first cell index
 * plus the end, so a row's field count is the difference of two neighbours. DelHeadlines works on
 * the raw text before loading and splits records with its own quote toggle, so a quoted line break
 * does not end a heading record either.
 */
#include "wizard/csv_table.hpp"

#include <algorithm>

namespace wizard {

namespace {

// Where the record that starts at `pos` ends (the index of its line end, or text.size()).
// Quotes toggle, so a line break inside a quoted field does not end the record.
std::size_t recordEnd(std::string_view text, std::size_t pos)
{
    // Example: in a;"x\ny";b\n the \n inside quotes is skipped and the record ends at the last \n;
    // a doubled quote toggles twice and leaves the state as it was.
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            return pos;
    }
    return pos;
}

// The start of the next record after a line end at `end`.
std::size_t nextRecord(std::string_view text, std::size_t end)
{
    // CR LF counts as one line end, and so does a lone CR or a lone LF; LF followed by CR counts
    // as two, with an empty record between them.
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    return end;
}

}  // namespace

void CsvTable::LoadFromCSV(std::string_view text, char separator)
{
    // rowStarts_ restarts at {0} and each record appends its end; columnCount_ is not reset, so a
    // later load never reports fewer columns than an earlier one.
    text_.clear();
    text_.reserve(text.size());
    cells_.clear();
    rowStarts_.assign(1, 0);
    std::size_t pos = 0;
    // The do-while reads at least one record, which is how an empty text gives one row holding one
    // empty cell.
    do {
        // One record: fields until a line end outside quotes.
        for (;;) {
            std::size_t offset = text_.size();
            bool quoted = false;
            while (pos < text.size()) {
                char c = text[pos];
                if (quoted) {
                    // Inside quotes a doubled quote yields one quote, and a single quote only
                    // closes the quoted part while the field goes on, so ab"c"d reads as abcd.
                    if (c == '"') {
                        if (pos + 1 < text.size() && text[pos + 1] == '"') {
                            text_ += '"';
                            pos += 2;
                            continue;
                        }
                        quoted = false;
                    } else {
                        text_ += c;
                    }
                    ++pos;
                } else if (c == '"') {
                    quoted = true;
                    ++pos;
                } else if (c == separator || c == '\n' || c == '\r') {
                    break;
                } else {
                    text_ += c;
                    ++pos;
                }
            }
            cells_.push_back({offset, static_cast<std::uint32_t>(text_.size() - offset)});
            if (pos < text.size() && text[pos] == separator) {
                ++pos;
                continue;
            }
            break;
        }
        std::size_t fields = cells_.size() - rowStarts_.back();
        columnCount_ = std::max(columnCount_, static_cast<int>(fields));
        rowStarts_.push_back(cells_.size());
        // A text ending in a line end stops here, so "a\n" gives one row and no trailing empty
        // one.
        pos = nextRecord(text, pos);
    } while (pos < text.size());
}

// A column past this record's own fields gives an empty view rather than reaching into the next
// row; the view points into text_ and is valid only until the next load.
std::string_view CsvTable::cell(int column, int row) const
{
    if (row < 0 || row >= rowCount() || column < 0) return {};
    std::size_t index = rowStarts_[row] + static_cast<std::size_t>(column);
    if (index >= rowStarts_[row + 1]) return {};
    const Span& span = cells_[index];
    return std::string_view(text_).substr(span.offset, span.length);
}

// Only the record's ASCII capitals are folded, so "POSITION-NR." and "Position-Nr." both match the
// lowercase marker. Example: "Titel\r\nPosition-Nr.;Text\r\n01;Mauer\r\n" finds the marker in
// record 1, erases through its CR LF and returns 2.
int DelHeadlines(std::string& csv)
{
    static constexpr std::string_view marker = "position-nr.";
    auto sameLetter = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; };
    std::string_view text(csv);
    int index = 0;
    for (std::size_t pos = 0; pos < text.size(); ++index) {
        std::size_t end = recordEnd(text, pos);
        std::size_t next = nextRecord(text, end);
        if (next >= text.size()) break;  // the last record is never a heading
        std::string_view record = text.substr(pos, end - pos);
        if (std::search(record.begin(), record.end(), marker.begin(), marker.end(), sameLetter) != record.end()) {
            csv.erase(0, next);
            return index + 1;
        }
        pos = next;
    }
    return 0;
}

}  // namespace wizard
