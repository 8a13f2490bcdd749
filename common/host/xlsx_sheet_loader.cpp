#include "common/host/xlsx_sheet_loader.hpp"

#include "common/codepage.hpp"
#include "common/host/formula.hpp"
#include "common/host/xlsx_nodes.hpp"
#include "common/host/xlsx_shared_formulas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace host::xlsx {

namespace {

/// What a file stores as a cell's value or a formula's result.
enum class StoredKind { Number, Text, Error, None };

class SheetLoader {
public:
    SheetLoader(Worksheet& sheet, const std::vector<std::string>& sharedStrings, const std::vector<CellStyle>& xfStyles,
                bool recalculatedOnLoad, MemoryBudget& budget)
        : sheet_(sheet), book_(sheet.workbook()), sharedStrings_(sharedStrings), xfStyles_(xfStyles),
          recalculatedOnLoad_(recalculatedOnLoad), budget_(budget)
    {
    }

    void load(pugi::xml_node worksheet)
    {
        readColumns(child(worksheet, "cols"));
        readRows(child(worksheet, "sheetData"));
        readView(child(child(worksheet, "sheetViews"), "sheetView"));
        readPageSetup(worksheet);
    }

private:
    [[noreturn]] void failAt(const std::string& ref, const std::string& what)
    {
        fail(what + " (Blatt " + quoted(sheet_.name()) + ", Zelle " + ref + ")");
    }

    void readColumns(pugi::xml_node cols)
    {
        forEachChild(cols, "col", [&](pugi::xml_node col) {
            long long first = attrInteger(col, "min").value_or(0);
            long long last = std::min<long long>(attrInteger(col, "max").value_or(first), kMaxColumns);
            if (first < 1 || first > kMaxColumns || last < first)
                fail("eine Spaltenangabe im Blatt " + quoted(sheet_.name()) + " ist ungültig");
            // Column ranges come in order and do not overlap; one that does is passed over,
            // so that no column is visited twice.
            if (first <= columnsSeen_) return;
            columnsSeen_ = static_cast<int>(last);
            // A width the user set is marked custom; the standard width is no setting,
            // even where a program marks every width it writes as custom.
            std::optional<double> width;
            if (auto stored = attrDouble(col, "width"); stored && attrFlag(col, "customWidth", true)) {
                double characters = characterWidth(*stored);
                if (std::abs(characters - kStandardWidth) > 0.005) width = characters;
            }
            std::uint32_t style = 0;
            if (auto xf = attrInteger(col, "style"); xf && *xf > 0 && *xf < static_cast<long long>(xfStyles_.size()))
                style = book_.internStyle(xfStyles_[static_cast<std::size_t>(*xf)]);
            if (!width && !style) return;
            if (last > modelColumns_) {
                budget_.use(static_cast<std::size_t>(last - modelColumns_) * sizeof(ColumnSettings));
                modelColumns_ = static_cast<int>(last);
            }
            for (long long c = first; c <= last; ++c) {
                ColumnSettings& settings = sheet_.columnSettingsRef(static_cast<int>(c));
                if (width) settings.width = *width;
                settings.style = style;
            }
        });
    }

    static constexpr double kStandardWidth = 8.43;

    // Files store a column's width with the cell padding added (15 characters are stored
    // as 15.7109375 for the default font); the host keeps the width the user sets.
    static double characterWidth(double stored)
    {
        if (stored <= 0) return 0;
        double pixels = std::round(stored * 7.0);
        double characters = pixels >= 12 ? (pixels - 5.0) / 7.0 : pixels / 12.0;
        return std::min(255.0, std::round(characters * 100.0) / 100.0);
    }

    void readRows(pugi::xml_node sheetData)
    {
        int row = 0;
        forEachChild(sheetData, "row", [&](pugi::xml_node r) {
            if (auto number = attrInteger(r, "r")) {
                if (*number < 1 || *number > kMaxRows)
                    fail("die Zeile " + std::to_string(*number) + " im Blatt " + quoted(sheet_.name()) +
                         " liegt außerhalb des Tabellenblatts");
                row = static_cast<int>(*number);
            } else {
                if (row >= kMaxRows) fail("das Blatt " + quoted(sheet_.name()) + " hat zu viele Zeilen");
                ++row;
            }
            if (auto level = attrInteger(r, "outlineLevel"); level && *level > 0) {
                reserveRows(row);
                sheet_.setRowOutlineLevel(row, static_cast<std::uint8_t>(std::min<long long>(*level, 7)));
            }
            int column = 0;
            forEachChild(r, "c", [&](pugi::xml_node c) { readCell(c, row, column); });
        });
    }

