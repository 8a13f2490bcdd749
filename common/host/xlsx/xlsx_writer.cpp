// Saving a workbook with libxlsxwriter. The model is row ordered, so every sheet is
// written row by row; libxlsxwriter can then stream the rows (constant memory mode).
#include "common/host/xlsx/xlsx_writer.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/host/model/column_runs.hpp"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace host {

namespace {

using common::EFileError;

// ---------------------------------------------------------------- errors

/// Why libxlsxwriter failed, in the words a user reads.
std::string describeLxwError(lxw_error error)
{
    struct Reason {
        lxw_error error;
        const char* text;
    };
    static const Reason reasons[] = {
        {LXW_ERROR_MEMORY_MALLOC_FAILED, "zu wenig Arbeitsspeicher"},
        {LXW_ERROR_CREATING_XLSX_FILE, "die Datei kann nicht angelegt werden"},
        {LXW_ERROR_CREATING_TMPFILE, "eine temporäre Datei kann nicht angelegt werden"},
        {LXW_ERROR_READING_TMPFILE, "eine temporäre Datei kann nicht gelesen werden"},
        {LXW_ERROR_ZIP_FILE_OPERATION, "die Datei kann nicht geschrieben werden"},
        {LXW_ERROR_ZIP_PARAMETER_ERROR, "Fehler beim Packen der Datei"},
        {LXW_ERROR_ZIP_BAD_ZIP_FILE, "Fehler beim Packen der Datei"},
        {LXW_ERROR_ZIP_INTERNAL_ERROR, "Fehler beim Packen der Datei"},
        {LXW_ERROR_ZIP_FILE_ADD, "die Datei kann nicht geschrieben werden"},
        {LXW_ERROR_ZIP_CLOSE, "die Datei kann nicht abgeschlossen werden"},
        {LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED, "ein Tabellenname ist länger als 31 Zeichen"},
        {LXW_ERROR_INVALID_SHEETNAME_CHARACTER, "ein Tabellenname enthält ein unzulässiges Zeichen"},
        {LXW_ERROR_SHEETNAME_START_END_APOSTROPHE, "ein Tabellenname beginnt oder endet mit einem Apostroph"},
        {LXW_ERROR_SHEETNAME_ALREADY_USED, "ein Tabellenname kommt doppelt vor"},
        {LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, "ein Text ist länger als 32767 Zeichen"},
    };
    for (const Reason& r : reasons)
        if (r.error == error) return r.text;
    return std::string("interner Fehler (") + lxw_strerror(error) + ")";
}

[[noreturn]] void failSaving(const std::string& path, const std::string& reason)
{
    throw EFileError("Die Datei „" + path + "“ kann nicht gespeichert werden: " + reason);
}

/// Sends what is written to standard error nowhere while it lives.
class SilencedStderr {
public:
    SilencedStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) ::close(nowhere);
    }
    ~SilencedStderr()
    {
        std::fflush(stderr);
        if (saved_ < 0) return;
        const int keep = errno;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        errno = keep;
    }
    SilencedStderr(const SilencedStderr&) = delete;
    SilencedStderr& operator=(const SilencedStderr&) = delete;

private:
    int saved_ = -1;
};

// ---------------------------------------------------------------- the file on disk

