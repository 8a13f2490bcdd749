// The in-process spreadsheet host: workbooks, sheets, cells and ranges with the effects
// that the programs rely on from a desktop spreadsheet program.
//
//     host::Application app(common::LocaleSettings::german());
//     host::Workbook& book = app.addWorkbook();              // one sheet, active
//     host::Worksheet& sheet = book.sheet(1);
//     sheet.setName("Positionsteil");
//     sheet.range("A:B").setNumberFormat("@");
//     sheet.cells(8, 3).setValue(12.5);
//     sheet.cells(8, 5).setValue(2.0);
//     sheet.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
//     sheet.cells(8, 6).text();                              // "25"
//
// Rows and columns count from 1, as in the spreadsheet's own notation.
#pragma once

#include "common/host/model/cell_address.hpp"
#include "common/host/formulas/formula_evaluation.hpp"
#include "common/locale_settings.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

/// The spreadsheet constants the programs pass, with the spreadsheet's own values.
namespace xl {
inline constexpr int Minimized = -4140;
inline constexpr int Maximized = -4137;
inline constexpr int NormalWindow = -4143;
inline constexpr int HAlignRight = -4152;
inline constexpr int HAlignCenter = -4108;
inline constexpr int HAlignLeft = -4131;
inline constexpr int HAlignGeneral = 1;
inline constexpr int Portrait = 1;
inline constexpr int Landscape = 2;
inline constexpr int PaperA4 = 9;
inline constexpr int Continuous = 1;
inline constexpr int Hairline = 1;
inline constexpr int ColorBlue = 16711680;  // BGR: 0xFF0000 is blue
inline constexpr int ColorRed = 255;
inline constexpr int ColorPurple = 8388736;          // 0x800080
inline constexpr int ColorIndexGrey = 15;            // C0C0C0
inline constexpr int ColorIndexLightTurquoise = 34;  // CCFFFF
inline constexpr int ColorIndexLightYellow = 36;     // FFFF99
}  // namespace xl

/// The RGB colour (0xRRGGBB) of a colour index of the spreadsheet's default palette.
std::uint32_t paletteRgb(int colorIndex);
/// A font colour as the spreadsheet reads it (BGR number) as 0xRRGGBB.
std::uint32_t bgrToRgb(int bgr);

/// Which sides of a cell carry a thin hairline border.
enum BorderEdge : std::uint8_t { BorderLeft = 1, BorderRight = 2, BorderTop = 4, BorderBottom = 8 };

/// Formatting of a cell or a column. Every property is optional: a cell's own setting
/// wins over its column's, as in the spreadsheet.
struct CellStyle {
    std::optional<std::string> numberFormat;  ///< locale-free code ("#,##0.00", "@")
    std::optional<bool> bold;
    std::optional<int> fontColor;            ///< BGR number as the spreadsheet reads it
    std::optional<int> interiorColorIndex;   ///< default-palette index
    std::optional<int> horizontalAlignment;  ///< xl::HAlign*
    std::optional<std::uint8_t> borders;     ///< BorderEdge bits

    /// This style with every property that `top` sets taken from `top`.
    CellStyle overlaid(const CellStyle& top) const;
    bool empty() const;
    bool operator==(const CellStyle&) const = default;
};

enum class CellKind : std::uint8_t { Empty, Text, Number, Formula };

/// What a formula computed: a number, an error value ("#DIV/0!"), or nothing when the
/// formula is not one the host computes.
struct FormulaValue {
    enum class Kind : std::uint8_t { Number, Error, None } kind = Kind::None;
    double number = 0;
    std::string error;
};

class Workbook;
class Worksheet;
class Application;

