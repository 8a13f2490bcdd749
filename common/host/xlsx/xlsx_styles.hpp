// The look of an .xlsx workbook's cells: the cell formats of styles.xml with their number
// formats, fonts, fills, borders and alignments, and the theme colours they may refer to,
// as the host's cell styles.
#pragma once

#include "common/host/model/workbook.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

namespace host::xlsx {

/// The colours of the workbook's theme by the index cells use: light 1, dark 1, light 2,
/// dark 2, six accents, hyperlink, followed hyperlink (the file lists the darks first).
std::vector<std::uint32_t> readThemeColors(pugi::xml_node theme);

/// The cell formats (cellXfs) of styles.xml as the host's styles, by xf index.
std::vector<CellStyle> readStyles(pugi::xml_node styleSheet, const std::vector<std::uint32_t>& theme);

}  // namespace host::xlsx