    void reserveRows(int row)
    {
        if (row > modelRows_) {
            budget_.use(static_cast<std::size_t>(row - modelRows_) * (sizeof(std::vector<Cell>) + sizeof(int) + 1));
            modelRows_ = row;
            rowWidths_.resize(static_cast<std::size_t>(row), 0);
        }
    }

    Cell& createCell(int row, int column)
    {
        reserveRows(row);
        int& width = rowWidths_[static_cast<std::size_t>(row - 1)];
        if (column > width) {
            budget_.use(static_cast<std::size_t>(column - width) * sizeof(Cell));
            width = column;
        }
        return sheet_.cellRef(row, column);
    }

    std::uint32_t styleOf(long long xf, int column)
    {
        std::uint32_t columnStyle = 0;
        if (const ColumnSettings* settings = sheet_.columnSettings(column)) columnStyle = settings->style;
        std::uint64_t key = static_cast<std::uint64_t>(xf) << 32 | columnStyle;
        if (auto it = styleCache_.find(key); it != styleCache_.end()) return it->second;
        CellStyle s = xf >= 0 && xf < static_cast<long long>(xfStyles_.size()) ? xfStyles_[static_cast<std::size_t>(xf)]
                                                                               : CellStyle{};
        // A cell's format in the file is complete; in the host a cell inherits what its
        // column sets and it does not. So a cell states the defaults its column would change.
        const CellStyle& inherited = book_.style(columnStyle);
        if (inherited.numberFormat && !s.numberFormat) s.numberFormat = "General";
        if (inherited.bold && !s.bold) s.bold = false;
        if (inherited.fontColor && !s.fontColor) s.fontColor = 0;
        if (inherited.interiorColorIndex && !s.interiorColorIndex) s.interiorColorIndex = -4142;  // xlNone
        if (inherited.horizontalAlignment && !s.horizontalAlignment) s.horizontalAlignment = xl::HAlignGeneral;
        if (inherited.borders && !s.borders) s.borders = 0;
        std::uint32_t index = book_.internStyle(s);
        styleCache_.emplace(key, index);
        return index;
    }

    void readCell(pugi::xml_node c, int row, int& column)
    {
        std::string_view ref = attrText(c, "r");
        if (!ref.empty()) {
            auto address = parseCellAddress(ref);
            if (!address || address->row != row)
                fail("die Zelle " + quoted(ref) + " im Blatt " + quoted(sheet_.name()) +
                     " liegt außerhalb des Tabellenblatts oder ihrer Zeile");
            column = address->column;
        } else {
            if (column >= kMaxColumns) fail("das Blatt " + quoted(sheet_.name()) + " hat zu viele Spalten");
            ++column;
        }
        auto where = [&] { return columnName(column) + std::to_string(row); };

        std::string_view type = attrText(c, "t");
        pugi::xml_node valueNode = child(c, "v");
        pugi::xml_node formulaNode = child(c, "f");
        std::string_view value = valueNode.text().get();
        std::optional<std::string> formula = formulaOf(formulaNode, row, column);

        std::uint32_t style = styleOf(attrInteger(c, "s").value_or(0), column);
        bool hasValue = valueNode || type == "inlineStr";
        if (!hasValue && !formula) {
            if (style || sheet_.cellAt(row, column)) {
                Cell& cell = createCell(row, column);
                cell = Cell{};
                cell.style = style;
            }
            return;
        }
        Cell& cell = createCell(row, column);
        cell = Cell{};  // a cell given twice holds nothing of its first form
        cell.style = style;

        // The value as the saving program stored it.
        using Kind = StoredKind;
        Kind kind = Kind::None;
        double number = 0;
        std::string text;
        if (type == "s") {
            auto index = toInteger(value);
            if (!index || *index < 0 || *index >= static_cast<long long>(sharedStrings_.size()))
                failAt(where(), "der gemeinsame Text Nr. " + std::string(value) + " fehlt");
            kind = Kind::Text;
            text = sharedStrings_[static_cast<std::size_t>(*index)];
        } else if (type == "inlineStr") {
            kind = Kind::Text;
            text = stringItemText(child(c, "is"));
        } else if (type == "str" || type == "d") {
            kind = Kind::Text;
            text = decodeCellText(value);
            // Libraries that store no error type store a formula's error value as its text.
            if (formulaNode && isErrorText(text)) kind = Kind::Error;
        } else if (type == "b") {
            kind = Kind::Text;
            text = value == "1" || value == "true" ? "WAHR" : "FALSCH";
        } else if (type == "e") {
            kind = Kind::Error;
            text = common::validUtf8(value);
        } else if (valueNode && !value.empty()) {
            auto parsed = toDouble(value);
            if (!parsed) failAt(where(), "der Wert " + quoted(common::validUtf8(value)) + " ist keine Zahl");
            kind = Kind::Number;
            number = *parsed;
        }

        if (formula) {
            budget_.use(formula->size() + 1 + text.size());
            cell.kind = CellKind::Formula;
            cell.text = "=" + *formula;
            keepStoredResult(row, column, cell.text, kind, number, std::move(text));
            return;
        }
        switch (kind) {
        case Kind::Number:
            cell.kind = CellKind::Number;
            cell.number = number;
            break;
        case Kind::Text:
        case Kind::Error:  // a constant error value shows as its text
            budget_.use(text.size());
            cell.kind = text.empty() ? CellKind::Empty : CellKind::Text;
            cell.text = std::move(text);
            break;
        case Kind::None: break;
        }
    }

