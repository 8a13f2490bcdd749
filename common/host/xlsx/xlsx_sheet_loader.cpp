#include "common/host/xlsx/xlsx_sheet_loader.hpp"

#include "common/codepage.hpp"
#include "common/host/formulas/formula.hpp"
#include "common/host/xlsx/xlsx_nodes.hpp"
#include "common/host/xlsx/xlsx_shared_formulas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace host::xlsx {

namespace {

/// What a file stores as a cell's value or a formula's result.
enum class StoredKind { Number, Text, Error, None };

/// A cell's type as its t attribute gives it; any other type reads as a number.
enum class CellType { Number, SharedString, InlineString, String, Boolean, Error };

CellType cellType(std::string_view t)
{
    if (t == "s") return CellType::SharedString;
    if (t == "inlineStr") return CellType::InlineString;
    if (t == "str" || t == "d") return CellType::String;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    return CellType::Number;
}

/// What a cell's <f> says: its text and how it is shared.
struct FormulaElement {
    bool present = false;
    std::string text;
    bool shared = false;
    bool dataTable = false;
    std::optional<long long> sharedIndex;  // si
    bool hasRange = false;                 // a non-empty ref: the master of a shared formula
};

class SheetLoader {
public:
    SheetLoader(Worksheet& sheet, const std::vector<std::string>& sharedStrings, const std::vector<CellStyle>& xfStyles,
                bool recalculatedOnLoad, MemoryBudget& budget)
        : sheet_(sheet), book_(sheet.workbook()), sharedStrings_(sharedStrings), xfStyles_(xfStyles),
          recalculatedOnLoad_(recalculatedOnLoad), budget_(budget)
    {
    }

    void load(XmlStream& xml)
    {
        // The first of each element counts, as when the sheet was looked up as a tree.
        bool sheetPr = false, cols = false, sheetData = false, sheetViews = false, printOptions = false,
             pageMargins = false, pageSetup = false;
        auto first = [](bool& seen) { return !std::exchange(seen, true); };
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            std::string_view name = xml.name();
            if (name == "sheetPr" && first(sheetPr))
                readSheetProperties(xml);
            else if (name == "cols" && first(cols))
                readColumns(xml);
            else if (name == "sheetData" && first(sheetData))
                readRows(xml);
            else if (name == "sheetViews" && first(sheetViews))
                readViews(xml);
            else if (name == "printOptions" && first(printOptions))
                readPrintOptions(xml);
            else if (name == "pageMargins" && first(pageMargins))
                readMargins(xml);
            else if (name == "pageSetup" && first(pageSetup))
                readPageSetup(xml);
        }
        xml.finish();
        finishPageSetup();
    }

private:
    [[noreturn]] void failAt(const std::string& ref, const std::string& what)
    {
        fail(what + " (Blatt " + quoted(sheet_.name()) + ", Zelle " + ref + ")");
    }

    void readColumns(XmlStream& xml)
    {
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            if (xml.name() != "col") continue;
            long long first = attrInteger(xml, "min").value_or(0);
            long long last = std::min<long long>(attrInteger(xml, "max").value_or(first), kMaxColumns);
            if (first < 1 || first > kMaxColumns || last < first)
                fail("eine Spaltenangabe im Blatt " + quoted(sheet_.name()) + " ist ungültig");
            // Column ranges come in order and do not overlap; one that does is passed over,
            // so that no column is visited twice.
            if (first <= columnsSeen_) continue;
            columnsSeen_ = static_cast<int>(last);
            // A width the user set is marked custom; the standard width is no setting,
            // even where a program marks every width it writes as custom.
            std::optional<double> width;
            if (auto stored = attrDouble(xml, "width"); stored && attrFlag(xml, "customWidth", true)) {
                double characters = characterWidth(*stored);
                if (std::abs(characters - kStandardWidth) > 0.005) width = characters;
            }
            std::uint32_t style = 0;
            if (auto xf = attrInteger(xml, "style"); xf && *xf > 0 && *xf < static_cast<long long>(xfStyles_.size()))
                style = book_.internStyle(xfStyles_[static_cast<std::size_t>(*xf)]);
            if (!width && !style) continue;
            if (last > modelColumns_) {
                budget_.use(static_cast<std::size_t>(last - modelColumns_) * sizeof(ColumnSettings));
                modelColumns_ = static_cast<int>(last);
            }
            for (long long c = first; c <= last; ++c) {
                ColumnSettings& settings = sheet_.columnSettingsRef(static_cast<int>(c));
                if (width) settings.width = *width;
                settings.style = style;
            }
        }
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

