// The used area starts at A1 whatever its first filled cell, as the programs that read
// such a file count rows from the sheet's first line.
#include "common/host/model/csv_export.hpp"

#include <ostream>

namespace host {

namespace {

// The last row and column that hold a value or formatting of their own, as UsedRange counts them.
struct UsedExtent {
    int rows = 0;
    int columns = 0;
};

UsedExtent usedExtent(const Worksheet& sheet)
{
    UsedExtent extent;
    const int lastColumn = sheet.lastColumn();
    for (int r = 1; r <= sheet.lastRow(); ++r) {
        for (int c = 1; c <= lastColumn; ++c) {
            const Cell* cell = sheet.cellAt(r, c);
            if (!cell) break;  // the row's stored cells end here
            if (cell->kind == CellKind::Empty && cell->style == 0) continue;
            extent.rows = r;
            if (c > extent.columns) extent.columns = c;
        }
    }
    return extent;
}

// Writes the rows into `buffer`; `flush` takes the buffer's content whenever it has grown
// past `blockSize` and once at the end. A buffer that takes the whole text is sized from
// its first rows, so that a large sheet's text is not copied again and again as it grows.
template <class Flush>
void writeRows(const Worksheet& sheet, char separator, std::string& buffer, std::size_t blockSize, Flush&& flush)
{
    constexpr int kSampleRows = 1024;
    const UsedExtent extent = usedExtent(sheet);
    for (int r = 1; r <= extent.rows; ++r) {
        if (r == kSampleRows + 1 && blockSize == std::string::npos)
            buffer.reserve(buffer.size() / kSampleRows * static_cast<std::size_t>(extent.rows) / 8 * 9);
        for (int c = 1; c <= extent.columns; ++c) {
            if (c > 1) buffer += separator;
            const Cell* cell = sheet.cellAt(r, c);
            if (!cell || cell->kind == CellKind::Empty) continue;
            // A text cell shows its text as it stands: read it in place rather than as a copy.
            if (cell->kind == CellKind::Text)
                appendCsvField(buffer, cell->text, separator);
            else
                appendCsvField(buffer, sheet.displayText(r, c), separator);
        }
        buffer += "\r\n";
        if (buffer.size() >= blockSize) flush();
    }
    flush();
}

}  // namespace

void appendCsvField(std::string& line, std::string_view text, char separator)
{
    bool quoted = false;
    for (char ch : text)
        if (ch == separator || ch == '"' || ch == '\r' || ch == '\n') {
            quoted = true;
            break;
        }
    if (!quoted) {
        line += text;
        return;
    }
    line += '"';
    std::size_t start = 0;
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', quote + 1)) {
        line.append(text.substr(start, quote + 1 - start));
        line += '"';
        start = quote + 1;
    }
    line.append(text.substr(start));
    line += '"';
}

std::string exportCsv(const Worksheet& sheet, char separator)
{
    std::string text;
    writeRows(sheet, separator, text, std::string::npos, [] {});
    return text;
}

void exportCsv(const Worksheet& sheet, char separator, std::ostream& out)
{
    constexpr std::size_t kBlockSize = 1 << 16;
    std::string buffer;
    buffer.reserve(kBlockSize + 4096);
    writeRows(sheet, separator, buffer, kBlockSize, [&] {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    });
}

}  // namespace host
