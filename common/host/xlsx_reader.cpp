// Reads an Office Open XML workbook (.xlsx, .xlsm) as Excel, LibreOffice or this host saved
// it. The package is a ZIP archive of XML parts; the parts we need are found through the
// relationship parts, not by fixed names, because every program names them its own way.
//
// Values come as their writers stored them: a formula keeps both its text and the result the
// saving program computed, so the workbook shows the figures the user saw there even where
// this host does not compute the formula itself.
#include "common/host/package_reading.hpp"
#include "common/host/xlsx_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/host/formula.hpp"
#include "common/host/zip_archive.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// The spreadsheet allows as many sheets as memory holds; a hostile file must not.
constexpr int kMaxSheets = 4096;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ------------------------------------------------------------------ XML helpers
// Writers differ in namespace prefixes ("x:row" from some libraries), so elements and
// attributes are matched by their local names.

std::string_view localName(const char* name)
{
    std::string_view n(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c.name()) == name) return c;
    return {};
}

template <class F> void forEachChild(pugi::xml_node node, std::string_view name, F&& visit)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c.name()) == name) visit(c);
}

pugi::xml_attribute attr(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (localName(a.name()) == name) return a;
    return {};
}

std::string_view attrText(pugi::xml_node node, std::string_view name) { return attr(node, name).value(); }

bool attrFlag(pugi::xml_node node, std::string_view name, bool absent)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a) return absent;
    std::string_view v = a.value();
    return v == "1" || v == "true" || v == "on";
}

std::optional<long long> toInteger(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> toDouble(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> attrInteger(pugi::xml_node node, std::string_view name)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a) return std::nullopt;
    return toInteger(a.value());
}

std::optional<double> attrDouble(pugi::xml_node node, std::string_view name)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a) return std::nullopt;
    return toDouble(a.value());
}

// Cell texts carry characters XML cannot hold as "_xHHHH_" ("_x000D_" for a carriage
// return, "_x005F_" for a literal underscore before such a pattern).
std::string decodeCellText(std::string_view text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    if (text.find("_x") == std::string_view::npos) {
        out.assign(text);
    } else {
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
                int a = hex(text[i + 2]), b = hex(text[i + 3]), c = hex(text[i + 4]), d = hex(text[i + 5]);
                if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
                    common::appendCodePoint(out, static_cast<long>(a << 12 | b << 8 | c << 4 | d));
                    i += 7;
                    continue;
                }
            }
            out += text[i++];
        }
    }
    return common::isValidUtf8(out) ? out : common::validUtf8(out);
}

/// The text of a string item: a plain <t>, or the <t> of every rich-text run in order.
/// Phonetic guides (<rPh>) are not part of the text.
std::string stringItemText(pugi::xml_node item)
{
    std::string text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view name = localName(c.name());
        if (name == "t") text += c.text().get();
        else if (name == "r") text += child(c, "t").text().get();
    }
    return decodeCellText(text);
}

struct CellAddress {
    int row = 0;
    int column = 0;
};

/// "C8" -> row 8, column 3; nullopt when it is not a single cell's address in the sheet.
std::optional<CellAddress> parseCellAddress(std::string_view ref)
{
    std::size_t i = 0;
    int column = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        if (i >= 3) return std::nullopt;
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size() || ref.size() - i > 7) return std::nullopt;
    auto row = toInteger(ref.substr(i));
    if (!row || ref[i] == '+' || ref[i] == '-' || *row < 1 || *row > kMaxRows || column > kMaxColumns)
        return std::nullopt;
    return CellAddress{static_cast<int>(*row), column};
}

/// Whether a text is one of the spreadsheet's error values.
bool isErrorText(std::string_view text)
{
    static const std::string_view errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    return std::find(std::begin(errors), std::end(errors), text) != std::end(errors);
}

// ------------------------------------------------------------------ shared formulas

