/*
 * Turns a workbook's styles.xml and theme into the host's cell styles. readThemeColors reads the
 * theme's colour scheme into a list by theme index, and readStyles takes that list to resolve
 * theme colours. readStyles first collects the custom number formats, fonts, fills and borders
 * into tables by their position in the file. It then builds one CellStyle per cellXfs entry by
 * looking up that entry's ids in those tables. Colours are resolved to 0xRRGGBB; fill colours are
 * then matched to a default-palette index and font colours are stored as BGR.
 */
#include "common/host/xlsx/xlsx_styles.hpp"

#include "common/codepage.hpp"
#include "common/host/xlsx/xlsx_nodes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace host::xlsx {

namespace {

std::string_view builtInNumberFormat(long long id)
{
    // The number formats every spreadsheet program knows by id without storing them.
    static const std::map<long long, std::string_view> formats = {{1, "0"},
                                                                  {2, "0.00"},
                                                                  {3, "#,##0"},
                                                                  {4, "#,##0.00"},
                                                                  {9, "0%"},
                                                                  {10, "0.00%"},
                                                                  {11, "0.00E+00"},
                                                                  {12, "# ?/?"},
                                                                  {13, "# ?\?/??"},
                                                                  {14, "mm-dd-yy"},
                                                                  {15, "d-mmm-yy"},
                                                                  {16, "d-mmm"},
                                                                  {17, "mmm-yy"},
                                                                  {18, "h:mm AM/PM"},
                                                                  {19, "h:mm:ss AM/PM"},
                                                                  {20, "h:mm"},
                                                                  {21, "h:mm:ss"},
                                                                  {22, "m/d/yy h:mm"},
                                                                  {37, "#,##0 ;(#,##0)"},
                                                                  {38, "#,##0 ;[Red](#,##0)"},
                                                                  {39, "#,##0.00;(#,##0.00)"},
                                                                  {40, "#,##0.00;[Red](#,##0.00)"},
                                                                  {45, "mm:ss"},
                                                                  {46, "[h]:mm:ss"},
                                                                  {47, "mmss.0"},
                                                                  {48, "##0.0E+0"},
                                                                  {49, "@"}};
    // Ids outside the table (0, for instance) give an empty view, which readStyles takes as "no
    // number format".
    auto it = formats.find(id);
    return it == formats.end() ? std::string_view{} : it->second;
}

/// A colour lightened (tint > 0) or darkened (tint < 0) in its luminance, as a theme
/// colour's tint asks.
std::uint32_t tinted(std::uint32_t rgb, double tint)
{
    // Works in HSL: the channels are scaled to 0..1, converted to hue, saturation and luminance,
    // the luminance is shifted, and the colour is converted back.
    double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    double high = std::max({r, g, b}), low = std::min({r, g, b});
    double hue = 0, saturation = 0, lum = (high + low) / 2;
    if (high > low) {
        double d = high - low;
        // Example 0x336699: r=0.2, g=0.4, b=0.6, so high 0.6, low 0.2, lum 0.4 and d 0.4; lum ≤
        // 0.5, so saturation = 0.4 / 0.8 = 0.5.
        saturation = lum > 0.5 ? d / (2 - high - low) : d / (high + low);
        if (high == r)
            hue = (g - b) / d + (g < b ? 6 : 0);
        else if (high == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        hue /= 6;
    }
    // A positive tint moves lum towards 1 and a negative one towards 0. With lum 0.4, tint 0.4
    // gives 0.4·0.6 + 0.4 = 0.64, and tint −0.5 gives 0.2.
    lum = tint < 0 ? lum * (1 + tint) : lum * (1 - tint) + tint;
    // Gives one RGB channel from the hue offset t, wrapped into 0..1, between the bounds p and q.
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
    // A grey has no hue, so all three channels take the new luminance.
    if (saturation == 0) return byte(lum) << 16 | byte(lum) << 8 | byte(lum);
    return byte(channel(p, q, hue + 1.0 / 3)) << 16 | byte(channel(p, q, hue)) << 8 |
           byte(channel(p, q, hue - 1.0 / 3));
}

/// The colour of a <color>/<fgColor> element as 0xRRGGBB: direct, from the palette or from
/// the theme. System colours give none: the program's default.
std::optional<std::uint32_t> elementRgb(pugi::xml_node color, const std::vector<std::uint32_t>& theme)
{
    if (!color) return std::nullopt;
    // A theme attribute wins over rgb and indexed. An index outside the theme list gives no colour
    // and does not fall back to the other attributes.
    if (auto index = attrInteger(color, "theme")) {
        if (*index < 0 || *index >= static_cast<long long>(theme.size())) return std::nullopt;
        std::uint32_t rgb = theme[static_cast<std::size_t>(*index)];
        // A tint outside −1..1 or of exactly 0 leaves the theme colour as it is.
        if (auto tint = attrDouble(color, "tint"); tint && *tint >= -1 && *tint <= 1 && *tint != 0)
            rgb = tinted(rgb, *tint);
        return rgb;
    }
    std::string_view rgb = attrText(color, "rgb");
    // Eight digits are ARGB; the mask drops the alpha byte, so "FF336699" gives 0x336699. A
    // malformed value of either length gives no colour without trying indexed.
    if (rgb.size() == 8 || rgb.size() == 6) {
        std::uint32_t value = 0;
        auto [end, ec] = std::from_chars(rgb.data(), rgb.data() + rgb.size(), value, 16);
        if (ec == std::errc() && end == rgb.data() + rgb.size()) return value & 0xFFFFFF;
        return std::nullopt;
    }
    if (auto indexed = attrInteger(color, "indexed")) {
        // Indexes 0 to 7 repeat the first eight palette colours, 8 to 63 are the palette.
        if (*indexed >= 0 && *indexed <= 7) return paletteRgb(static_cast<int>(*indexed) + 1);
        // Example: indexed 8 is palette entry 1 and 63 is entry 56. Other values, such as 64 and
        // above, give no colour.
        if (*indexed >= 8 && *indexed <= 63) return paletteRgb(static_cast<int>(*indexed) - 7);
    }
    return std::nullopt;
}

/// The default-palette index of a fill colour: the exact entry, else the nearest one.
/// The palette holds some colours twice; the indexes the programs set win.
int paletteIndexOf(std::uint32_t rgb)
{
    // Checked before the nearest-match search, so a colour held twice in the palette maps to these
    // indexes.
    static const int preferred[] = {15, 34, 36};
    for (int index : preferred)
        if (paletteRgb(index) == rgb) return index;
    int best = 1;
    // −1 marks "no candidate yet". The comparison is strict, so on equal distance the lower index
    // stays.
    long bestDistance = -1;
    for (int index = 1; index <= 56; ++index) {
        std::uint32_t p = paletteRgb(index);
        long dr = static_cast<long>((p >> 16) & 0xFF) - static_cast<long>((rgb >> 16) & 0xFF);
        long dg = static_cast<long>((p >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
        long db = static_cast<long>(p & 0xFF) - static_cast<long>(rgb & 0xFF);
        // Squared RGB distance; an exact match gives 0 and wins.
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

std::vector<std::uint32_t> readThemeColors(pugi::xml_node theme)
{
    // A missing themeElements or clrScheme yields a null node, so the loop reads nothing and the
    // list stays empty.
    pugi::xml_node scheme = child(child(theme, "themeElements"), "clrScheme");
    std::vector<std::uint32_t> colors;
    for (pugi::xml_node slot = scheme.first_child(); slot; slot = slot.next_sibling()) {
        if (slot.type() != pugi::node_element) continue;
        pugi::xml_node value = slot.first_child();
        // A system colour has no fixed value, so its lastClr, the value last seen, is used.
        std::string_view hex =
            localName(value.name()) == "sysClr" ? attrText(value, "lastClr") : attrText(value, "val");
        std::uint32_t rgb = 0;
        auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
        // An unreadable value becomes black rather than being skipped, so every later slot keeps
        // its index.
        if (ec != std::errc() || end != hex.data() + hex.size()) rgb = 0;
        colors.push_back(rgb & 0xFFFFFF);
    }
    // The file lists dk1, lt1, dk2, lt2; swapping the pairs gives the order theme indexes use.
    // With fewer than four slots the list is left as read.
    if (colors.size() >= 4) {
        std::swap(colors[0], colors[1]);
        std::swap(colors[2], colors[3]);
    }
    return colors;
}

std::vector<CellStyle> readStyles(pugi::xml_node styleSheet, const std::vector<std::uint32_t>& theme)
{
    std::unordered_map<long long, std::string> numberFormats;
    forEachChild(child(styleSheet, "numFmts"), "numFmt", [&](pugi::xml_node n) {
        // A repeated numFmtId overwrites the earlier code.
        if (auto id = attrInteger(n, "numFmtId")) numberFormats[*id] = common::validUtf8(attrText(n, "formatCode"));
    });

    struct Font {
        bool bold = false;
        std::optional<std::uint32_t> rgb;
    };
    std::vector<Font> fonts;
    forEachChild(child(styleSheet, "fonts"), "font", [&](pugi::xml_node n) {
        Font font;
        // A <b/> without val counts as bold, because the flag defaults to true.
        if (pugi::xml_node b = child(n, "b")) font.bold = attrFlag(b, "val", true);
        font.rgb = elementRgb(child(n, "color"), theme);
        fonts.push_back(font);
    });

    std::vector<std::optional<int>> fills;
    forEachChild(child(styleSheet, "fills"), "fill", [&](pugi::xml_node n) {
        std::optional<int> index;
        pugi::xml_node pattern = child(n, "patternFill");
        std::string_view type = attrText(pattern, "patternType");
        // Only a pattern fill with a real pattern type gives a colour. Gradient fills, "none"
        // fills and fills without fgColor leave the entry empty.
        if (pattern && !type.empty() && type != "none") {
            if (auto rgb = elementRgb(child(pattern, "fgColor"), theme)) index = paletteIndexOf(*rgb);
        }
        fills.push_back(index);
    });

    std::vector<std::uint8_t> borders;
    forEachChild(child(styleSheet, "borders"), "border", [&](pugi::xml_node n) {
        // start and end set the same bits as left and right.
        static const std::pair<std::string_view, std::uint8_t> sides[] = {
            {"left", BorderLeft}, {"start", BorderLeft}, {"right", BorderRight},
            {"end", BorderRight}, {"top", BorderTop},    {"bottom", BorderBottom}};
        std::uint8_t bits = 0;
        for (auto [name, bit] : sides) {
            std::string_view style = attrText(child(n, name), "style");
            // Any style other than "none" sets the side's bit; the kind of line is not kept.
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
        // A missing id means entry 0, as do the other ids below.
        long long formatId = attrInteger(xf, "numFmtId").value_or(0);
        // A custom format with a given id wins over the built-in one. A custom "General" leaves
        // the number format unset.
        if (auto custom = numberFormats.find(formatId); custom != numberFormats.end()) {
            if (custom->second != "General") s.numberFormat = custom->second;
        } else if (std::string_view code = builtInNumberFormat(formatId); !code.empty()) {
            s.numberFormat = std::string(code);
        }
        long long fontId = attrInteger(xf, "fontId").value_or(0);
        if (fontId >= 0 && fontId < static_cast<long long>(fonts.size())) {
            const Font& font = fonts[static_cast<std::size_t>(fontId)];
            if (font.bold) s.bold = true;
            // A colour equal to the default font's is left unset, as is a font without a colour.
            // The comparison is between optionals, so a coloured font is kept when the default
            // font has no colour.
            if (font.rgb && font.rgb != defaultFontRgb) {
                std::uint32_t rgb = *font.rgb;  // the host keeps font colours as BGR numbers
                // Swaps the red and blue bytes: 0x336699 becomes 0x996633.
                s.fontColor = static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
            }
        }
        long long fillId = attrInteger(xf, "fillId").value_or(0);
        if (fillId >= 0 && fillId < static_cast<long long>(fills.size()))
            s.interiorColorIndex = fills[static_cast<std::size_t>(fillId)];
        long long borderId = attrInteger(xf, "borderId").value_or(0);
        // A border entry without any side leaves borders unset rather than storing 0.
        if (borderId >= 0 && borderId < static_cast<long long>(borders.size()) &&
            borders[static_cast<std::size_t>(borderId)])
            s.borders = borders[static_cast<std::size_t>(borderId)];
        std::string_view horizontal = attrText(child(xf, "alignment"), "horizontal");
        // Values other than left, center and right, such as "justify", leave the alignment unset.
        for (auto [name, value] : alignments)
            if (horizontal == name) s.horizontalAlignment = value;
        styles.push_back(std::move(s));
    });
    return styles;
}

}  // namespace host::xlsx