/// One cell as stored. Text holds the text of a text cell or the source of a formula.
struct Cell {
    std::string text;
    double number = 0;        ///< number cell; cached result of a formula
    std::uint32_t style = 0;  ///< index into the workbook's style table, 0 = none
    std::uint32_t cacheGeneration = 0;
    CellKind kind = CellKind::Empty;
    std::uint8_t cacheState = 0;  ///< formula cache: 0 stale, 1 number, 2 none, 3 evaluating,
                                  ///< 4 stored by the program that saved the file (see setStoredFormulaText),
                                  ///< 5 cut short by the nesting limit in the computation under way,
                                  ///< 6 + n error value n of the engine (formula_parser.hpp)
};

/// A rectangle of cells, whole columns or whole rows of one sheet.
///
///     sheet.range("E:H").setHorizontalAlignment(xl::HAlignRight);
///     sheet.range("10:14").group();
class Range {
public:
    Range(Worksheet& sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, bool wholeColumns = false,
          bool wholeRows = false);

    Worksheet& sheet() const { return *sheet_; }
    int firstRow() const { return r1_; }
    int firstColumn() const { return c1_; }
    int lastRow() const { return r2_; }
    int lastColumn() const { return c2_; }
    bool wholeColumns() const { return wholeColumns_; }
    bool wholeRows() const { return wholeRows_; }
    int rowCount() const { return r2_ - r1_ + 1; }
    int columnCount() const { return c2_ - c1_ + 1; }

    /// Value = text. Like typing it: in a cell not formatted as text ("@"), text that
    /// reads as a number in the host's locale is stored as that number.
    void setValue(std::string_view text);
    void setValue(const char* text) { setValue(std::string_view(text)); }
    void setValue(double number);
    void setValue(int number) { setValue(static_cast<double>(number)); }
    void setValue(long long number) { setValue(static_cast<double>(number)); }
    /// A formula in English syntax ("=ROUND($C$8*$E$8,2)"); text not starting with "=" is a value.
    void setFormula(std::string_view formula);
    /// The first cell's value as the cell shows it (number format applied, "#DIV/0!" for errors).
    std::string text() const;
    /// The first cell's formula, or its value as text when it holds none.
    std::string formula() const;

    void setNumberFormat(std::string_view localFormat);  ///< with the locale's separators
    void setColumnWidth(double width);
    /// Fits the range's columns to their displayed texts (EntireColumn.AutoFit).
    void autoFit();
    void setHorizontalAlignment(int alignment);
    void setBold(bool bold);
    void setFontColor(int bgr);
    void setInteriorColorIndex(int colorIndex);
    /// A box around the range's outline; the programs pass (1, 1, 1): continuous, hairline, black.
    void borderAround(int lineStyle = xl::Continuous, int weight = xl::Hairline, int colorIndex = 1);
    /// Rows.Group: one outline level more for each row of the range.
    void group();
    /// Makes the range's sheet active and its first cell the selected one.
    void select();

private:
    template <class F> void forEachStyleTarget(F&& apply);
    /// Calls write(cell) for each cell a value goes into. Whole columns and whole rows end
    /// at the sheet's used rows and columns: a value for "C:C" fills what the sheet holds,
    /// not a million cells.
    template <class F> void forEachValueTarget(F&& write);
    Worksheet* sheet_;
    int r1_, c1_, r2_, c2_;
    bool wholeColumns_, wholeRows_;
};

/// PageSetup.Zoom = False with FitToPagesWide and FitToPagesTall: the print is scaled so
/// that it takes so many pages across and down; 0 down means as many as the rows need.
struct FitToPages {
    int wide = 1;
    int tall = 0;
    bool operator==(const FitToPages&) const = default;
};

/// The printed page of a sheet.
struct PageSetup {
    std::optional<int> zoom;
    /// Overrides the zoom when set.
    std::optional<FitToPages> fitToPages;
    /// PaperSize: xl::PaperA4 and the other codes of the spreadsheet programs; 0 leaves
    /// the paper to the printer.
    int paperSize = 0;
    int orientation = xl::Portrait;
    std::string printTitleRows;  ///< "$7:$7"
    std::string printArea;       ///< "$A:$F"
    bool centerHorizontally = false;
    std::optional<double> leftMargin, rightMargin, topMargin, bottomMargin;  ///< points
    std::optional<double> headerMargin, footerMargin;                        ///< points
};