/// A new, empty file beside the final one, created exclusively under a fresh name with the
/// usual permissions. Removed unless `commit` renames it to the final name.
class PendingFile {
public:
    explicit PendingFile(const std::string& finalPath) : finalPath_(finalPath)
    {
        std::filesystem::path target(finalPath);
        std::filesystem::path folder = target.parent_path();
        if (folder.empty()) folder = ".";
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, "%012llx",
                          static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
            // The final name, cut so that the temporary one stays within the name limit.
            std::string stem(common::utf8Prefix(target.filename().string(), 100));
            std::filesystem::path candidate = folder / ("." + stem + "." + suffix + ".tmp");
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                path_ = candidate.string();
                return;
            }
            if (errno != EEXIST) failSaving(finalPath, common::systemErrorText(errno));
        }
        failSaving(finalPath, "keine temporäre Datei im Zielordner möglich");
    }
    ~PendingFile()
    {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& path() const { return path_; }

    /// Flushes the complete file to the disk when asked and gives it the final name.
    void commit(bool sync)
    {
        if (sync) {
            int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) {
                int err = errno;
                if (fd >= 0) ::close(fd);
                failSaving(finalPath_, common::systemErrorText(err));
            }
            ::close(fd);
        }
        // A file that is replaced keeps its permissions.
        struct stat old {};
        if (::stat(finalPath_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::chmod(path_.c_str(), old.st_mode & 07777);
        if (std::rename(path_.c_str(), finalPath_.c_str()) != 0) failSaving(finalPath_, common::systemErrorText(errno));
        path_.clear();
    }

private:
    std::string finalPath_;
    std::string path_;
};

/// Closes (and so writes) a libxlsxwriter workbook exactly once.
class LxwBook {
public:
    LxwBook(const std::string& tempPath, bool constantMemory)
    {
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = nullptr;       // anonymous temporary files
        options.use_zip64 = LXW_FALSE;  // not needed below 4 GB, and not every reader takes it
        book_ = workbook_new_opt(tempPath.c_str(), &options);
    }
    ~LxwBook()
    {
        if (book_) workbook_close(book_);
    }
    LxwBook(const LxwBook&) = delete;
    LxwBook& operator=(const LxwBook&) = delete;

    lxw_workbook* get() const { return book_; }
    lxw_error close()
    {
        lxw_workbook* b = std::exchange(book_, nullptr);
        return workbook_close(b);
    }

private:
    lxw_workbook* book_ = nullptr;
};

// ---------------------------------------------------------------- formats

lxw_color_t lxwColor(std::uint32_t rgb) { return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb; }

std::optional<std::uint8_t> lxwAlignment(int alignment)
{
    struct Pair {
        int host;
        std::uint8_t lxw;
    };
    static const Pair pairs[] = {
        {xl::HAlignRight, LXW_ALIGN_RIGHT},
        {xl::HAlignCenter, LXW_ALIGN_CENTER},
        {xl::HAlignLeft, LXW_ALIGN_LEFT},
    };
    for (const Pair& p : pairs)
        if (p.host == alignment) return p.lxw;
    return std::nullopt;  // general
}

/// One libxlsxwriter format per distinct effective style (column style overlaid by cell
/// style). The pairs of style indexes are looked up in a table, so a cell costs an index.
class FormatCache {
public:
    FormatCache(lxw_workbook* lxw, const Workbook& book) : lxw_(lxw), book_(book) {}

    lxw_format* get(std::uint32_t columnStyle, std::uint32_t cellStyle)
    {
        if (columnStyle >= byPair_.size()) byPair_.resize(columnStyle + 1);
        auto& row = byPair_[columnStyle];
        if (cellStyle >= row.size()) row.resize(std::max<std::size_t>(cellStyle + 1, book_.styleCount()), kUnknown);
        lxw_format*& slot = row[cellStyle];
        if (slot == kUnknown) slot = make(book_.style(columnStyle).overlaid(book_.style(cellStyle)));
        return slot;
    }

private:
    lxw_format* make(const CellStyle& style)
    {
        if (style.empty()) return nullptr;
        for (const auto& [known, format] : made_)
            if (known == style) return format;
        lxw_format* f = workbook_add_format(lxw_);
        if (!f) throw std::bad_alloc();
        if (style.numberFormat) format_set_num_format(f, common::validUtf8(*style.numberFormat).c_str());
        if (style.bold.value_or(false)) format_set_bold(f);
        if (style.fontColor) format_set_font_color(f, lxwColor(bgrToRgb(*style.fontColor)));
        if (style.interiorColorIndex) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxwColor(paletteRgb(*style.interiorColorIndex)));
        }
        if (style.horizontalAlignment)
            if (auto a = lxwAlignment(*style.horizontalAlignment)) format_set_align(f, *a);
        if (style.borders) {
            std::uint8_t edges = *style.borders;
            if (edges & BorderLeft) format_set_left(f, LXW_BORDER_HAIR);
            if (edges & BorderRight) format_set_right(f, LXW_BORDER_HAIR);
            if (edges & BorderTop) format_set_top(f, LXW_BORDER_HAIR);
            if (edges & BorderBottom) format_set_bottom(f, LXW_BORDER_HAIR);
        }
        made_.emplace_back(style, f);
        return f;
    }

    // Marks a pair of styles whose format is not made yet (nullptr means "no format").
    static inline lxw_format unknownMark_{};
    static inline lxw_format* const kUnknown = &unknownMark_;
    lxw_workbook* lxw_;
    const Workbook& book_;
    std::vector<std::vector<lxw_format*>> byPair_;
    std::vector<std::pair<CellStyle, lxw_format*>> made_;
};

