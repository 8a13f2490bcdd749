/*
 * Builds the text form of a workbook: dumpWorkbook walks the sheets in tab order, and dumpSheet
 * writes the header line, then calls the view, page, columns, outline and cells writers in that
 * fixed order. Each writer appends its lines to one shared output string. Small helpers turn raw
 * values into stable text: quoted escapes strings, dumpNumber gives the shortest round-trip form
 * of a double, points and shownColumnWidth round geometry, and styleSuffix renders a style in a
 * fixed property order.
 */
#include "common/host/model/dump.hpp"

#include "common/codepage.hpp"
#include "common/host/model/column_runs.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace host {

namespace {

std::string quoted(std::string_view raw)
{
    // The text is made valid UTF-8 before escaping. Bytes from 0x80 up pass through unchanged, so
    // multibyte characters stay readable.
    std::string text = common::validUtf8(raw);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // An unsigned copy is used so the control-character test below works whether or not char
        // is signed.
        auto u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Control bytes without a named escape become \xNN, so byte 0x01 is written as "\x01".
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", u);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string hexColor(std::uint32_t rgb)
{
    char buf[16];
    // The mask keeps the low 24 bits, so the output always has six hex digits: 0xFFFF99 gives
    // "#FFFF99".
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

/// Page geometry to 1/100 point: enough for people, and stable across the inch
/// conversion of a saved file.
std::string points(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    // Trailing zeros and a bare point are trimmed: 28.350 gives "28.35" and 12.00 gives "12". A
    // small negative such as -0.001 prints "-0.00", which trims to "-0" and is then written as
    // "0".
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

/// A column width as the spreadsheet keeps it: whole pixels of the default font (7 pixels
/// a character, 5 pixels padding), to 1/100 character. So a width reads the same before
/// and after saving.
double shownColumnWidth(double width)
{
    if (width <= 0) return 0;
    // Traced for 49.4: floor(345.8 + 0.5) + 5 = 351 pixels, and (351 - 5) / 7 = 49.428…, which
    // rounds to 49.43. Widths under one character use 12 pixels a character with no padding, so
    // 0.5 gives 6 pixels, which reads back as 0.5.
    double pixels = width < 1 ? std::floor(width * 12.0 + 0.5) : std::floor(width * 7.0 + 0.5) + 5.0;
    double characters = pixels >= 12 ? (pixels - 5.0) / 7.0 : pixels / 12.0;
    return std::round(characters * 100.0) / 100.0;
}

struct AlignmentName {
    int value;
    const char* name;
};
// Alignment constants with a readable name. Any value not listed here is printed as its number.
const AlignmentName kAlignments[] = {
    {xl::HAlignRight, "right"},
    {xl::HAlignCenter, "center"},
    {xl::HAlignLeft, "left"},
};

// The order of the checks fixes the order in the braces. The font colour is stored as BGR and
// converted before printing. The fill shows both its palette index and that index's RGB value.
std::string styleSuffix(const CellStyle& style)
{
    std::string parts;
    auto add = [&](const std::string& part) {
        if (!parts.empty()) parts += ", ";
        parts += part;
    };
    if (style.numberFormat) add("fmt " + quoted(*style.numberFormat));
    if (style.bold.value_or(false)) add("bold");
    if (style.fontColor) add("color " + hexColor(bgrToRgb(*style.fontColor)));
    if (style.interiorColorIndex)
        add("fill " + std::to_string(*style.interiorColorIndex) + " " +
            hexColor(paletteRgb(*style.interiorColorIndex)));
    // A borders value that is set but zero prints nothing. The letters always come in the order L,
    // R, T, B, whatever the bit values are.
    if (style.borders && *style.borders) {
        std::string edges;
        const std::pair<BorderEdge, char> names[] = {
            {BorderLeft, 'L'}, {BorderRight, 'R'}, {BorderTop, 'T'}, {BorderBottom, 'B'}};
        for (auto [bit, letter] : names)
            if (*style.borders & bit) edges += letter;
        add("border " + edges);
    }
    // General alignment is the default, so it is left out like an unset one.
    if (style.horizontalAlignment && *style.horizontalAlignment != xl::HAlignGeneral) {
        std::string name = std::to_string(*style.horizontalAlignment);
        for (const AlignmentName& a : kAlignments)
            if (a.value == *style.horizontalAlignment) name = a.name;
        add("align " + name);
    }
    // An unformatted style gives an empty suffix; otherwise the result is " {fmt …, bold}" with a
    // leading space.
    return parts.empty() ? std::string() : " {" + parts + "}";
}

// Traced: {(11,12), (15,15)} gives "11-12, 15". A single-row range shows no dash.
std::string rowRanges(const std::vector<std::pair<int, int>>& ranges)
{
    std::string out;
    for (const auto& [first, last] : ranges) {
        if (!out.empty()) out += ", ";
        out += std::to_string(first);
        if (last != first) out += "-" + std::to_string(last);
    }
    return out;
}

void dumpView(const Worksheet& sheet, std::string& out)
{
    const SheetView& view = sheet.view();
    out += "  view zoom " + std::to_string(view.zoom);
    if (view.splitRow > 0 || view.splitColumn > 0) {
        if (view.freezePanes) {
            // The named cell is the first one outside the frozen panes: splitRow 7 and splitColumn
            // 0 give "A8 (rows 1-7)".
            out += ", frozen at " + columnName(view.splitColumn + 1) + std::to_string(view.splitRow + 1) + " (";
            if (view.splitRow > 0) out += "rows 1-" + std::to_string(view.splitRow);
            if (view.splitRow > 0 && view.splitColumn > 0) out += ", ";
            if (view.splitColumn > 0) out += "columns A-" + columnName(view.splitColumn);
            out += ")";
        } else {
            out += ", split rows " + std::to_string(view.splitRow) + " columns " + std::to_string(view.splitColumn);
        }
    }
    out += ", selected " + columnName(sheet.selectedColumn()) + std::to_string(sheet.selectedRow()) + "\n";
}

void dumpPage(const PageSetup& page, std::string& out)
{
    out += "  page ";
    out += page.orientation == xl::Landscape ? "landscape" : "portrait";
    if (page.zoom) out += ", zoom " + std::to_string(*page.zoom);
    // A tall count of 0 is printed as "any".
    if (page.fitToPages)
        out += ", fit to " + std::to_string(page.fitToPages->wide) + " wide by " +
               (page.fitToPages->tall ? std::to_string(page.fitToPages->tall) : std::string("any")) + " tall";
    if (page.paperSize) out += ", paper " + std::to_string(page.paperSize);
    if (!page.printTitleRows.empty()) out += ", title rows " + common::validUtf8(page.printTitleRows);
    if (!page.printArea.empty()) out += ", area " + common::validUtf8(page.printArea);
    if (page.centerHorizontally) out += ", centered horizontally";
    // The margins are listed in a fixed order. Unset ones are skipped, and only the first present
    // one has no leading space.
    const std::pair<const char*, const std::optional<double>*> margins[] = {
        {"left", &page.leftMargin},     {"right", &page.rightMargin},   {"top", &page.topMargin},
        {"bottom", &page.bottomMargin}, {"header", &page.headerMargin}, {"footer", &page.footerMargin}};
    std::string marginText;
    for (const auto& [name, value] : margins)
        if (*value) marginText += std::string(marginText.empty() ? "" : " ") + name + " " + points(**value);
    if (!marginText.empty()) out += ", margins " + marginText;
    out += "\n";
}

void dumpColumns(const Worksheet& sheet, std::string& out)
{
    const Workbook& book = sheet.workbook();
    for (const ColumnRun& run : columnRuns(sheet)) {
        out += "  columns " + columnName(run.first) + ":" + columnName(run.last) + " width ";
        // columnRuns already drops runs with neither a width nor a style, so "-" marks a run that
        // has a style only.
        out += run.settings.width ? dumpNumber(shownColumnWidth(*run.settings.width)) : std::string("-");
        out += styleSuffix(book.style(run.settings.style)) + "\n";
    }
}

void dumpOutline(const Worksheet& sheet, std::string& out)
{
    const auto& levels = sheet.rowOutlineLevels();
    // Entry i of levels is row i + 1. For each level from 1 to the deepest, the rows at that level
    // or deeper form maximal runs. Levels [0,1,1,2] give "level 1: rows 2-4" and "level 2: rows
    // 4".
    std::uint8_t deepest = 0;
    for (std::uint8_t l : levels) deepest = std::max(deepest, l);
    for (int level = 1; level <= deepest; ++level) {
        std::vector<std::pair<int, int>> ranges;
        for (int r = 1; r <= static_cast<int>(levels.size()); ++r) {
            if (levels[r - 1] < level) continue;
            // A row extends the last range only when it directly follows it. Otherwise it starts a
            // new one-row range.
            if (!ranges.empty() && ranges.back().second == r - 1)
                ranges.back().second = r;
            else
                ranges.emplace_back(r, r);
        }
        out += "  outline level " + std::to_string(level) + ": rows " + rowRanges(ranges) + "\n";
    }
}

std::string formulaResult(const FormulaValue& value)
{
    switch (value.kind) {
    case FormulaValue::Kind::Number: return dumpNumber(value.number);
    case FormulaValue::Kind::Error: return common::validUtf8(value.error);
    case FormulaValue::Kind::None: break;
    }
    // A formula the host does not compute (Kind::None) shows "?".
    return "?";
}

void dumpCells(const Worksheet& sheet, std::string& out)
{
    const Workbook& book = sheet.workbook();
    int lastColumn = sheet.lastColumn();
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= lastColumn; ++c) {
            const Cell* cell = sheet.cellAt(r, c);
            // A row's stored cells run from column 1 without gaps, so the first null pointer ends
            // that row.
            if (!cell) break;
            // An empty cell is listed only when its style index points at a style that is not
            // empty. Index 0 is always the empty style.
            if (cell->kind == CellKind::Empty && (cell->style == 0 || book.style(cell->style).empty())) continue;
            out += "  " + columnName(c) + std::to_string(r) + "  ";
            switch (cell->kind) {
            case CellKind::Empty: out += "(empty)"; break;
            case CellKind::Text: out += quoted(cell->text); break;
            case CellKind::Number: out += dumpNumber(cell->number); break;
            case CellKind::Formula:
                out += common::validUtf8(cell->text) + " -> " + formulaResult(sheet.formulaValue(r, c));
                break;
            }
            // The suffix uses the column style overlaid by the cell's own, not the cell's style
            // alone.
            out += styleSuffix(sheet.effectiveStyle(r, c)) + "\n";
        }
}

}  // namespace

std::string dumpNumber(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    // -0 == 0, so negative zero also prints "0" instead of "-0".
    if (value == 0) return "0";  // also -0
    char buf[64];
    // to_chars with no format gives the shortest text that reads back as the same double. 64 bytes
    // is more than any double needs.
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string dumpSheet(const Worksheet& sheet)
{
    const Workbook& book = sheet.workbook();
    // indexOf is 1-based, matching the sheet numbers shown to users.
    std::string out = "sheet " + std::to_string(book.indexOf(sheet)) + " " + quoted(sheet.name());
    // The sheets are compared by address, so a sheet that only shares a name is not taken for the
    // active one.
    if (&book.activeSheet() == &sheet) out += " active";
    out += "\n";
    dumpView(sheet, out);
    dumpPage(sheet.pageSetup(), out);
    dumpColumns(sheet, out);
    dumpOutline(sheet, out);
    dumpCells(sheet, out);
    return out;
}

std::string dumpWorkbook(const Workbook& book)
{
    std::string out;
    for (int i = 1; i <= book.sheetCount(); ++i) out += dumpSheet(book.sheet(i));
    return out;
}

}  // namespace host