    void readRows(XmlStream& xml)
    {
        int row = 0;
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            if (xml.name() != "row") continue;
            // A row number too long for any integer names no row either; read as absent,
            // the row's cells would land in the row after the one before.
            if (const std::string_view given = xml.attributeText("r"); !given.empty()) {
                const std::optional<long long> number = attrInteger(xml, "r");
                if (!number || *number < 1 || *number > kMaxRows)
                    fail("die Zeile " + (number ? std::to_string(*number) : quoted(given)) + " im Blatt " +
                         quoted(sheet_.name()) + " liegt außerhalb des Tabellenblatts");
                row = static_cast<int>(*number);
            } else {
                if (row >= kMaxRows) fail("das Blatt " + quoted(sheet_.name()) + " hat zu viele Zeilen");
                ++row;
            }
            if (auto level = attrInteger(xml, "outlineLevel"); level && *level > 0) {
                reserveRows(row);
                sheet_.setRowOutlineLevel(row, static_cast<std::uint8_t>(std::min<long long>(*level, 7)));
            }
            int column = 0;
            for (int cells = xml.depth(); xml.nextChild(cells);)
                if (xml.name() == "c") readCell(xml, row, column);
        }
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

    void readCell(XmlStream& xml, int row, int& column)
    {
        std::string_view ref = xml.attributeText("r");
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
        const CellType type = cellType(xml.attributeText("t"));
        const long long xf = attrInteger(xml, "s").value_or(0);

        // The value, the formula and the inline text, the first of each.
        bool hasValueElement = false, hasInlineText = false;
        value_.clear();
        formula_.present = false;
        formula_.text.clear();
        std::string inlineText;
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            std::string_view name = xml.name();
            if (name == "v" && !hasValueElement) {
                hasValueElement = true;
                if (!xml.appendText(value_, budget_.remaining())) budget_.refuse();
            } else if (name == "f" && !formula_.present) {
                readFormulaElement(xml);
            } else if (name == "is" && !hasInlineText && type == CellType::InlineString) {
                hasInlineText = true;
                inlineText = stringItemText(xml, budget_);
            }
        }
        std::string_view value = value_;
        std::optional<std::string> formula = formulaOf(row, column);

        std::uint32_t style = styleOf(xf, column);
        bool hasValue = hasValueElement || type == CellType::InlineString;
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
        switch (type) {
        case CellType::SharedString: {
            auto index = toInteger(value);
            if (!index || *index < 0 || *index >= static_cast<long long>(sharedStrings_.size()))
                failAt(where(), "der gemeinsame Text Nr. " + std::string(value) + " fehlt");
            kind = Kind::Text;
            text = sharedStrings_[static_cast<std::size_t>(*index)];
            break;
        }
        case CellType::InlineString:
            kind = Kind::Text;
            text = std::move(inlineText);
            break;
        case CellType::String:
            kind = Kind::Text;
            text = decodeCellText(value);
            // Libraries that store no error type store a formula's error value as its text.
            if (formula_.present && isErrorText(text)) kind = Kind::Error;
            break;
        case CellType::Boolean:
            kind = Kind::Text;
            text = value == "1" || value == "true" ? "WAHR" : "FALSCH";
            break;
        case CellType::Error:
            kind = Kind::Error;
            text = common::validUtf8(value);
            break;
        case CellType::Number:
            if (hasValueElement && !value.empty()) {
                auto parsed = toDouble(value);
                if (!parsed) failAt(where(), "der Wert " + quoted(common::validUtf8(value)) + " ist keine Zahl");
                kind = Kind::Number;
                number = *parsed;
            }
            break;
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

    /// Keeps what the cell's <f> says; the stream is left at its end.
    void readFormulaElement(XmlStream& xml)
    {
        formula_.present = true;
        std::string_view type = xml.attributeText("t");
        formula_.shared = type == "shared";
        formula_.dataTable = type == "dataTable";
        formula_.sharedIndex = attrInteger(xml, "si");
        formula_.hasRange = !xml.attributeText("ref").empty();
        if (!xml.appendText(formula_.text, budget_.remaining())) budget_.refuse();
    }

    /// The formula of the cell's <f> without "=", or nullopt. A shared formula's other
    /// cells hold only a reference to the master cell, whose text is moved to them.
    std::optional<std::string> formulaOf(int row, int column)
    {
        if (!formula_.present) return std::nullopt;
        std::string text = common::validUtf8(formula_.text);
        if (formula_.shared) {
            auto si = formula_.sharedIndex;
            if (!si) return text.empty() ? std::nullopt : std::optional(text);
            if (!text.empty() && formula_.hasRange) {
                sharedFormulas_[*si] = SharedFormula{row, column, text};
                return text;
            }
            if (!text.empty()) return text;
            auto master = sharedFormulas_.find(*si);
            // A reference to a master not seen: the stored value stays, without its formula.
            if (master == sharedFormulas_.end()) return std::nullopt;
            return shiftFormula(master->second.text, row - master->second.row, column - master->second.column);
        }
        if (formula_.dataTable) return std::nullopt;  // what-if tables keep their values
        if (text.empty()) return std::nullopt;
        return text;
    }

    void readSheetProperties(XmlStream& xml)
    {
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            if (xml.name() != "pageSetUpPr") continue;
            fitToPage_ = attrFlag(xml, "fitToPage", false);
            return;  // the first one counts; the rest of <sheetPr> is passed over
        }
    }