// ---------------------------------------------------------------- addresses

/// A range address of the page setup ("$A:$F", "$7:$7", "$A$1:$F$20") as zero-based
/// first/last row and column; whole columns span all rows and whole rows all columns.
struct Area {
    lxw_row_t firstRow, lastRow;
    lxw_col_t firstColumn, lastColumn;
};

std::optional<Area> parseArea(std::string_view address)
{
    std::string_view a = address, b = address;
    if (auto colon = address.find(':'); colon != std::string_view::npos) {
        a = address.substr(0, colon);
        b = address.substr(colon + 1);
    }
    auto p = parseAddressPart(a), q = parseAddressPart(b);
    if (!p || !q) return std::nullopt;
    bool p_hasRow = p->row != 0, q_hasRow = q->row != 0;
    bool p_hasCol = p->column != 0, q_hasCol = q->column != 0;
    if (p_hasRow != q_hasRow || p_hasCol != q_hasCol) return std::nullopt;
    Area area{};
    area.firstRow = p_hasRow ? static_cast<lxw_row_t>(std::min(p->row, q->row) - 1) : 0;
    area.lastRow = p_hasRow ? static_cast<lxw_row_t>(std::max(p->row, q->row) - 1) : LXW_ROW_MAX - 1;
    area.firstColumn = p_hasCol ? static_cast<lxw_col_t>(std::min(p->column, q->column) - 1) : 0;
    area.lastColumn = p_hasCol ? static_cast<lxw_col_t>(std::max(p->column, q->column) - 1) : LXW_COL_MAX - 1;
    return area;
}

// ---------------------------------------------------------------- one sheet

class SheetWriter {
public:
    SheetWriter(const Worksheet& sheet, lxw_worksheet* out, FormatCache& formats, const std::string& path)
        : sheet_(sheet), out_(out), formats_(formats), path_(path)
    {
    }

    void write()
    {
        writeColumns();
        writeRows();
        writeView();
        writePageSetup();
    }

private:
    void check(lxw_error error, int row, int column)
    {
        if (error == LXW_NO_ERROR) return;
        failSaving(path_, "Tabelle „" + sheet_.name() + "“, Zelle " + columnName(column) + std::to_string(row) +
                              ": " + describeLxwError(error));
    }

    std::uint32_t columnStyle(int column) const
    {
        return column <= static_cast<int>(columnStyles_.size()) ? columnStyles_[column - 1] : 0;
    }

    // Column settings, runs of equal neighbours merged into one entry ("E:H").
    void writeColumns()
    {
        int last = sheet_.lastSetColumn();
        columnStyles_.assign(last, 0);
        for (int c = 1; c <= last; ++c) columnStyles_[c - 1] = sheet_.columnSettings(c)->style;
        for (const ColumnRun& run : columnRuns(sheet_)) {
            lxw_format* format = formats_.get(run.settings.style, 0);
            check(worksheet_set_column_opt(out_, static_cast<lxw_col_t>(run.first - 1),
                                           static_cast<lxw_col_t>(run.last - 1),
                                           run.settings.width.value_or(LXW_DEF_COL_WIDTH), format, nullptr),
                  1, run.first);
        }
    }