    void keepStoredResult(int row, int column, const std::string& formula, StoredKind kind, double number,
                          std::string text)
    {
        // A file that asks to be recalculated on opening (as libraries write them) may carry
        // placeholder results; a formula the host computes is then computed, not believed.
        if (recalculatedOnLoad_ && isComputedFormula(formula)) return;
        switch (kind) {
        case StoredKind::Number:
            sheet_.setStoredFormulaResult(row, column, FormulaValue{FormulaValue::Kind::Number, number, {}});
            break;
        case StoredKind::Error:
            sheet_.setStoredFormulaResult(row, column, FormulaValue{FormulaValue::Kind::Error, 0, std::move(text)});
            break;
        case StoredKind::Text: sheet_.setStoredFormulaText(row, column, std::move(text)); break;
        case StoredKind::None: break;  // nothing stored: the host computes the formula
        }
    }

    /// The formula of a cell without "=", or nullopt. A shared formula's other cells hold
    /// only a reference to the master cell, whose text is moved to them.
    std::optional<std::string> formulaOf(pugi::xml_node f, int row, int column)
    {
        if (!f) return std::nullopt;
        std::string text = common::validUtf8(f.text().get());
        std::string_view type = attrText(f, "t");
        if (type == "shared") {
            auto si = attrInteger(f, "si");
            if (!si) return text.empty() ? std::nullopt : std::optional(text);
            if (!text.empty() && !attrText(f, "ref").empty()) {
                sharedFormulas_[*si] = SharedFormula{row, column, text};
                return text;
            }
            if (!text.empty()) return text;
            auto master = sharedFormulas_.find(*si);
            // A reference to a master not seen: the stored value stays, without its formula.
            if (master == sharedFormulas_.end()) return std::nullopt;
            return shiftFormula(master->second.text, row - master->second.row, column - master->second.column);
        }
        if (type == "dataTable") return std::nullopt;  // what-if tables keep their values
        if (text.empty()) return std::nullopt;
        return text;
    }