/// The window onto a sheet (ActiveWindow while the sheet is active).
struct SheetView {
    int zoom = 100;
    int splitRow = 0;
    int splitColumn = 0;
    bool freezePanes = false;
};

struct ColumnSettings {
    std::optional<double> width;
    std::uint32_t style = 0;
};

class Worksheet {
public:
    Worksheet(Workbook& book, std::string name);

    Workbook& workbook() const { return *book_; }
    const std::string& name() const { return name_; }
    /// Renames the sheet. A name that is empty, longer than 31 characters, holds one of
    /// []:*?/\ or is taken by another sheet throws EHostError.
    void setName(std::string_view name);
    /// Sheets(name).Select: this sheet becomes the active one.
    void select();
    /// Sheets(name).Delete. The last sheet of a workbook cannot be deleted (EHostError).
    void remove();

    Range cells(int row, int column);
    /// "A1", "$C$12", "A1:B1", "A:B", "C:E", "10:14".
    Range range(std::string_view address);
    Range columns(std::string_view address) { return range(address); }
    Range rows(std::string_view address) { return range(address); }
    /// The rectangle from the first to the last cell that holds a value or formatting.
    Range usedRange();

    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }
    SheetView& view() { return view_; }
    const SheetView& view() const { return view_; }
    int selectedRow() const { return selectedRow_; }
    int selectedColumn() const { return selectedColumn_; }
    void setSelection(int row, int column);

    // Direct cell access for readers, writers and the formula engine.
    const Cell* cellAt(int row, int column) const;
    Cell& cellRef(int row, int column);  ///< creates the cell
    int lastRow() const { return static_cast<int>(rows_.size()); }
    int lastColumn() const;
    std::uint8_t rowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, std::uint8_t level);
    const std::vector<std::uint8_t>& rowOutlineLevels() const { return outline_; }
    const ColumnSettings* columnSettings(int column) const;
    ColumnSettings& columnSettingsRef(int column);
    int lastSetColumn() const { return static_cast<int>(columns_.size()); }

    /// The formatting that applies to a cell: its column's, overlaid by its own.
    CellStyle effectiveStyle(int row, int column) const;
    /// A formula's value, computed on demand from the current precedents.
    FormulaValue formulaValue(int row, int column) const;
    /// The value as the cell shows it.
    std::string displayText(int row, int column) const;
    /// A cell's value as a formula operand: numbers, numeric text and empty (0).
    FormulaValue operandValue(int row, int column) const;

    /// Keeps the result that the program which saved a file stored with a formula cell
    /// (a number or an error value such as "#N/A"): the cell shows it until the workbook
    /// next changes; from then on the host computes the formula itself.
    ///
    ///     sheet.cellRef(9, 6) = formula cell "=VLOOKUP(A9,Preise!A:B,2,FALSE)"
    ///     sheet.setStoredFormulaResult(9, 6, {FormulaValue::Kind::Number, 12.5, {}});
    void setStoredFormulaResult(int row, int column, const FormulaValue& value);
    /// The same for a formula whose stored result is text; the cell then reads like a text cell.
    void setStoredFormulaText(int row, int column, std::string text);

private:
    friend class Range;
    Workbook* book_;
    std::string name_;
    // rows_[r-1][c-1]. A deque: a new row never moves the rows above it, so a sheet of
    // hundreds of thousands of rows grows without copying its row table again and again.
    std::deque<std::vector<Cell>> rows_;
    std::vector<ColumnSettings> columns_;  // columns_[c-1]
    std::vector<std::uint8_t> outline_;    // outline_[r-1]
    PageSetup pageSetup_;
    SheetView view_;
    int selectedRow_ = 1, selectedColumn_ = 1;
    // Stored formula results that the cell's own cache cannot hold: texts and error values
    // other than "#DIV/0!" and "#VALUE!". Keyed by row << 16 | column.
    struct StoredResult {
        std::string text;
        bool isText = false;
    };
    std::unordered_map<std::uint64_t, StoredResult> storedResults_;
    const StoredResult* storedResult(int row, int column) const;
    /// Whether the cell's effective number format is text ("@"): a value typed into it stays text.
    bool isTextFormatted(int row, int column) const;
};