    void writeRows()
    {
        const auto& outline = sheet_.rowOutlineLevels();
        int lastRow = std::max(sheet_.lastRow(), static_cast<int>(outline.size()));
        int lastColumn = sheet_.lastColumn();
        std::string repaired;
        for (int r = 1; r <= lastRow; ++r) {
            auto row = static_cast<lxw_row_t>(r - 1);
            if (std::uint8_t level = sheet_.rowOutlineLevel(r)) {
                lxw_row_col_options options{};
                options.level = level;
                check(worksheet_set_row_opt(out_, row, LXW_DEF_ROW_HEIGHT, nullptr, &options), r, 1);
            }
            if (r > sheet_.lastRow()) continue;
            for (int c = 1; c <= lastColumn; ++c) {
                const Cell* cell = sheet_.cellAt(r, c);
                if (!cell) break;  // the row ends here
                if (cell->kind == CellKind::Empty && cell->style == 0) continue;
                auto col = static_cast<lxw_col_t>(c - 1);
                lxw_format* format = formats_.get(columnStyle(c), cell->style);
                switch (cell->kind) {
                case CellKind::Empty: check(worksheet_write_blank(out_, row, col, format), r, c); break;
                case CellKind::Number:
                    if (std::isfinite(cell->number))
                        check(worksheet_write_number(out_, row, col, cell->number, format), r, c);
                    else  // no spreadsheet stores these as numbers; keep what the cell shows
                        check(worksheet_write_string(out_, row, col, sheet_.displayText(r, c).c_str(), format), r, c);
                    break;
                case CellKind::Text:
                    check(worksheet_write_string(out_, row, col, cellText(cell->text, repaired), format), r, c);
                    break;
                case CellKind::Formula: writeFormula(r, c, *cell, format, repaired); break;
                }
            }
        }
    }

    void writeFormula(int r, int c, const Cell& cell, lxw_format* format, std::string& repaired)
    {
        auto row = static_cast<lxw_row_t>(r - 1);
        auto col = static_cast<lxw_col_t>(c - 1);
        const char* formula = utf8(cell.text, repaired);
        FormulaValue value = sheet_.formulaValue(r, c);
        switch (value.kind) {
        case FormulaValue::Kind::Number:
            if (std::isfinite(value.number)) {
                check(worksheet_write_formula_num(out_, row, col, formula, format, value.number), r, c);
                return;
            }
            break;
        case FormulaValue::Kind::Error:
            // libxlsxwriter stores no error type; the error's text is what a reader shows
            // until it computes the formula again.
            check(worksheet_write_formula_str(out_, row, col, formula, format, value.error.c_str()), r, c);
            return;
        case FormulaValue::Kind::None: break;
        }
        // No stored result: readers compute the formula themselves.
        check(worksheet_write_formula_str(out_, row, col, formula, format, ""), r, c);
    }

    /// The text as valid UTF-8; a copy is made only when it has to be repaired.
    static const char* utf8(const std::string& text, std::string& repaired)
    {
        if (common::isValidUtf8(text)) return text.c_str();
        repaired = common::validUtf8(text);
        return repaired.c_str();
    }