    void readView(pugi::xml_node view)
    {
        if (!view) return;
        SheetView& v = sheet_.view();
        if (auto zoom = attrInteger(view, "zoomScale"); zoom && *zoom >= 10 && *zoom <= 400)
            v.zoom = static_cast<int>(*zoom);
        std::string activePane = "topLeft";
        if (pugi::xml_node pane = child(view, "pane")) {
            std::string_view state = attrText(pane, "state");
            double ySplit = std::clamp<double>(attrDouble(pane, "ySplit").value_or(0), 0, kMaxRows - 1);
            double xSplit = std::clamp<double>(attrDouble(pane, "xSplit").value_or(0), 0, kMaxColumns - 1);
            if (state == "frozen" || state == "frozenSplit") {
                v.freezePanes = true;
                v.splitRow = static_cast<int>(ySplit);
                v.splitColumn = static_cast<int>(xSplit);
            } else if (ySplit > 0 || xSplit > 0) {
                // A plain split is stored in twips. The first cell of the lower right pane
                // names the split's rows and columns; without it, count default rows of 15
                // points and columns of 44 points after the headings.
                auto topLeft = parseCellAddress(attrText(pane, "topLeftCell"));
                if (ySplit > 0)
                    v.splitRow =
                        topLeft ? topLeft->row - 1 : std::max(0, static_cast<int>(std::lround((ySplit - 300) / 300)));
                if (xSplit > 0)
                    v.splitColumn = topLeft ? topLeft->column - 1
                                            : std::max(0, static_cast<int>(std::lround((xSplit - 470) / 880)));
            }
            if (pugi::xml_attribute a = attr(pane, "activePane")) activePane = a.value();
        }
        // Each pane keeps its own selection; the active pane's is the sheet's.
        std::optional<CellAddress> selected;
        forEachChild(view, "selection", [&](pugi::xml_node s) {
            std::string_view pane = attr(s, "pane") ? attrText(s, "pane") : std::string_view("topLeft");
            if (pane != activePane) return;
            if (auto address = parseCellAddress(attrText(s, "activeCell"))) selected = address;
        });
        if (selected) sheet_.setSelection(selected->row, selected->column);
    }

    void readPageSetup(pugi::xml_node worksheet)
    {
        PageSetup& page = sheet_.pageSetup();
        if (pugi::xml_node margins = child(worksheet, "pageMargins")) {
            // Files always state the margins; those of a new sheet are no setting.
            auto points = [&](std::string_view name, double standard, std::optional<double>& into) {
                auto inches = attrDouble(margins, name);
                if (inches && *inches >= 0 && *inches < 100 && std::abs(*inches - standard) > 1e-9)
                    into = Application::inchesToPoints(*inches);
            };
            points("left", 0.7, page.leftMargin);
            points("right", 0.7, page.rightMargin);
            points("top", 0.75, page.topMargin);
            points("bottom", 0.75, page.bottomMargin);
            points("header", 0.3, page.headerMargin);
            points("footer", 0.3, page.footerMargin);
        }
        if (pugi::xml_node setup = child(worksheet, "pageSetup")) {
            if (attrText(setup, "orientation") == "landscape") page.orientation = xl::Landscape;
            // Programs state the scale of 100 % that every sheet starts with; it is no setting.
            if (auto scale = attrInteger(setup, "scale"); scale && *scale >= 10 && *scale <= 400 && *scale != 100)
                page.zoom = static_cast<int>(*scale);
            if (auto paper = attrInteger(setup, "paperSize"); paper && *paper > 0 && *paper <= 255)
                page.paperSize = static_cast<int>(*paper);
            // The pages to fit count only when the sheet says it is fitted; without that
            // flag, programs print at the scale.
            if (attrFlag(child(child(worksheet, "sheetPr"), "pageSetUpPr"), "fitToPage", false)) {
                auto pages = [&](const char* name) {
                    auto n = attrInteger(setup, name);
                    return n && *n >= 0 && *n <= 32767 ? static_cast<int>(*n) : 1;
                };
                page.fitToPages = FitToPages{pages("fitToWidth"), pages("fitToHeight")};
                page.zoom.reset();
            }
        }
        if (attrFlag(child(worksheet, "printOptions"), "horizontalCentered", false)) page.centerHorizontally = true;
    }

    struct SharedFormula {
        int row, column;
        std::string text;
    };

    Worksheet& sheet_;
    Workbook& book_;
    const std::vector<std::string>& sharedStrings_;
    const std::vector<CellStyle>& xfStyles_;
    bool recalculatedOnLoad_;
    MemoryBudget& budget_;
    std::unordered_map<long long, SharedFormula> sharedFormulas_;
    std::unordered_map<std::uint64_t, std::uint32_t> styleCache_;
    std::vector<int> rowWidths_;
    int modelRows_ = 0;
    int modelColumns_ = 0;
    int columnsSeen_ = 0;
};

}  // namespace

void loadSheet(Worksheet& sheet, pugi::xml_node worksheet, const std::vector<std::string>& sharedStrings,
               const std::vector<CellStyle>& xfStyles, bool recalculatedOnLoad, MemoryBudget& budget)
{
    SheetLoader(sheet, sharedStrings, xfStyles, recalculatedOnLoad, budget).load(worksheet);
}

}  // namespace host::xlsx
