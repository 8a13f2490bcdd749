#include "converter/gaebxml/text_rows.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/gaebxml/ordinal_parts.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace converter::gaebxml {

std::vector<std::string> cutIntoRows(std::string_view text)
{
    std::vector<std::string_view> views = cutIntoRowViews(text);
    return std::vector<std::string>(views.begin(), views.end());
}

namespace {
/// The next row: its first kRowWidth characters at most. Runs of ASCII, most of a text,
/// are counted eight bytes at a step; any other character is its lead byte and the
/// continuation bytes after it, as everywhere in this program.
std::string_view rowHead(std::string_view text)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    auto asciiWordAt = [&](std::size_t i) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        return (word & kHighBits) == 0;
    };
    std::size_t i = 0, characters = 0;
    while (i < text.size() && characters < kRowWidth) {
        if (kRowWidth - characters >= 8 && i + 8 <= text.size() && asciiWordAt(i)) {
            i += 8;
            characters += 8;
        } else {
            ++i;
            ++characters;
        }
        while (i < text.size() && continuation(i)) ++i;
    }
    return text.substr(0, i);
}
}  // namespace

std::vector<std::string_view> cutIntoRowViews(std::string_view text)
{
    std::vector<std::string_view> rows;
    // Only the next row's characters are counted, never the whole rest: a text of
    // megabytes is cut in one pass.
    while (!text.empty()) {
        std::string_view head = rowHead(text);
        if (head.size() == text.size()) {
            rows.emplace_back(text);  // the rest fits one row
            break;
        }
        // A blank never stands inside a multi-byte character, so a byte search is safe.
        std::size_t blank = head.rfind(' ');
        std::string_view piece = blank == std::string_view::npos ? head : head.substr(0, blank + 1);
        rows.emplace_back(piece);
        text.remove_prefix(piece.size());
    }
    return rows;
}

std::string paddedItemNumber(std::string_view itemNumber, int length)
{
    // Unlike a part of a level the breakdown does not name, an item without a length
    // gets no number of its own.
    if (itemNumber.empty() || length <= 0) return {};
    return common::gaebxml::paddedPart(itemNumber, length);
}

std::string paddedAreaNumber(std::string_view areaNumber, int length)
{
    if (length <= 0) return {};
    return common::gaebxml::paddedPart(areaNumber, length) + '.';
}

int maskDigit(std::string_view ozMask, int index)
{
    if (index < 1 || static_cast<std::size_t>(index) > common::codePointCount(ozMask))
        throw common::EConvertError("Die OZ-Maske '" + std::string(ozMask) + "' hat keine " + std::to_string(index) +
                                    ". Stelle");
    std::string_view c = common::utf8Substr(ozMask, static_cast<std::size_t>(index - 1), 1);
    if (c.size() != 1 || c[0] < '0' || c[0] > '9')
        throw common::EConvertError("'" + std::string(c) + "' ist kein gültiger Integerwert");
    return c[0] - '0';
}

int areaLevelCount(std::string_view ozMask, std::string_view indexLength)
{
    int levelCount = static_cast<int>(common::codePointCount(ozMask));
    return indexLength == "0" ? levelCount - 1 : levelCount - 2;
}

std::string completeAreaNumber(std::string_view areaNumber, std::string_view ozMask, std::string_view indexLength,
                               std::string& built)
{
    built.assign(areaNumber);
    int dots = static_cast<int>(std::count(areaNumber.begin(), areaNumber.end(), '.'));
    int levels = areaLevelCount(ozMask, indexLength);
    while (dots < levels) {
        ++dots;
        int n = maskDigit(ozMask, dots);
        built.append(static_cast<std::size_t>(n), '0');
        built += '.';
    }
    return built;
}

}  // namespace converter::gaebxml
