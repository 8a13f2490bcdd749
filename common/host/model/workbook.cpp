/*
 * Implements the in-memory spreadsheet model. An Application owns Workbooks, a Workbook owns its
 * Worksheets and a table of interned CellStyles, and a Worksheet keeps ragged rows of Cells,
 * per-column settings and row outline levels. A Range is a rectangle on one sheet through which
 * values, formulas and formatting are written. Value writes go through cellRef, which grows the
 * storage, and end with Workbook::touch, which advances a generation counter. Cells and columns
 * hold style indexes into the workbook table, where index 0 is the empty style and equal styles
 * share one entry.
 */
#include "common/host/model/workbook.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"

#include <algorithm>

namespace host {

using common::EHostError;

// The palette is 1-based. Any index outside 1 to 56 returns 0xFFFFFF instead of reading out of
// bounds.
std::uint32_t paletteRgb(int colorIndex)
{
    // The spreadsheet's default palette, indexes 1 to 56.
    static const std::uint32_t palette[56] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
        0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
        0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
        0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
        0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    if (colorIndex < 1 || colorIndex > 56) return 0xFFFFFF;
    return palette[colorIndex - 1];
}

// Swaps the low and the third byte, keeping the middle one: BGR 0x0000FF becomes RGB 0xFF0000.
std::uint32_t bgrToRgb(int bgr)
{
    auto v = static_cast<std::uint32_t>(bgr);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Each property set in top replaces this style's value. Unset properties in top keep the base
// value. effectiveStyle uses the column style as the base and the cell style as top.
CellStyle CellStyle::overlaid(const CellStyle& top) const
{
    CellStyle s = *this;
    if (top.numberFormat) s.numberFormat = top.numberFormat;
    if (top.bold) s.bold = top.bold;
    if (top.fontColor) s.fontColor = top.fontColor;
    if (top.interiorColorIndex) s.interiorColorIndex = top.interiorColorIndex;
    if (top.horizontalAlignment) s.horizontalAlignment = top.horizontalAlignment;
    if (top.borders) s.borders = top.borders;
    return s;
}

// Empty means equal to a default-constructed style.
bool CellStyle::empty() const { return *this == CellStyle{}; }

namespace {

void checkCell(int row, int column)
{
    // Rows and columns are 1-based and bounded by kMaxRows and kMaxColumns. Anything else throws
    // EHostError.
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw EHostError("Zelle (" + std::to_string(row) + ", " + std::to_string(column) +
                         ") liegt außerhalb des Tabellenblatts");
}

// "$C$12", "C", "12" -> row and column; both zero when malformed.
AddressPart parsePart(std::string_view s) { return parseAddressPart(s).value_or(AddressPart{}); }

}  // namespace

// ---------------------------------------------------------------- Range

Range::Range(Worksheet& sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, bool wholeColumns,
             bool wholeRows)
    : sheet_(&sheet), r1_(std::min(firstRow, lastRow)), c1_(std::min(firstColumn, lastColumn)),
      r2_(std::max(firstRow, lastRow)), c2_(std::max(firstColumn, lastColumn)), wholeColumns_(wholeColumns),
      wholeRows_(wholeRows)
{
}

template <class F> void Range::forEachValueTarget(F&& write)
{
    // Whole columns span kMaxRows and whole rows span kMaxColumns. Clipping them to the stored
    // extent keeps a write to "A:A" from creating a million cells. It also means such a write
    // creates no cells at all on an empty sheet.
    const int lastRow = wholeColumns_ ? std::min(r2_, sheet_->lastRow()) : r2_;
    const int lastColumn = wholeRows_ ? std::min(c2_, sheet_->lastColumn()) : c2_;
    for (int r = r1_; r <= lastRow; ++r)
        for (int c = c1_; c <= lastColumn; ++c) write(r, c, sheet_->cellRef(r, c));
    // touch runs once per call, after all target cells are written.
    sheet_->workbook().touch();
}

void Range::setValue(std::string_view text)
{
    const common::LocaleSettings& locale = sheet_->workbook().locale();
    forEachValueTarget([&](int r, int c, Cell& cell) {
        std::optional<double> number;
        // A cell formatted "@" keeps the text as given, even when it would read as a number.
        // Otherwise the locale's number parser decides.
        if (!sheet_->isTextFormatted(r, c)) number = locale.tryStrToFloat(text);
        if (number) {
            cell.kind = CellKind::Number;
            cell.number = *number;
            cell.text.clear();
        } else {
            // An empty string turns the cell Empty. The cell's style is not touched, so its
            // formatting stays.
            cell.kind = text.empty() ? CellKind::Empty : CellKind::Text;
            cell.text.assign(text);
            cell.number = 0;
        }
    });
}

void Range::setValue(double number)
{
    forEachValueTarget([&](int, int, Cell& cell) {
        cell.kind = CellKind::Number;
        cell.number = number;
        cell.text.clear();
    });
}

void Range::setFormula(std::string_view formula)
{
    // Text without a leading '=' is stored as a plain value, so setFormula("12") stores the number
    // 12.
    if (formula.empty() || formula.front() != '=') {
        setValue(formula);
        return;
    }
    forEachValueTarget([&](int, int, Cell& cell) {
        cell.kind = CellKind::Formula;
        cell.text.assign(formula);
        cell.number = 0;
        // cacheState 0 drops any result cached for the previous content of the cell.
        cell.cacheState = 0;
    });
}

// Only the top-left cell counts, whatever the size of the range.
std::string Range::text() const { return sheet_->displayText(r1_, c1_); }

std::string Range::formula() const
{
    const Cell* cell = sheet_->cellAt(r1_, c1_);
    // A cell that was never stored gives an empty string. A non-formula cell gives its displayed
    // text.
    if (!cell) return {};
    if (cell->kind == CellKind::Formula) return cell->text;
    return sheet_->displayText(r1_, c1_);
}

template <class F> void Range::forEachStyleTarget(F&& apply)
{
    Workbook& book = sheet_->workbook();
    // The style is copied, changed and interned again. Only this cell's or column's index changes;
    // the shared table entry other cells use is left alone.
    auto restyle = [&](std::uint32_t& styleIndex) {
        CellStyle s = book.style(styleIndex);
        apply(s);
        styleIndex = book.internStyle(s);
    };
    if (wholeColumns_) {
        // The column keeps the format for cells yet to come; cells that exist take it too,
        // over their own setting of the same property.
        for (int c = c1_; c <= c2_; ++c) restyle(sheet_->columnSettingsRef(c).style);
        // Only cells with a style of their own are restyled. Unstyled cells already show the
        // column style through effectiveStyle.
        for (int r = 1; r <= sheet_->lastRow(); ++r)
            for (int c = c1_; c <= c2_; ++c)
                if (sheet_->cellAt(r, c) && sheet_->cellAt(r, c)->style != 0) restyle(sheet_->cellRef(r, c).style);
        return;
    }
    int lastRow = r2_, lastCol = c2_;
    // Whole rows reach the last stored column, but at least column A. For cell ranges, cellRef
    // creates every target cell, so formatting alone grows the storage.
    if (wholeRows_) lastCol = std::max(1, sheet_->lastColumn());
    for (int r = r1_; r <= lastRow; ++r)
        for (int c = c1_; c <= lastCol; ++c) restyle(sheet_->cellRef(r, c).style);
}

void Range::setNumberFormat(std::string_view localFormat)
{
    // The local format code is converted once, before the loop, and not again for each cell.
    std::string code = sheet_->workbook().locale().toLocaleFreeFormat(localFormat);
    forEachStyleTarget([&](CellStyle& s) { s.numberFormat = code; });
}

void Range::setHorizontalAlignment(int alignment)
{
    forEachStyleTarget([&](CellStyle& s) { s.horizontalAlignment = alignment; });
}

void Range::setBold(bool bold)
{
    forEachStyleTarget([&](CellStyle& s) { s.bold = bold; });
}

void Range::setFontColor(int bgr)
{
    forEachStyleTarget([&](CellStyle& s) { s.fontColor = bgr; });
}

void Range::setInteriorColorIndex(int colorIndex)
{
    forEachStyleTarget([&](CellStyle& s) { s.interiorColorIndex = colorIndex; });
}

void Range::setColumnWidth(double width)
{
    // Widths from 0 to 255 inclusive are accepted.
    if (width < 0 || width > 255) throw EHostError("Ungültige Spaltenbreite");
    for (int c = c1_; c <= c2_; ++c) sheet_->columnSettingsRef(c).width = width;
}

void Range::autoFit()
{
    for (int c = c1_; c <= c2_; ++c) {
        std::size_t longest = 0;
        for (int r = 1; r <= sheet_->lastRow(); ++r) {
            const Cell* cell = sheet_->cellAt(r, c);
            if (!cell || cell->kind == CellKind::Empty) continue;
            std::string shown = sheet_->displayText(r, c);
            std::size_t chars = 0;
            // Code points are counted by skipping UTF-8 continuation bytes (10xxxxxx), so "Ü"
            // counts as one.
            for (unsigned char ch : shown)
                if ((ch & 0xC0) != 0x80) ++chars;
            longest = std::max(longest, chars);
        }
        if (longest == 0) continue;  // an empty column keeps its width
        // Traced: a longest text of 10 characters gives 10 × 1.1 + 1 = 12 characters. The result
        // is capped at 255.
        double width = std::min(255.0, static_cast<double>(longest) * 1.1 + 1.0);
        sheet_->columnSettingsRef(c).width = width;
    }
}

void Range::borderAround(int lineStyle, int, int)
{
    if (lineStyle == 0) return;
    // A whole-column range borders the stored rows, at least one. It gets left and right edges
    // only, because the columns run on past the stored rows.
    int lastRow = wholeColumns_ ? std::max(1, sheet_->lastRow()) : r2_;
    for (int r = r1_; r <= lastRow; ++r)
        for (int c = c1_; c <= c2_; ++c) {
            std::uint8_t edges = 0;
            if (c == c1_) edges |= BorderLeft;
            if (c == c2_) edges |= BorderRight;
            if (r == r1_ && !wholeColumns_) edges |= BorderTop;
            if (r == lastRow && !wholeColumns_) edges |= BorderBottom;
            // Inner cells, which need no edge, are skipped so that no storage is created for them.
            if (!edges) continue;
            Workbook& book = sheet_->workbook();
            Cell& cell = sheet_->cellRef(r, c);
            CellStyle s = book.style(cell.style);
            // The new edges are OR-ed in, so edges a cell already has remain.
            s.borders = static_cast<std::uint8_t>(s.borders.value_or(0) | edges);
            cell.style = book.internStyle(s);
        }
}

void Range::group()
{
    if (!wholeRows_ && !wholeColumns_) {
        // Rows of a cell range: the spreadsheet groups whole rows the same way.
    }
    if (wholeColumns_) throw EHostError("Spalten werden nicht gruppiert");
    // Each row goes one level deeper, up to 7. Rows already at 7 stay there.
    for (int r = r1_; r <= r2_; ++r) {
        std::uint8_t level = sheet_->rowOutlineLevel(r);
        if (level < 7) sheet_->setRowOutlineLevel(r, static_cast<std::uint8_t>(level + 1));
    }
}

void Range::select()
{
    // The sheet is activated first, then the selection moves to the range's top-left cell.
    sheet_->select();
    sheet_->setSelection(r1_, c1_);
}

// ---------------------------------------------------------------- Worksheet

Worksheet::Worksheet(Workbook& book, std::string name) : book_(&book), name_(std::move(name)) {}

void Worksheet::setName(std::string_view name)
{
    // 31 characters, not bytes: "Ü" counts once.
    if (name.empty() || common::codePointCount(name) > 31 || name.find_first_of("[]:*?/\\") != std::string_view::npos)
        throw EHostError("Ungültiger Tabellenname: „" + std::string(name) + "“");
    // findSheet ignores ASCII case, so "tabelle1" clashes with "Tabelle1". Renaming a sheet to its
    // own name, in any case, is allowed.
    Worksheet* other = book_->findSheet(name);
    if (other && other != this) throw EHostError("Der Tabellenname „" + std::string(name) + "“ ist bereits vergeben");
    name_.assign(name);
    // Formulas that name a sheet now find another one (or none): their results are stale.
    book_->touch();
}

void Worksheet::select() { book_->activateSheet(*this); }

void Worksheet::remove() { book_->removeSheet(*this); }

Range Worksheet::cells(int row, int column)
{
    // The bounds are checked here; no storage is created until something is written.
    checkCell(row, column);
    return Range(*this, row, column, row, column);
}

Range Worksheet::range(std::string_view address)
{
    // Without a colon both parts are the same address. So "C12" is one cell, "C" is the whole
    // column C and "12" is the whole row 12.
    std::string_view a = address, b = address;
    if (auto colon = address.find(':'); colon != std::string_view::npos) {
        a = address.substr(0, colon);
        b = address.substr(colon + 1);
    }
    AddressPart p = parsePart(a), q = parsePart(b);
    // A mix such as "A:3", or an unparsable part (parsed as zero row and column), matches no case
    // below and throws.
    bool columnsOnly = p.column && !p.row && q.column && !q.row;
    bool rowsOnly = p.row && !p.column && q.row && !q.column;
    // The whole-column flag makes value writes clip to the stored rows instead of kMaxRows.
    if (columnsOnly) return Range(*this, 1, p.column, kMaxRows, q.column, true, false);
    if (rowsOnly) return Range(*this, p.row, 1, q.row, kMaxColumns, false, true);
    if (p.row && p.column && q.row && q.column) return Range(*this, p.row, p.column, q.row, q.column);
    throw EHostError("Ungültiger Bereich: „" + std::string(address) + "“");
}

Range Worksheet::usedRange()
{
    // Computes the bounding box of the cells that have a value or a style of their own. The first
    // row and column come from the data, not from A1. An empty sheet gives A1.
    int firstRow = 0, lastRowSeen = 0, firstCol = 0, lastCol = 0;
    for (int r = 1; r <= lastRow(); ++r) {
        const auto& row = rows_[r - 1];
        for (int c = 1; c <= static_cast<int>(row.size()); ++c) {
            const Cell& cell = row[c - 1];
            if (cell.kind == CellKind::Empty && cell.style == 0) continue;
            if (!firstRow) firstRow = r;
            lastRowSeen = r;
            if (!firstCol || c < firstCol) firstCol = c;
            lastCol = std::max(lastCol, c);
        }
    }
    if (!firstRow) return Range(*this, 1, 1, 1, 1);
    return Range(*this, firstRow, firstCol, lastRowSeen, lastCol);
}

void Worksheet::setSelection(int row, int column)
{
    checkCell(row, column);
    selectedRow_ = row;
    selectedColumn_ = column;
}

const Cell* Worksheet::cellAt(int row, int column) const
{
    // Never creates storage. Positions beyond the stored row or column give null.
    if (row < 1 || row > static_cast<int>(rows_.size())) return nullptr;
    const auto& r = rows_[row - 1];
    if (column < 1 || column > static_cast<int>(r.size())) return nullptr;
    return &r[column - 1];
}

Cell& Worksheet::cellRef(int row, int column)
{
    checkCell(row, column);
    // Growing rows_ adds empty rows above the target row.
    if (row > static_cast<int>(rows_.size())) rows_.resize(row);
    auto& r = rows_[row - 1];
    if (column > static_cast<int>(r.size())) {
        // Exactly as wide as written: most rows of a bill are text lines that use only
        // column B, and a reserve of all eight columns would triple their memory.
        if (r.capacity() < static_cast<std::size_t>(column)) r.reserve(column);
        r.resize(column);
    }
    return r[column - 1];
}

int Worksheet::lastColumn() const
{
    // Gives the widest stored row, which can end in cells that hold nothing.
    std::size_t n = 0;
    for (const auto& r : rows_) n = std::max(n, r.size());
    return static_cast<int>(n);
}

std::uint8_t Worksheet::rowOutlineLevel(int row) const
{
    // Rows never given a level are at level 0.
    if (row < 1 || row > static_cast<int>(outline_.size())) return 0;
    return outline_[row - 1];
}

void Worksheet::setRowOutlineLevel(int row, std::uint8_t level)
{
    checkCell(row, 1);
    // Padding fills the skipped rows with level 0.
    if (row > static_cast<int>(outline_.size())) outline_.resize(row, 0);
    outline_[row - 1] = level;
}

const ColumnSettings* Worksheet::columnSettings(int column) const
{
    if (column < 1 || column > static_cast<int>(columns_.size())) return nullptr;
    return &columns_[column - 1];
}

ColumnSettings& Worksheet::columnSettingsRef(int column)
{
    // Only the column is checked; row 1 is just a valid placeholder.
    checkCell(1, column);
    if (column > static_cast<int>(columns_.size())) columns_.resize(column);
    return columns_[column - 1];
}

CellStyle Worksheet::effectiveStyle(int row, int column) const
{
    CellStyle s;
    // The column style is the base, and the cell's own style overlays it.
    if (const ColumnSettings* col = columnSettings(column)) s = book_->style(col->style);
    if (const Cell* cell = cellAt(row, column)) s = s.overlaid(book_->style(cell->style));
    return s;
}

bool Worksheet::isTextFormatted(int row, int column) const
{
    // The number format of effectiveStyle, read where it is kept instead of copying both
    // styles for every value written.
    if (const Cell* cell = cellAt(row, column)) {
        const std::optional<std::string>& own = book_->style(cell->style).numberFormat;
        // A cell's own number format decides even when it is not "@". So a cell formatted "0.00"
        // in an "@" column is not treated as text.
        if (own) return *own == "@";
    }
    const ColumnSettings* settings = columnSettings(column);
    if (!settings) return false;
    const std::optional<std::string>& format = book_->style(settings->style).numberFormat;
    return format && *format == "@";
}

// ---------------------------------------------------------------- Workbook

Workbook::Workbook(Application& app, int sheetCount) : app_(&app)
{
    // styles_[0] is the empty style, which internStyle returns as index 0. A workbook gets at
    // least one sheet, named Tabelle1, Tabelle2, and so on.
    styles_.emplace_back();
    for (int i = 1; i <= std::max(1, sheetCount); ++i)
        sheets_.push_back(std::make_unique<Worksheet>(*this, "Tabelle" + std::to_string(i)));
}

const common::LocaleSettings& Workbook::locale() const { return app_->locale(); }

Worksheet& Workbook::sheet(int index)
{
    if (index < 1 || index > sheetCount())
        throw EHostError("Das Tabellenblatt " + std::to_string(index) + " gibt es nicht");
    return *sheets_[index - 1];
}

// The const overload forwards to the non-const one, so both share one bounds check.
const Worksheet& Workbook::sheet(int index) const { return const_cast<Workbook*>(this)->sheet(index); }

Worksheet* Workbook::findSheet(std::string_view name)
{
    // Sheet names compare without regard to case, as in the spreadsheet.
    auto upper = [](std::string_view s) {
        std::string u(s);
        // Only ASCII letters are folded, so "ü" and "Ü" still compare as different.
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return u;
    };
    std::string wanted = upper(name);
    for (auto& s : sheets_)
        if (upper(s->name()) == wanted) return s.get();
    return nullptr;
}

Worksheet& Workbook::sheet(std::string_view name)
{
    if (Worksheet* s = findSheet(name)) return *s;
    throw EHostError("Das Tabellenblatt „" + std::string(name) + "“ gibt es nicht");
}

Worksheet& Workbook::addSheet()
{
    // A fresh name "TabelleN" that no sheet has.
    int n = sheetCount() + 1;
    std::string name;
    // n starts after the sheet count and climbs past taken names. With sheets Tabelle1 and
    // Tabelle3, it tries Tabelle3, which is taken, and then picks Tabelle4.
    do name = "Tabelle" + std::to_string(n++);
    while (findSheet(name));
    auto sheet = std::make_unique<Worksheet>(*this, name);
    Worksheet& ref = *sheet;
    // The new sheet is inserted at position active_, directly before the active sheet.
    sheets_.insert(sheets_.begin() + active_, std::move(sheet));
    // active_ now points at the new sheet, which stands before the old active one.
    return ref;
}

void Workbook::removeSheet(Worksheet& sheet)
{
    // The last sheet can never be removed.
    if (sheetCount() <= 1) throw EHostError("Die Arbeitsmappe muss mindestens ein Tabellenblatt enthalten");
    int index = indexOf(sheet) - 1;
    if (index < 0) throw EHostError("Das Tabellenblatt gehört nicht zu dieser Arbeitsmappe");
    sheets_.erase(sheets_.begin() + index);
    // The active index moves down when the active sheet stood after the removed one, or when it is
    // now past the end. With three sheets, active_ 2 and index 2 removed, it becomes 1. Removing
    // index 0 while active_ is 0 keeps 0, which is now the next sheet.
    if (active_ > index || active_ >= sheetCount()) active_ = std::max(0, active_ - 1);
    touch();
}

int Workbook::indexOf(const Worksheet& sheet) const
{
    for (int i = 0; i < sheetCount(); ++i)
        if (sheets_[i].get() == &sheet) return i + 1;
    // 0 marks a sheet from another workbook; callers check for it.
    return 0;
}

Worksheet& Workbook::activeSheet() { return *sheets_[active_]; }
const Worksheet& Workbook::activeSheet() const { return *sheets_[active_]; }

void Workbook::activateSheet(Worksheet& sheet)
{
    int index = indexOf(sheet);
    if (!index) throw EHostError("Das Tabellenblatt gehört nicht zu dieser Arbeitsmappe");
    active_ = index - 1;
}

std::string Workbook::customProperty(const std::string& name) const
{
    auto found = customProperties_.find(name);
    // A missing property and one set to an empty value both give an empty string.
    return found == customProperties_.end() ? std::string() : found->second;
}

std::uint32_t Workbook::internStyle(const CellStyle& style)
{
    // The search runs from the end down to index 1, leaving out the reserved empty style. Styles
    // are only appended here, so indexes already issued stay valid.
    if (style.empty()) return 0;
    // The programs use a handful of styles; a linear search over them is cheap.
    for (std::size_t i = styles_.size(); i-- > 1;)
        if (styles_[i] == style) return static_cast<std::uint32_t>(i);
    styles_.push_back(style);
    return static_cast<std::uint32_t>(styles_.size() - 1);
}

void Workbook::touch()
{
    if (++generation_ == 0) {
        // After four billion changes the counter wraps; forget every cached result.
        for (auto& s : sheets_) {
            const int lastRow = s->lastRow(), lastColumn = s->lastColumn();
            // cellRef is reached only for cells that cellAt finds, so the reset creates no new
            // storage.
            for (int r = 1; r <= lastRow; ++r)
                for (int c = 1; c <= lastColumn; ++c)
                    if (s->cellAt(r, c)) s->cellRef(r, c).cacheState = 0;
        }
        // After the wrap, counting restarts at 1, so 0 is never the current generation.
        generation_ = 1;
    }
}

// ---------------------------------------------------------------- Application

Application::Application(common::LocaleSettings locale) : locale_(std::move(locale)) {}
Application::~Application() = default;

Workbook& Application::addWorkbook()
{
    // The new workbook becomes the active one.
    books_.push_back(std::make_unique<Workbook>(*this, sheetsInNewWorkbook));
    active_ = static_cast<int>(books_.size()) - 1;
    return *books_.back();
}

Workbook& Application::adoptWorkbook(std::unique_ptr<Workbook> book)
{
    books_.push_back(std::move(book));
    active_ = static_cast<int>(books_.size()) - 1;
    return *books_.back();
}

Workbook& Application::workbook(int index)
{
    if (index < 1 || index > workbookCount())
        throw EHostError("Die Arbeitsmappe " + std::to_string(index) + " gibt es nicht");
    return *books_[index - 1];
}

void Application::activateWorkbook(int index)
{
    // The call is made only for its bounds check, which throws for an unknown index.
    workbook(index);
    active_ = index - 1;
}

Workbook& Application::activeWorkbook()
{
    // active_ is -1 while no workbook is open.
    if (active_ < 0) throw EHostError("Es ist keine Arbeitsmappe geöffnet");
    return *books_[active_];
}

void Application::closeWorkbook(Workbook& book)
{
    for (std::size_t i = 0; i < books_.size(); ++i)
        if (books_[i].get() == &book) {
            books_.erase(books_.begin() + static_cast<long>(i));
            // After a close, the last remaining workbook becomes active, whichever one was active
            // before. A book that is not in the list is ignored.
            active_ = books_.empty() ? -1 : static_cast<int>(books_.size()) - 1;
            return;
        }
}

}  // namespace host
