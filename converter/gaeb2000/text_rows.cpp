#include "converter/gaeb2000/text_rows.hpp"

#include "common/codepage.hpp"
#include "converter/gaeb2000/keyword_format.hpp"

namespace converter::gaeb2000 {

namespace {

/// Byte offsets of the code points of a text, with the text's size at the end.
std::vector<std::size_t> codePointOffsets(std::string_view text)
{
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
    offsets.push_back(text.size());
    return offsets;
}

/// Whether the line takes one row of `width` characters. No more bytes than the width
/// means no more characters either: most lines of a bill are told so without counting.
bool fitsOneRow(std::string_view line, std::size_t width)
{
    return line.size() <= width || common::codePointCount(line) <= width;
}

}  // namespace

std::vector<std::string> sliceRows(std::string_view line, std::size_t width)
{
    std::vector<std::string> rows;
    if (line.empty()) return rows;
    if (fitsOneRow(line, width)) {
        rows.emplace_back(common::trimSpaceAndControlsLeft(line));
        return rows;
    }
    const auto at = codePointOffsets(line);
    const std::size_t length = at.size() - 1;
    const std::size_t full = length / width;
    for (std::size_t k = 0; k < full; ++k)
        rows.emplace_back(
            common::trimSpaceAndControlsLeft(line.substr(at[k * width], at[(k + 1) * width] - at[k * width])));
    if (length > full * width) rows.emplace_back(line.substr(at[full * width]));
    return rows;
}

WrappedLine wrapAtBlanks(std::string_view line, std::size_t width)
{
    WrappedLine result;
    if (fitsOneRow(line, width)) {
        result.rest = std::string(line);
        return result;
    }
    const auto at = codePointOffsets(line);
    std::size_t start = 0;  // code point where the unwritten rest begins
    const std::size_t length = at.size() - 1;
    while (length - start > width) {
        std::size_t cut = width;  // characters taken
        for (std::size_t k = width; k >= 1; --k) {
            if (line[at[start + k - 1]] == ' ') {
                cut = k;
                break;
            }
        }
        result.pieces.emplace_back(
            common::trimSpaceAndControlsLeft(line.substr(at[start], at[start + cut] - at[start])));
        start += cut;
    }
    result.rest = std::string(line.substr(at[start]));
    return result;
}

}  // namespace converter::gaeb2000
