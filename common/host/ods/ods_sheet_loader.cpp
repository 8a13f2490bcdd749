#include "common/host/ods/ods_sheet_loader.hpp"

#include "common/codepage.hpp"
#include "common/host/formulas/formula.hpp"
#include "common/host/ods/ods_formulas.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace host::ods {

namespace {

/// What a file stores as a cell's value or a formula's result.
enum class StoredKind { Number, Text, Error, None };

/// One <table:table-cell> as read, before it is put into as many cells as it stands for.
struct ParsedCell {
    long long column = 0;
    long long count = 1;
    CellKind kind = CellKind::Empty;
    std::string text;  // the text, or the formula
    double number = 0;
    StoredKind stored = StoredKind::None;
    std::string storedText;
    double storedNumber = 0;
    std::uint32_t style = 0;  // kColumnStyle: the column's
};

class SheetLoader {
public:
    SheetLoader(Worksheet& sheet, StyleBook& styles, const Names& ns, MemoryBudget& budget)
        : sheet_(sheet), book_(sheet.workbook()), styles_(styles), ns_(ns), budget_(budget)
    {
    }

    void load(pugi::xml_node table) { walk(table, 0); }

private:
    [[noreturn]] void failAt(long long row, long long column, const std::string& what)
    {
        fail(what + " (Blatt " + quoted(sheet_.name()) + ", Zelle " + columnName(static_cast<int>(column)) +
             std::to_string(row) + ")");
    }

    /// Columns and rows, also inside header, group and plain containers.
    void walk(pugi::xml_node node, int depth)
    {
        if (depth > kMaxNesting)
            fail("die Zeilen- und Spaltengruppen im Blatt " + quoted(sheet_.name()) + " sind zu tief verschachtelt");
        static const std::string_view containers[] = {"table-header-columns", "table-columns", "table-column-group",
                                                      "table-header-rows",    "table-rows",    "table-row-group"};
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (named(c, ns_.table, "table-column"))
                readColumn(c);
            else if (named(c, ns_.table, "table-row"))
                readRow(c);
            else if (std::any_of(std::begin(containers), std::end(containers),
                                 [&](std::string_view n) { return named(c, ns_.table, n); }))
                walk(c, depth + 1);
        }
    }

    void readColumn(pugi::xml_node column)
    {
        long long first = nextColumn_;
        long long count = repeatCount(attr(column, ns_.table, "number-columns-repeated"), kMaxColumns);
        nextColumn_ += count;
        if (first > kMaxColumns) return;
        long long last = std::min(first + count - 1, kMaxColumns);
        std::uint32_t style = styles_.hostStyle(attrText(column, ns_.table, "default-cell-style-name"));
        if (!style) return;
        if (last > modelColumns_) {
            budget_.use(static_cast<std::size_t>(last - modelColumns_) * sizeof(ColumnSettings));
            modelColumns_ = last;
        }
        for (long long c = first; c <= last; ++c) sheet_.columnSettingsRef(static_cast<int>(c)).style = style;
    }