    /// A cell text as the file keeps it: valid UTF-8 in which every character survives.
    /// XML 1.0 cannot carry NUL, the other C0 controls but tab and line feed, U+FFFE and
    /// U+FFFF, and a reader turns a raw carriage return into a line feed; these are
    /// written as "_xHHHH_", which readers decode back to the character. A text that holds
    /// such a sequence itself gets its "_" written as "_x005F_" so it stays literal.
    /// Works on the whole string: a NUL must not end the text early.
    static const char* cellText(const std::string& text, std::string& repaired)
    {
        if (storableAsIs(text)) return text.c_str();
        std::string_view v = text;
        if (!common::isValidUtf8(text)) {
            repaired = common::validUtf8(text);
            v = repaired;
        }
        if (!needsEscaping(v)) return v.data();
        std::string out;
        out.reserve(v.size() + 16);
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto byte = static_cast<unsigned char>(v[i]);
            if (byte < 0x20 && byte != '\t' && byte != '\n') {
                appendEscape(out, byte);
            } else if (nonCharacterAt(v, i)) {
                appendEscape(out, byte == 0xEF && v[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
                i += 2;
            } else {
                if (escapeLikeAt(v, i)) out += "_x005F";
                out += v[i];
            }
        }
        repaired = std::move(out);
        return repaired.c_str();
    }

    /// Whether a text goes to the file as it stands: valid UTF-8 without a character that
    /// is written as "_xHHHH_" and without a sequence that reads like one. Most cell texts
    /// are, and one pass tells it: only the runs of non-ASCII bytes are checked as UTF-8,
    /// for an ASCII byte never stands inside a multi-byte character. U+FFFE and U+FFFF lie
    /// within such a run, and their first byte EF can only begin a character.
    static bool storableAsIs(std::string_view s)
    {
        std::size_t i = 0;
        while (i < s.size()) {
            auto byte = static_cast<unsigned char>(s[i]);
            if (byte >= 0x80) {
                std::size_t end = i + 1;
                while (end < s.size() && static_cast<unsigned char>(s[end]) >= 0x80) ++end;
                std::string_view run = s.substr(i, end - i);
                if (!common::isValidUtf8(run) || run.find("\xEF\xBF\xBE") != std::string_view::npos ||
                    run.find("\xEF\xBF\xBF") != std::string_view::npos)
                    return false;
                i = end;
                continue;
            }
            if ((byte < 0x20 && byte != '\t' && byte != '\n') || escapeLikeAt(s, i)) return false;
            ++i;
        }
        return true;
    }

    static bool needsEscaping(std::string_view s)
    {
        for (std::size_t i = 0; i < s.size(); ++i) {
            auto byte = static_cast<unsigned char>(s[i]);
            if ((byte < 0x20 && byte != '\t' && byte != '\n') || nonCharacterAt(s, i) || escapeLikeAt(s, i))
                return true;
        }
        return false;
    }

    /// U+FFFE or U+FFFF (UTF-8 EF BF BE / EF BF BF) starts at i.
    static bool nonCharacterAt(std::string_view s, std::size_t i)
    {
        return i + 2 < s.size() && s[i] == '\xEF' && s[i + 1] == '\xBF' && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF');
    }

    static void appendEscape(std::string& out, unsigned codePoint)
    {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "_x%04X_", codePoint);
        out += buffer;
    }

    static bool escapeLikeAt(std::string_view s, std::size_t i)
    {
        if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
        for (std::size_t k = i + 2; k < i + 6; ++k)
            if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
        return true;
    }

    void writeView()
    {
        const SheetView& view = sheet_.view();
        worksheet_set_zoom(out_, static_cast<std::uint16_t>(std::clamp(view.zoom, 10, 400)));
        auto splitRow = static_cast<lxw_row_t>(std::clamp(view.splitRow, 0, LXW_ROW_MAX - 1));
        auto splitColumn = static_cast<lxw_col_t>(std::clamp(view.splitColumn, 0, LXW_COL_MAX - 1));
        if (splitRow || splitColumn) {
            if (view.freezePanes) {
                worksheet_freeze_panes(out_, splitRow, splitColumn);
            } else {
                // A plain split lies at the edge of the split rows and columns, measured in the
                // default row height (points) and column width (characters).
                worksheet_split_panes(out_, splitRow * LXW_DEF_ROW_HEIGHT, splitColumn * LXW_DEF_COL_WIDTH);
            }
        }
        auto selRow = static_cast<lxw_row_t>(sheet_.selectedRow() - 1);
        auto selCol = static_cast<lxw_col_t>(sheet_.selectedColumn() - 1);
        if (selRow || selCol) worksheet_set_selection(out_, selRow, selCol, selRow, selCol);
    }