class Workbook {
public:
    explicit Workbook(Application& app, int sheetCount = 1);

    Application& application() const { return *app_; }
    const common::LocaleSettings& locale() const;

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    /// Sheets(n): the n-th tab from the left, from 1. Throws EHostError when out of range.
    Worksheet& sheet(int index);
    const Worksheet& sheet(int index) const;
    /// Sheets(name). Throws EHostError when there is none of that name.
    Worksheet& sheet(std::string_view name);
    Worksheet* findSheet(std::string_view name);
    /// Sheets.Add: a new sheet before the active one, which it then becomes.
    Worksheet& addSheet();
    void removeSheet(Worksheet& sheet);
    int indexOf(const Worksheet& sheet) const;  ///< 1-based tab position
    Worksheet& activeSheet();
    const Worksheet& activeSheet() const;
    void activateSheet(Worksheet& sheet);

    /// The path the workbook was opened from or last saved as; empty for a new one.
    /// Opening and saving are host::openWorkbook and host::saveWorkbookAs (workbook_files.hpp).
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

    /// The custom document properties (File > Properties > Custom): name -> text. They
    /// travel with the file, so a workbook can say where it came from.
    const std::map<std::string, std::string>& customProperties() const { return customProperties_; }
    void setCustomProperty(const std::string& name, std::string text) { customProperties_[name] = std::move(text); }
    /// The text of a custom property; empty when the workbook has none of that name.
    std::string customProperty(const std::string& name) const;

    // Style table shared by all cells and columns; index 0 is the empty style.
    std::uint32_t internStyle(const CellStyle& style);
    const CellStyle& style(std::uint32_t index) const { return styles_[index]; }
    std::size_t styleCount() const { return styles_.size(); }

    /// Raised by every change of a value or formula; formula caches older than it are stale.
    std::uint32_t generation() const { return generation_; }
    void touch();

    /// Computing the formulas changes no cell the workbook holds, only its caches and
    /// this state, so a const workbook computes as well.
    FormulaEvaluation& evaluation() const { return evaluation_; }

private:
    Application* app_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 0;
    std::vector<CellStyle> styles_;
    std::string path_;
    std::map<std::string, std::string> customProperties_;
    std::uint32_t generation_ = 1;
    mutable FormulaEvaluation evaluation_;
};

/// The host application: workbooks and the application-wide switches,
/// kept as state.
class Application {
public:
    explicit Application(common::LocaleSettings locale = common::LocaleSettings::german());
    ~Application();

    const common::LocaleSettings& locale() const { return locale_; }

    int windowState = xl::NormalWindow;
    int sheetsInNewWorkbook = 1;

    /// Workbooks.Add: a new workbook with `sheetsInNewWorkbook` sheets, made active.
    Workbook& addWorkbook();
    /// Takes in a workbook that was read from a file (host::openWorkbook), made active.
    Workbook& adoptWorkbook(std::unique_ptr<Workbook> book);
    int workbookCount() const { return static_cast<int>(books_.size()); }
    Workbook& workbook(int index);  ///< from 1
    void activateWorkbook(int index);
    Workbook& activeWorkbook();
    Worksheet& activeSheet() { return activeWorkbook().activeSheet(); }
    /// ActiveWindow: the view of the active sheet.
    SheetView& activeWindow() { return activeSheet().view(); }
    void closeWorkbook(Workbook& book);

    static double inchesToPoints(double inches) { return inches * 72.0; }

private:
    common::LocaleSettings locale_;
    std::vector<std::unique_ptr<Workbook>> books_;
    int active_ = -1;
};

}  // namespace host