    void readRow(pugi::xml_node row)
    {
        long long first = nextRow_;
        // Counts past the sheet's end only move the position; cap them so it cannot overflow.
        long long count = repeatCount(attr(row, ns_.table, "number-rows-repeated"), kMaxRows + 1);
        nextRow_ = std::min(nextRow_ + count, kMaxRows + 2);
        std::string_view rowStyle = attrText(row, ns_.table, "default-cell-style-name");

        std::vector<ParsedCell> cells;
        long long column = 1;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!named(c, ns_.table, "table-cell") && !named(c, ns_.table, "covered-table-cell")) continue;
            long long repeat = repeatCount(attr(c, ns_.table, "number-columns-repeated"), kMaxColumns + 1);
            long long at = column;
            column = std::min(column + repeat, kMaxColumns + 2);
            ParsedCell cell = readCell(c, rowStyle, first, at);
            if (cell.kind == CellKind::Empty) continue;  // never stored, however often repeated
            if (at > kMaxColumns) failAt(first, kMaxColumns, "eine Zelle liegt rechts außerhalb des Tabellenblatts");
            cell.column = at;
            cell.count = std::min(repeat, kMaxColumns - at + 1);  // a run past the edge ends there
            cells.push_back(std::move(cell));
        }
        if (cells.empty()) return;
        if (first > kMaxRows)
            fail("die Zeile " + std::to_string(first) + " im Blatt " + quoted(sheet_.name()) +
                 " liegt außerhalb des Tabellenblatts");
        count = std::min(count, kMaxRows - first + 1);

        // What the rows will hold is charged before a cell is made, so that a row repeated a
        // million times fails at once rather than after filling the memory.
        long long width = cells.back().column + cells.back().count - 1;
        std::size_t perRow = static_cast<std::size_t>(width) * sizeof(Cell);
        for (const ParsedCell& cell : cells)
            perRow += static_cast<std::size_t>(cell.count) *
                      (cell.text.size() + cell.storedText.size() +
                       (cell.stored == StoredKind::Text || cell.stored == StoredKind::Error ? 64 : 0));
        long long last = first + count - 1;
        std::size_t rowHeads =
            last > modelRows_ ? static_cast<std::size_t>(last - modelRows_) * sizeof(std::vector<Cell>) : 0;
        if (perRow > 0 && static_cast<std::size_t>(count) > (std::size_t(-1) - rowHeads) / perRow)
            fail("die Tabellenblätter belegen mehr Speicher, als zulässig ist");
        budget_.use(rowHeads + static_cast<std::size_t>(count) * perRow);
        modelRows_ = std::max(modelRows_, last);

        for (long long r = first; r <= last; ++r)
            for (const ParsedCell& cell : cells)
                for (long long k = 0; k < cell.count; ++k)
                    put(static_cast<int>(r), static_cast<int>(cell.column + k), cell);
    }

    /// The text of a cell: its paragraphs joined by line breaks.
    std::string cellText(pugi::xml_node cell, long long row, long long column)
    {
        std::string text;
        bool firstParagraph = true;
        for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
            if (!named(p, ns_.text, "p") && !named(p, ns_.text, "h")) continue;
            if (!firstParagraph) text += '\n';
            firstParagraph = false;
            appendInline(p, text, 0, row, column);
        }
        return common::isValidUtf8(text) ? text : common::validUtf8(text);
    }

    // Blanks are taken as written: LibreOffice writes runs of blanks inside a text as they
    // are and marks only the leading and trailing ones with <text:s/>.
    void appendInline(pugi::xml_node node, std::string& text, int depth, long long row, long long column)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                text += c.value();
            } else if (c.type() != pugi::node_element) {
                continue;
            } else if (named(c, ns_.text, "s")) {
                long long spaces =
                    std::clamp<long long>(toInteger(attrText(c, ns_.text, "c")).value_or(1), 1, kMaxSpaces);
                text.append(static_cast<std::size_t>(spaces), ' ');
            } else if (named(c, ns_.text, "tab")) {
                text += '\t';
            } else if (named(c, ns_.text, "line-break")) {
                text += '\n';
            } else if (named(c, ns_.text, "note") || named(c, ns_.office, "annotation") ||
                       named(c, ns_.text, "ruby-text")) {
                continue;  // notes and reading aids are not the cell's text
            } else {
                // Spans, links and fields hold text as their content.
                if (depth >= kMaxNesting) failAt(row, column, "der Text ist zu tief verschachtelt");
                appendInline(c, text, depth + 1, row, column);
            }
            if (text.size() > kMaxCellText)
                failAt(row, column, "der Text ist länger als " + std::to_string(kMaxCellText) + " Zeichen");
        }
    }

    ParsedCell readCell(pugi::xml_node c, std::string_view rowStyle, long long row, long long column)
    {
        ParsedCell cell;
        std::string_view type = attrText(c, ns_.office, "value-type");
        pugi::xml_attribute formulaAttr = attr(c, ns_.table, "formula");

        StoredKind kind = StoredKind::None;
        double number = 0;
        std::string text;
        auto shownText = [&] {
            if (pugi::xml_attribute s = attr(c, ns_.office, "string-value")) return common::validUtf8(s.value());
            return cellText(c, row, column);
        };
        if (attrText(c, ns_.calcext, "value-type") == "error") {
            // LibreOffice stores an empty string value beside the error it shows.
            kind = StoredKind::Error;
            text = cellText(c, row, column);
        } else if (type == "float" || type == "percentage" || type == "currency") {
            pugi::xml_attribute v = attr(c, ns_.office, "value");
            auto parsed = toDouble(v.value());
            if (!parsed) failAt(row, column, "der Wert " + quoted(common::validUtf8(v.value())) + " ist keine Zahl");
            kind = StoredKind::Number;
            number = *parsed;
        } else if (type == "boolean") {
            std::string_view b = trimmed(attrText(c, ns_.office, "boolean-value"));
            kind = StoredKind::Text;
            text = b == "true" || b == "1" ? "WAHR" : "FALSCH";
        } else if (!type.empty() || !formulaAttr) {
            // Texts, and dates and times as the file shows them; a cell without a type is a text.
            text = shownText();
            if (!text.empty() || type == "string") kind = StoredKind::Text;
        }

        std::optional<std::string> formula;
        if (formulaAttr) {
            formula = englishFormula(common::validUtf8(formulaAttr.value()));
            if (kind == StoredKind::Text && isErrorText(text)) kind = StoredKind::Error;
        }
        if (formula) {
            cell.kind = CellKind::Formula;
            cell.text = std::move(*formula);
            cell.stored = kind;
            cell.storedNumber = number;
            cell.storedText = std::move(text);
        } else if (kind == StoredKind::Number) {
            cell.kind = CellKind::Number;
            cell.number = number;
        } else if (kind != StoredKind::None && !text.empty()) {
            // A formula the host cannot write keeps its stored value, as does a constant
            // error value, which shows as its text.
            cell.kind = CellKind::Text;
            cell.text = std::move(text);
        }
        if (cell.kind == CellKind::Empty) return cell;

        std::string_view styleName = attrText(c, ns_.table, "style-name");
        if (styleName.empty()) styleName = rowStyle;
        cell.style = styles_.hostStyle(styleName);
        if (styleName.empty()) cell.style = kColumnStyle;
        return cell;
    }

    /// The style of a cell that names its own: in the file it replaces its column's
    /// default style, in the host it overlays it, so a format the column sets and the
    /// cell's style does not is stated as "General".
    std::uint32_t styleIn(std::uint32_t style, int column)
    {
        if (style == kColumnStyle) return 0;
        const ColumnSettings* settings = sheet_.columnSettings(column);
        std::uint32_t columnStyle = settings ? settings->style : 0;
        if (!columnStyle || book_.style(style).numberFormat || !book_.style(columnStyle).numberFormat) return style;
        std::uint64_t key = static_cast<std::uint64_t>(style) << 32 | columnStyle;
        if (auto it = overridden_.find(key); it != overridden_.end()) return it->second;
        CellStyle s = book_.style(style);
        s.numberFormat = "General";
        std::uint32_t index = book_.internStyle(s);
        overridden_.emplace(key, index);
        return index;
    }

    void put(int row, int column, const ParsedCell& parsed)
    {
        Cell& cell = sheet_.cellRef(row, column);
        cell = Cell{};
        cell.style = styleIn(parsed.style, column);
        cell.kind = parsed.kind;
        cell.text = parsed.text;
        cell.number = parsed.number;
        if (parsed.kind != CellKind::Formula) return;
        switch (parsed.stored) {
        case StoredKind::Number:
            sheet_.setStoredFormulaResult(row, column,
                                          FormulaValue{FormulaValue::Kind::Number, parsed.storedNumber, {}});
            break;
        case StoredKind::Error:
            sheet_.setStoredFormulaResult(row, column, FormulaValue{FormulaValue::Kind::Error, 0, parsed.storedText});
            break;
        case StoredKind::Text: sheet_.setStoredFormulaText(row, column, parsed.storedText); break;
        case StoredKind::None: break;  // nothing stored: the host computes the formula
        }
    }

    // A cell that names no style of its own takes its column's.
    static constexpr std::uint32_t kColumnStyle = 0xFFFFFFFFu;

    Worksheet& sheet_;
    Workbook& book_;
    StyleBook& styles_;
    const Names& ns_;
    MemoryBudget& budget_;
    std::unordered_map<std::uint64_t, std::uint32_t> overridden_;
    long long nextRow_ = 1;
    long long nextColumn_ = 1;
    long long modelRows_ = 0;
    long long modelColumns_ = 0;
};

}  // namespace

void loadTable(Worksheet& sheet, pugi::xml_node table, StyleBook& styles, const Names& ns, MemoryBudget& budget)
{
    SheetLoader(sheet, styles, ns, budget).load(table);
}

}  // namespace host::ods