/// A shared formula's text moved from its master cell by (rows, columns), as the
/// spreadsheet fills a formula down or across: relative references move, those with "$"
/// stay. A reference moved off the sheet becomes "#REF!".
///
///     shiftFormula("ROUND($C$8*E8,2)", 2, 0)  // "ROUND($C$8*E10,2)"
std::string shiftFormula(std::string_view f, int rows, int columns)
{
    std::string out;
    out.reserve(f.size() + 8);
    auto isWordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '.' || c == '\\' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    auto lastSignificant = [&]() -> char {
        for (std::size_t k = out.size(); k-- > 0;)
            if (out[k] != ' ') return out[k];
        return 0;
    };
    std::size_t i = 0;
    while (i < f.size()) {
        char ch = f[i];
        if (ch == '"' || ch == '\'') {  // string literal or quoted sheet name, kept as is
            std::size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == ch) {
                    if (j + 1 < f.size() && f[j + 1] == ch) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (ch == '[') {  // structured or external reference, kept as is
            std::size_t j = i;
            int depth = 0;
            while (j < f.size()) {
                if (f[j] == '[') ++depth;
                if (f[j] == ']' && --depth == 0) break;
                ++j;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (!isWordChar(ch)) {
            out += ch;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < f.size() && isWordChar(f[j])) ++j;
        std::string_view token = f.substr(i, j - i);
        char next = j < f.size() ? f[j] : 0;
        bool rangeSide = next == ':' || lastSignificant() == ':';
        i = j;
        if (next == '(' || next == '!') {  // a function's or a sheet's name
            out.append(token);
            continue;
        }
        // Split "$C$8" into its parts.
        std::size_t k = 0;
        bool absColumn = k < token.size() && token[k] == '$';
        if (absColumn) ++k;
        std::size_t lettersStart = k;
        while (k < token.size() && std::isalpha(static_cast<unsigned char>(token[k]))) ++k;
        std::string_view letters = token.substr(lettersStart, k - lettersStart);
        bool absRow = k < token.size() && token[k] == '$';
        if (absRow) ++k;
        std::string_view digits = token.substr(k);
        bool digitsOnly = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        int column = letters.size() <= 3 && !letters.empty() ? columnNumber(letters) : 0;
        long long row = digitsOnly && digits.size() <= 7 ? toInteger(digits).value_or(0) : 0;
        if (row > kMaxRows) row = 0;

        auto moved = [](long long value, bool fixed, int by, long long max) -> long long {
            if (fixed) return value;
            value += by;
            return value < 1 || value > max ? 0 : value;
        };
        std::string piece;
        bool ref = false;
        if (column && row >= 1) {  // a cell: C8, $C8, C$8, $C$8
            long long c = moved(column, absColumn, columns, kMaxColumns);
            long long r = moved(row, absRow, rows, kMaxRows);
            ref = true;
            if (c && r)
                piece = (absColumn ? "$" : "") + columnName(static_cast<int>(c)) + (absRow ? "$" : "") +
                        std::to_string(r);
        } else if (rangeSide && column && digits.empty() && !absRow) {  // a whole column: C:E
            long long c = moved(column, absColumn, columns, kMaxColumns);
            ref = true;
            if (c) piece = (absColumn ? "$" : "") + columnName(static_cast<int>(c));
        } else if (rangeSide && letters.empty() && !absColumn && row >= 1) {  // whole rows: 7:9
            long long r = moved(row, absRow, rows, kMaxRows);
            ref = true;
            if (r) piece = (absRow ? "$" : "") + std::to_string(r);
        }
        if (!ref) out.append(token);
        else out += piece.empty() ? "#REF!" : piece;
    }
    return out;
}

// ------------------------------------------------------------------ styles

std::string_view builtInNumberFormat(long long id)
{
    // The number formats every spreadsheet program knows by id without storing them.
    static const std::map<long long, std::string_view> formats = {
        {1, "0"},           {2, "0.00"},         {3, "#,##0"},          {4, "#,##0.00"},
        {9, "0%"},          {10, "0.00%"},       {11, "0.00E+00"},      {12, "# ?/?"},
        {13, "# ?\?/??"},   {14, "mm-dd-yy"},    {15, "d-mmm-yy"},      {16, "d-mmm"},
        {17, "mmm-yy"},     {18, "h:mm AM/PM"},  {19, "h:mm:ss AM/PM"}, {20, "h:mm"},
        {21, "h:mm:ss"},    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"},
        {46, "[h]:mm:ss"},  {47, "mmss.0"},      {48, "##0.0E+0"},      {49, "@"}};
    auto it = formats.find(id);
    return it == formats.end() ? std::string_view{} : it->second;
}

/// The colours of the workbook's theme by the index cells use: light 1, dark 1, light 2,
/// dark 2, six accents, hyperlink, followed hyperlink (the file lists the darks first).
std::vector<std::uint32_t> readThemeColors(pugi::xml_node theme)
{
    pugi::xml_node scheme = child(child(theme, "themeElements"), "clrScheme");
    std::vector<std::uint32_t> colors;
    for (pugi::xml_node slot = scheme.first_child(); slot; slot = slot.next_sibling()) {
        if (slot.type() != pugi::node_element) continue;
        pugi::xml_node value = slot.first_child();
        std::string_view hex = localName(value.name()) == "sysClr" ? attrText(value, "lastClr") : attrText(value, "val");
        std::uint32_t rgb = 0;
        auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
        if (ec != std::errc() || end != hex.data() + hex.size()) rgb = 0;
        colors.push_back(rgb & 0xFFFFFF);
    }
    if (colors.size() >= 4) {
        std::swap(colors[0], colors[1]);
        std::swap(colors[2], colors[3]);
    }
    return colors;
}

/// A colour lightened (tint > 0) or darkened (tint < 0) in its luminance, as a theme
/// colour's tint asks.
std::uint32_t tinted(std::uint32_t rgb, double tint)
{
    double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    double high = std::max({r, g, b}), low = std::min({r, g, b});
    double hue = 0, saturation = 0, lum = (high + low) / 2;
    if (high > low) {
        double d = high - low;
        saturation = lum > 0.5 ? d / (2 - high - low) : d / (high + low);
        if (high == r) hue = (g - b) / d + (g < b ? 6 : 0);
        else if (high == g) hue = (b - r) / d + 2;
        else hue = (r - g) / d + 4;
        hue /= 6;
    }
    lum = tint < 0 ? lum * (1 + tint) : lum * (1 - tint) + tint;
    auto channel = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double q = lum < 0.5 ? lum * (1 + saturation) : lum + saturation - lum * saturation;
    double p = 2 * lum - q;
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    if (saturation == 0) return byte(lum) << 16 | byte(lum) << 8 | byte(lum);
    return byte(channel(p, q, hue + 1.0 / 3)) << 16 | byte(channel(p, q, hue)) << 8 | byte(channel(p, q, hue - 1.0 / 3));
}

/// The colour of a <color>/<fgColor> element as 0xRRGGBB: direct, from the palette or from
/// the theme. System colours give none: the program's default.
std::optional<std::uint32_t> elementRgb(pugi::xml_node color, const std::vector<std::uint32_t>& theme)
{
    if (!color) return std::nullopt;
    if (auto index = attrInteger(color, "theme")) {
        if (*index < 0 || *index >= static_cast<long long>(theme.size())) return std::nullopt;
        std::uint32_t rgb = theme[static_cast<std::size_t>(*index)];
        if (auto tint = attrDouble(color, "tint"); tint && *tint >= -1 && *tint <= 1 && *tint != 0)
            rgb = tinted(rgb, *tint);
        return rgb;
    }
    std::string_view rgb = attrText(color, "rgb");
    if (rgb.size() == 8 || rgb.size() == 6) {
        std::uint32_t value = 0;
        auto [end, ec] = std::from_chars(rgb.data(), rgb.data() + rgb.size(), value, 16);
        if (ec == std::errc() && end == rgb.data() + rgb.size()) return value & 0xFFFFFF;
        return std::nullopt;
    }
    if (auto indexed = attrInteger(color, "indexed")) {
        // Indexes 0 to 7 repeat the first eight palette colours, 8 to 63 are the palette.
        if (*indexed >= 0 && *indexed <= 7) return paletteRgb(static_cast<int>(*indexed) + 1);
        if (*indexed >= 8 && *indexed <= 63) return paletteRgb(static_cast<int>(*indexed) - 7);
    }
    return std::nullopt;
}

/// The default-palette index of a fill colour: the exact entry, else the nearest one.
/// The palette holds some colours twice; the indexes the programs set win.
int paletteIndexOf(std::uint32_t rgb)
{
    static const int preferred[] = {15, 34, 36};
    for (int index : preferred)
        if (paletteRgb(index) == rgb) return index;
    int best = 1;
    long bestDistance = -1;
    for (int index = 1; index <= 56; ++index) {
        std::uint32_t p = paletteRgb(index);
        long dr = static_cast<long>((p >> 16) & 0xFF) - static_cast<long>((rgb >> 16) & 0xFF);
        long dg = static_cast<long>((p >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
        long db = static_cast<long>(p & 0xFF) - static_cast<long>(rgb & 0xFF);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

/// The cell formats (cellXfs) of styles.xml as the host's styles, by xf index.
std::vector<CellStyle> readStyles(pugi::xml_node styleSheet, const std::vector<std::uint32_t>& theme)
{
    std::unordered_map<long long, std::string> numberFormats;
    forEachChild(child(styleSheet, "numFmts"), "numFmt", [&](pugi::xml_node n) {
        if (auto id = attrInteger(n, "numFmtId"))
            numberFormats[*id] = common::validUtf8(attrText(n, "formatCode"));
    });

    struct Font {
        bool bold = false;
        std::optional<std::uint32_t> rgb;
    };
    std::vector<Font> fonts;
    forEachChild(child(styleSheet, "fonts"), "font", [&](pugi::xml_node n) {
        Font font;
        if (pugi::xml_node b = child(n, "b")) font.bold = attrFlag(b, "val", true);
        font.rgb = elementRgb(child(n, "color"), theme);
        fonts.push_back(font);
    });

    std::vector<std::optional<int>> fills;
    forEachChild(child(styleSheet, "fills"), "fill", [&](pugi::xml_node n) {
        std::optional<int> index;
        pugi::xml_node pattern = child(n, "patternFill");
        std::string_view type = attrText(pattern, "patternType");
        if (pattern && !type.empty() && type != "none") {
            if (auto rgb = elementRgb(child(pattern, "fgColor"), theme)) index = paletteIndexOf(*rgb);
        }
        fills.push_back(index);
    });

    std::vector<std::uint8_t> borders;
    forEachChild(child(styleSheet, "borders"), "border", [&](pugi::xml_node n) {
        static const std::pair<std::string_view, std::uint8_t> sides[] = {
            {"left", BorderLeft}, {"start", BorderLeft}, {"right", BorderRight},
            {"end", BorderRight}, {"top", BorderTop},    {"bottom", BorderBottom}};
        std::uint8_t bits = 0;
        for (auto [name, bit] : sides) {
            std::string_view style = attrText(child(n, name), "style");
            if (!style.empty() && style != "none") bits |= bit;
        }
        borders.push_back(bits);
    });

    // The default font's colour is no setting of a cell; any other is.
    std::optional<std::uint32_t> defaultFontRgb = fonts.empty() ? std::nullopt : fonts.front().rgb;

    static const std::pair<std::string_view, int> alignments[] = {
        {"left", xl::HAlignLeft}, {"center", xl::HAlignCenter}, {"right", xl::HAlignRight}};

    std::vector<CellStyle> styles;
    forEachChild(child(styleSheet, "cellXfs"), "xf", [&](pugi::xml_node xf) {
        CellStyle s;
        long long formatId = attrInteger(xf, "numFmtId").value_or(0);
        if (auto custom = numberFormats.find(formatId); custom != numberFormats.end()) {
            if (custom->second != "General") s.numberFormat = custom->second;
        } else if (std::string_view code = builtInNumberFormat(formatId); !code.empty()) {
            s.numberFormat = std::string(code);
        }
        long long fontId = attrInteger(xf, "fontId").value_or(0);
        if (fontId >= 0 && fontId < static_cast<long long>(fonts.size())) {
            const Font& font = fonts[static_cast<std::size_t>(fontId)];
            if (font.bold) s.bold = true;
            if (font.rgb && font.rgb != defaultFontRgb) {
                std::uint32_t rgb = *font.rgb;  // the host keeps font colours as BGR numbers
                s.fontColor = static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
            }
        }
        long long fillId = attrInteger(xf, "fillId").value_or(0);
        if (fillId >= 0 && fillId < static_cast<long long>(fills.size()))
            s.interiorColorIndex = fills[static_cast<std::size_t>(fillId)];
        long long borderId = attrInteger(xf, "borderId").value_or(0);
        if (borderId >= 0 && borderId < static_cast<long long>(borders.size()) &&
            borders[static_cast<std::size_t>(borderId)])
            s.borders = borders[static_cast<std::size_t>(borderId)];
        std::string_view horizontal = attrText(child(xf, "alignment"), "horizontal");
        for (auto [name, value] : alignments)
            if (horizontal == name) s.horizontalAlignment = value;
        styles.push_back(std::move(s));
    });
    return styles;
}

// ------------------------------------------------------------------ the package

struct Relationship {
    std::string type;    // the last part of the type URI: "worksheet", "sharedStrings"
    std::string target;  // the part's name inside the archive
};

/// "xl/" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; "/xl/x.xml" is absolute.
std::string resolvePartName(std::string_view baseFolder, std::string_view target)
{
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                   : std::string(baseFolder) + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : "/") + p;
    return name;
}

std::string folderOf(const std::string& partName)
{
    auto slash = partName.rfind('/');
    return slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
}

/// The memory a read may take beyond the parts' bytes, held to the total size limit: the
/// parsed documents while they live, the shared strings, and what the model allocates. The
/// model stores cells densely per row and copies each cell's text, so a few bytes of XML (a
/// cell far to the right, a long shared string used a million times) could make it allocate
/// a great deal.
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
    void use(std::size_t bytes)
    {
        used_ += bytes;
        if (used_ > limit_) fail("die Tabellenblätter belegen mehr Speicher, als zulässig ist");
    }
    void release(std::size_t bytes) { used_ -= std::min(bytes, used_); }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

class Package {
public:
    Package(const std::string& path, const XlsxReadLimits& limits, MemoryBudget& budget)
        : zip_(path, ZipLimits{limits.maxPartSize, limits.maxTotalSize}), budget_(budget)
    {
    }

    bool contains(const std::string& part) const { return zip_.contains(part); }

    /// A part parsed as XML. The document keeps the part's bytes alive.
    struct Xml {
        explicit Xml(MemoryBudget& b) : budget(b) {}
        ~Xml() { budget.release(charged); }
        Xml(const Xml&) = delete;
        Xml& operator=(const Xml&) = delete;
        MemoryBudget& budget;
        std::size_t charged = 0;
        std::string bytes;
        pugi::xml_document doc;
        pugi::xml_node root() const { return doc.document_element(); }
    };

    std::unique_ptr<Xml> xml(const std::string& part)
    {
        auto x = std::make_unique<Xml>(budget_);
        x->bytes = zip_.read(part);
        // A parsed node takes some 64 bytes, an attribute 40, however short their text.
        std::size_t tags = 0, attributes = 0;
        for (char c : x->bytes) {
            tags += c == '<';
            attributes += c == '=';
        }
        x->charged = tags * 64 + attributes * 40;
        budget_.use(x->charged);
        // Whitespace alone is a cell's text too (" " in <t xml:space="preserve"> </t>).
        pugi::xml_parse_result result = x->doc.load_buffer_inplace(
            x->bytes.data(), x->bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
        if (!result)
            fail("der Teil " + part + " ist kein gültiges XML (Fehler bei Byte " + std::to_string(result.offset) + ")");
        if (!x->root()) fail("der Teil " + part + " ist leer");
        return x;
    }

    /// The relationships of a part by their ids; empty when the part has none.
    std::map<std::string, Relationship> relationships(const std::string& part)
    {
        std::string folder = folderOf(part);
        std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
        std::map<std::string, Relationship> rels;
        if (!contains(relsName)) return rels;
        auto x = xml(relsName);
        forEachChild(x->root(), "Relationship", [&](pugi::xml_node r) {
            if (attrText(r, "TargetMode") == "External") return;
            std::string_view type = attrText(r, "Type");
            if (auto slash = type.rfind('/'); slash != std::string_view::npos) type.remove_prefix(slash + 1);
            rels[std::string(attrText(r, "Id"))] =
                Relationship{std::string(type), resolvePartName(folder, attrText(r, "Target"))};
        });
        return rels;
    }

private:
    ZipArchive zip_;
    MemoryBudget& budget_;
};

// ------------------------------------------------------------------ the sheets

/// What a file stores as a cell's value or a formula's result.
enum class StoredKind { Number, Text, Error, None };

struct SheetEntry {
    std::string name;
    std::string part;  // empty for a sheet without cells (a chart sheet)
};

class SheetLoader {
public:
    SheetLoader(Worksheet& sheet, const std::vector<std::string>& sharedStrings,
                const std::vector<CellStyle>& xfStyles, bool recalculatedOnLoad, MemoryBudget& budget)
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
                    v.splitRow = topLeft ? topLeft->row - 1 : std::max(0, static_cast<int>(std::lround((ySplit - 300) / 300)));
                if (xSplit > 0)
                    v.splitColumn =
                        topLeft ? topLeft->column - 1 : std::max(0, static_cast<int>(std::lround((xSplit - 470) / 880)));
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

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

/// "Positionsteil!$7:$7" -> "$7:$7": the areas of a print setting without their sheet.
std::vector<std::string> areasOf(std::string_view value)
{
    std::vector<std::string> areas;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        std::string_view area = value.substr(start, comma - start);
        if (auto bang = area.rfind('!'); bang != std::string_view::npos) area.remove_prefix(bang + 1);
        if (!area.empty()) areas.emplace_back(area);
        start = comma + 1;
    }
    return areas;
}

void readPrintNames(pugi::xml_node definedNames, Workbook& book)
{
    forEachChild(definedNames, "definedName", [&](pugi::xml_node n) {
        auto sheetIndex = attrInteger(n, "localSheetId");
        if (!sheetIndex || *sheetIndex < 0 || *sheetIndex >= book.sheetCount()) return;
        PageSetup& page = book.sheet(static_cast<int>(*sheetIndex) + 1).pageSetup();
        std::string_view name = attrText(n, "name");
        std::vector<std::string> areas = areasOf(common::validUtf8(n.text().get()));
        if (name == "_xlnm.Print_Titles") {
            for (const auto& area : areas)  // title rows ("$7:$7"), not title columns
                if (area.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos)
                    page.printTitleRows = area;
        } else if (name == "_xlnm.Print_Area" && areas.size() == 1) {
            page.printArea = areas.front();
        }
    });
}

std::string contentTypeOf(pugi::xml_node types, const std::string& part)
{
    for (pugi::xml_node o = types.first_child(); o; o = o.next_sibling())
        if (localName(o.name()) == "Override" && sameName(attrText(o, "PartName"), "/" + part))
            return std::string(attrText(o, "ContentType"));
    return {};
}

/// Sheet names as the file gives them, checked as the host checks a name it is given.
void nameSheets(Workbook& book, const std::vector<SheetEntry>& sheets)
{
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string& name = sheets[i].name;
        bool control = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (name.empty() || control || common::codePointCount(name) > 31 || name.find_first_of("[]:*?/\\") != std::string::npos)
            fail("der Tabellenname " + quoted(name) + " ist ungültig");
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(sheets[j].name, name)) fail("der Tabellenname " + quoted(name) + " kommt zweimal vor");
    }
    // The new workbook's own names ("Tabelle2") may be among the file's, so every sheet
    // first takes a name no file can hold.
    for (int i = 1; i <= book.sheetCount(); ++i) book.sheet(i).setName("\x01" + std::to_string(i));
    for (int i = 1; i <= book.sheetCount(); ++i) book.sheet(i).setName(sheets[static_cast<std::size_t>(i - 1)].name);
}

std::unique_ptr<Workbook> readPackage(Application& app, const std::string& path, const XlsxReadLimits& limits)
{
    MemoryBudget budget(limits.maxTotalSize);
    Package package(path, limits, budget);
    if (!package.contains("[Content_Types].xml"))
        fail("der Teil [Content_Types].xml fehlt, die Datei ist keine Excel-Arbeitsmappe");
    auto types = package.xml("[Content_Types].xml");

    std::string workbookPart;
    for (const auto& [id, rel] : package.relationships(""))
        if (rel.type == "officeDocument") workbookPart = rel.target;
    if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
    std::string contentType = contentTypeOf(types->root(), workbookPart);
    if (contentType.find("binary") != std::string::npos) fail("die Arbeitsmappe ist im Binärformat (.xlsb) gespeichert");
    if (!contentType.empty() && contentType.find("spreadsheetml") == std::string::npos &&
        contentType.find("ms-excel") == std::string::npos)
        fail("die Datei ist keine Excel-Arbeitsmappe");
    if (!package.contains(workbookPart)) fail("der Teil " + workbookPart + " fehlt");
    auto workbookXml = package.xml(workbookPart);
    pugi::xml_node workbook = workbookXml->root();
    if (localName(workbook.name()) != "workbook") fail("der Teil " + workbookPart + " ist keine Arbeitsmappe");
    auto rels = package.relationships(workbookPart);

    std::vector<SheetEntry> sheets;
    forEachChild(child(workbook, "sheets"), "sheet", [&](pugi::xml_node s) {
        if (sheets.size() >= static_cast<std::size_t>(kMaxSheets))
            fail("die Arbeitsmappe hat mehr als " + std::to_string(kMaxSheets) + " Tabellenblätter");
        SheetEntry entry{common::validUtf8(attrText(s, "name")), {}};
        auto rel = rels.find(std::string(attrText(s, "id")));
        if (rel == rels.end()) fail("zum Tabellenblatt " + quoted(entry.name) + " fehlt der Teil mit seinen Zellen");
        if (rel->second.type == "worksheet") {
            entry.part = rel->second.target;
            if (!package.contains(entry.part)) fail("der Teil " + entry.part + " fehlt");
        }
        sheets.push_back(std::move(entry));
    });
    if (sheets.empty()) fail("die Arbeitsmappe enthält kein Tabellenblatt");

    std::string sharedStringsPart, stylesPart, themePart;
    for (const auto& [id, rel] : rels) {
        if (rel.type == "sharedStrings") sharedStringsPart = rel.target;
        if (rel.type == "styles") stylesPart = rel.target;
        if (rel.type == "theme") themePart = rel.target;
    }
    std::vector<std::string> sharedStrings;
    if (!sharedStringsPart.empty() && package.contains(sharedStringsPart)) {
        auto sst = package.xml(sharedStringsPart);
        forEachChild(sst->root(), "si", [&](pugi::xml_node si) {
            sharedStrings.push_back(stringItemText(si));
            budget.use(sizeof(std::string) + sharedStrings.back().size());
        });
    }
    std::vector<CellStyle> xfStyles;
    std::vector<std::uint32_t> themeColors;
    if (!themePart.empty() && package.contains(themePart)) themeColors = readThemeColors(package.xml(themePart)->root());
    if (!stylesPart.empty() && package.contains(stylesPart))
        xfStyles = readStyles(package.xml(stylesPart)->root(), themeColors);

    bool recalculatedOnLoad = attrFlag(child(workbook, "calcPr"), "fullCalcOnLoad", false);
    long long activeTab = attrInteger(child(child(workbook, "bookViews"), "workbookView"), "activeTab").value_or(0);

    auto book = std::make_unique<Workbook>(app, static_cast<int>(sheets.size()));
    nameSheets(*book, sheets);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].part.empty()) continue;  // a chart sheet keeps its tab, without cells
        auto xml = package.xml(sheets[i].part);
        if (localName(xml->root().name()) != "worksheet") fail("der Teil " + sheets[i].part + " ist kein Tabellenblatt");
        SheetLoader(book->sheet(static_cast<int>(i) + 1), sharedStrings, xfStyles, recalculatedOnLoad, budget)
            .load(xml->root());
    }
    if (activeTab >= 0 && activeTab < book->sheetCount()) book->activateSheet(book->sheet(static_cast<int>(activeTab) + 1));
    readPrintNames(child(workbook, "definedNames"), *book);
    return book;
}

}  // namespace

std::unique_ptr<Workbook> readXlsx(Application& app, const std::string& path, const XlsxReadLimits& limits)
{
    return readingWorkbookFile(path, [&] { return readPackage(app, path, limits); });
}

}  // namespace host
