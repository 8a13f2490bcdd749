// The lower bound a conversion's saving is measured against: the same cells, with
// formats made from their styles, written by libxlsxwriter alone.
//
//     std::vector<bench::PlainSheet> sheets = bench::plainCopy(book);   // not timed
//     bench::writeWithLibxlsxwriter(book, sheets, folder + "/lower-bound.xlsx");
#pragma once

#include "common/host/model/workbook.hpp"

#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// A cell of the result as plain data for libxlsxwriter.
struct PlainCell {
    // Row and column are zero-based, as libxlsxwriter counts them; style 0 means no format, and
    // formatOf then returns null.
    int row, column;
    std::uint8_t kind;  // 1 text, 2 number, 3 formula
    std::string text;
    double number;
    std::uint32_t style;
};

struct PlainSheet {
    std::string name;
    std::vector<PlainCell> cells;
};

// Walks rows 1 to lastRow but only columns 1 to 8, skipping absent and empty cells, so nothing
// right of column H is copied.
inline std::vector<PlainSheet> plainCopy(const host::Workbook& book)
{
    std::vector<PlainSheet> sheets;
    for (int i = 1; i <= book.sheetCount(); ++i) {
        const host::Worksheet& s = book.sheet(i);
        PlainSheet p{s.name(), {}};
        for (int r = 1; r <= s.lastRow(); ++r) {
            for (int c = 1; c <= 8; ++c) {
                const host::Cell* cell = s.cellAt(r, c);
                if (!cell || cell->kind == host::CellKind::Empty) continue;
                // Shifts the sheet's one-based row and column to libxlsxwriter's zero-based ones.
                PlainCell pc{r - 1, c - 1, 0, {}, 0, cell->style};
                if (cell->kind == host::CellKind::Text) {
                    pc.kind = 1;
                    pc.text = cell->text;
                } else if (cell->kind == host::CellKind::Number) {
                    pc.kind = 2;
                    pc.number = cell->number;
                } else {
                    pc.kind = 3;
                    // Drops the first character of the formula text, the leading '=' of formulas
                    // such as the benchmarks' =ROUND(...).
                    pc.text = cell->text.substr(1);
                    host::FormulaValue v = s.formulaValue(r, c);
                    // The computed value becomes the cached result written with the formula; a
                    // result that is not a number is cached as 0.
                    pc.number = v.kind == host::FormulaValue::Kind::Number ? v.number : 0;
                }
                p.cells.push_back(std::move(pc));
            }
        }
        sheets.push_back(std::move(p));
    }
    return sheets;
}

/// libxlsxwriter alone: the same cells with formats made from the cells' styles.
inline void writeWithLibxlsxwriter(const host::Workbook& book, const std::vector<PlainSheet>& sheets,
                                   const std::string& path)
{
    lxw_workbook_options options{};
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    // Caches one lxw_format per style id, so each distinct style is added to the workbook once,
    // however many cells use it.
    std::map<std::uint32_t, lxw_format*> formats;
    auto formatOf = [&](std::uint32_t style) -> lxw_format* {
        if (style == 0) return nullptr;
        auto it = formats.find(style);
        if (it != formats.end()) return it->second;
        const host::CellStyle& s = book.style(style);
        lxw_format* f = workbook_add_format(wb);
        if (s.numberFormat) format_set_num_format(f, s.numberFormat->c_str());
        // bold is optional, and only a set value that is true makes the format bold.
        if (s.bold && *s.bold) format_set_bold(f);
        // The stored colour is converted from BGR to the RGB order that libxlsxwriter expects.
        if (s.fontColor) format_set_font_color(f, host::bgrToRgb(*s.fontColor));
        if (s.interiorColorIndex) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, host::paletteRgb(*s.interiorColorIndex));
        }
        // Any border setting gives a hair border on all four sides.
        if (s.borders) format_set_border(f, LXW_BORDER_HAIR);
        formats.emplace(style, f);
        return f;
    };
    for (const PlainSheet& p : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, p.name.c_str());
        for (const PlainCell& c : p.cells) {
            lxw_format* f = formatOf(c.style);
            const auto r = static_cast<lxw_row_t>(c.row);
            const auto col = static_cast<lxw_col_t>(c.column);
            if (c.kind == 1)
                worksheet_write_string(ws, r, col, c.text.c_str(), f);
            else if (c.kind == 2)
                worksheet_write_number(ws, r, col, c.number, f);
            else
                worksheet_write_formula_num(ws, r, col, c.text.c_str(), f, c.number);
        }
    }
    // workbook_close writes the file; a failure ends the whole process with exit code 2.
    if (workbook_close(wb) != LXW_NO_ERROR) {
        std::fprintf(stderr, "libxlsxwriter: %s kann nicht geschrieben werden\n", path.c_str());
        std::exit(2);
    }
}

}  // namespace bench