    void readViews(XmlStream& xml)
    {
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            if (xml.name() != "sheetView") continue;
            readView(xml);
            return;
        }
    }

    void readView(XmlStream& xml)
    {
        SheetView& v = sheet_.view();
        if (auto zoom = attrInteger(xml, "zoomScale"); zoom && *zoom >= 10 && *zoom <= 400)
            v.zoom = static_cast<int>(*zoom);
        // Each pane keeps its own selection; the active pane's is the sheet's. The pane comes
        // before the selections.
        std::string activePane = "topLeft";
        std::optional<CellAddress> selected;
        bool paneSeen = false;
        for (int depth = xml.depth(); xml.nextChild(depth);) {
            std::string_view name = xml.name();
            if (name == "pane" && !paneSeen) {
                paneSeen = true;
                readPane(xml, v);
                if (auto pane = xml.attribute("activePane")) activePane = *pane;
            } else if (name == "selection") {
                std::string_view pane = xml.attribute("pane").value_or("topLeft");
                if (pane != activePane) continue;
                if (auto address = parseCellAddress(xml.attributeText("activeCell"))) selected = address;
            }
        }
        if (selected) sheet_.setSelection(selected->row, selected->column);
    }

    void readPane(XmlStream& pane, SheetView& v)
    {
        const std::string_view state = pane.attributeText("state");
        const bool frozen = state == "frozen" || state == "frozenSplit";
        double ySplit = std::clamp<double>(attrDouble(pane, "ySplit").value_or(0), 0, kMaxRows - 1);
        double xSplit = std::clamp<double>(attrDouble(pane, "xSplit").value_or(0), 0, kMaxColumns - 1);
        if (frozen) {
            v.freezePanes = true;
            v.splitRow = static_cast<int>(ySplit);
            v.splitColumn = static_cast<int>(xSplit);
        } else if (ySplit > 0 || xSplit > 0) {
            // A plain split is stored in twips. The first cell of the lower right pane
            // names the split's rows and columns; without it, count default rows of 15
            // points and columns of 44 points after the headings.
            auto topLeft = parseCellAddress(pane.attributeText("topLeftCell"));
            if (ySplit > 0)
                v.splitRow =
                    topLeft ? topLeft->row - 1 : std::max(0, static_cast<int>(std::lround((ySplit - 300) / 300)));
            if (xSplit > 0)
                v.splitColumn =
                    topLeft ? topLeft->column - 1 : std::max(0, static_cast<int>(std::lround((xSplit - 470) / 880)));
        }
    }

    void readMargins(XmlStream& margins)
    {
        PageSetup& page = sheet_.pageSetup();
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

    void readPageSetup(XmlStream& setup)
    {
        PageSetup& page = sheet_.pageSetup();
        if (setup.attributeText("orientation") == "landscape") page.orientation = xl::Landscape;
        // Programs state the scale of 100 % that every sheet starts with; it is no setting.
        if (auto scale = attrInteger(setup, "scale"); scale && *scale >= 10 && *scale <= 400 && *scale != 100)
            page.zoom = static_cast<int>(*scale);
        if (auto paper = attrInteger(setup, "paperSize"); paper && *paper > 0 && *paper <= 255)
            page.paperSize = static_cast<int>(*paper);
        auto pages = [&](const char* name) {
            auto n = attrInteger(setup, name);
            return n && *n >= 0 && *n <= 32767 ? static_cast<int>(*n) : 1;
        };
        pagesToFit_ = FitToPages{pages("fitToWidth"), pages("fitToHeight")};
    }

    void finishPageSetup()
    {
        // The pages to fit count only when the sheet says it is fitted; without that
        // flag, programs print at the scale.
        if (!pagesToFit_ || !fitToPage_) return;
        PageSetup& page = sheet_.pageSetup();
        page.fitToPages = *pagesToFit_;
        page.zoom.reset();
    }

    void readPrintOptions(XmlStream& options)
    {
        if (attrFlag(options, "horizontalCentered", false)) sheet_.pageSetup().centerHorizontally = true;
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
    // The cell being read; kept here so that their buffers serve every cell.
    std::string value_;
    FormulaElement formula_;
    // The page setup waits for the end of the sheet, where <sheetPr> has said whether it is fitted.
    bool fitToPage_ = false;
    std::optional<FitToPages> pagesToFit_;
    int modelRows_ = 0;
    int modelColumns_ = 0;
    int columnsSeen_ = 0;
};

}  // namespace

void loadSheet(Worksheet& sheet, XmlStream& worksheet, const std::vector<std::string>& sharedStrings,
               const std::vector<CellStyle>& xfStyles, bool recalculatedOnLoad, MemoryBudget& budget)
{
    SheetLoader(sheet, sharedStrings, xfStyles, recalculatedOnLoad, budget).load(worksheet);
}

}  // namespace host::xlsx