    void writePageSetup()
    {
        const PageSetup& page = sheet_.pageSetup();
        if (page.zoom) worksheet_set_print_scale(out_, static_cast<std::uint16_t>(std::clamp(*page.zoom, 10, 400)));
        if (page.fitToPages)
            worksheet_fit_to_pages(out_, static_cast<std::uint16_t>(std::clamp(page.fitToPages->wide, 0, 32767)),
                                   static_cast<std::uint16_t>(std::clamp(page.fitToPages->tall, 0, 32767)));
        if (page.paperSize > 0 && page.paperSize <= 255)
            worksheet_set_paper(out_, static_cast<std::uint8_t>(page.paperSize));
        if (page.orientation == xl::Landscape) worksheet_set_landscape(out_);
        if (auto rows = parseArea(page.printTitleRows))
            check(worksheet_repeat_rows(out_, rows->firstRow, rows->lastRow), 1, 1);
        if (auto area = parseArea(page.printArea))
            check(worksheet_print_area(out_, area->firstRow, area->firstColumn, area->lastRow, area->lastColumn), 1, 1);
        if (page.centerHorizontally) worksheet_center_horizontally(out_);
        // The model keeps points, as the spreadsheet does; the file keeps inches.
        auto inches = [](const std::optional<double>& points) { return points ? std::max(0.0, *points / 72.0) : -1.0; };
        if (page.leftMargin || page.rightMargin || page.topMargin || page.bottomMargin)
            worksheet_set_margins(out_, inches(page.leftMargin), inches(page.rightMargin), inches(page.topMargin),
                                  inches(page.bottomMargin));
        // libxlsxwriter's setter refuses a margin of 0, which the programs do set.
        if (page.headerMargin) out_->margin_header = inches(page.headerMargin);
        if (page.footerMargin) out_->margin_footer = inches(page.footerMargin);
    }

    const Worksheet& sheet_;
    lxw_worksheet* out_;
    FormatCache& formats_;
    const std::string& path_;
    std::vector<std::uint32_t> columnStyles_;
};

}  // namespace

void writeXlsx(const Workbook& book, const std::string& path) { writeXlsx(book, path, XlsxWriteOptions{}); }

void writeXlsx(const Workbook& book, const std::string& path, const XlsxWriteOptions& options)
{
    PendingFile file(path);
    {
        LxwBook lxw(file.path(), options.constantMemory);
        if (!lxw.get()) failSaving(path, "die Datei kann nicht angelegt werden");
        FormatCache formats(lxw.get(), book);
        const Worksheet& active = book.activeSheet();
        for (int i = 1; i <= book.sheetCount(); ++i) {
            const Worksheet& sheet = book.sheet(i);
            std::string name = common::validUtf8(sheet.name());
            if (lxw_error e = workbook_validate_sheet_name(lxw.get(), name.c_str()))
                failSaving(path, "Tabelle „" + name + "“: " + describeLxwError(e));
            lxw_worksheet* out = workbook_add_worksheet(lxw.get(), name.c_str());
            if (!out) failSaving(path, "Tabelle „" + name + "“ kann nicht angelegt werden");
            if (&sheet == &active) worksheet_activate(out);
            SheetWriter(sheet, out, formats, path).write();
        }
        for (const auto& [name, text] : book.customProperties()) {
            std::string validName = common::validUtf8(name), validText = common::validUtf8(text);
            if (lxw_error e = workbook_set_custom_property_string(lxw.get(), validName.c_str(), validText.c_str()))
                failSaving(path, "Dokumenteigenschaft „" + validName + "“: " + describeLxwError(e));
        }
        errno = 0;
        lxw_error closed = LXW_NO_ERROR;
        {
            // libxlsxwriter prints its own failures ("[ERROR][packager.c:...]") to the
            // terminal; the person gets ours, with the system's reason where there is one.
            SilencedStderr quiet;
            closed = lxw.close();
        }
        if (closed) {
            const int systemError = errno;
            failSaving(path, describeLxwError(closed) +
                                 (systemError != 0 ? ".\n" + common::systemErrorText(systemError) : std::string()));
        }
    }
    file.commit(options.syncToDisk);
}

}  // namespace host
