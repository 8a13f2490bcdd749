#include "common/text.hpp"

#include "common/codepage.hpp"

namespace common {

namespace {

bool isSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

template <class IsBlank> std::string_view trimmedLeft(std::string_view text, IsBlank isBlank)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

template <class IsBlank> std::string_view trimmedRight(std::string_view text, IsBlank isBlank)
{
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view trimSpaces(std::string_view text)
{
    return trimmedLeft(trimSpacesRight(text), [](char c) { return c == ' '; });
}

std::string_view trimSpacesRight(std::string_view text)
{
    return trimmedRight(text, [](char c) { return c == ' '; });
}

std::string_view trimSpaceAndControls(std::string_view text)
{
    return trimSpaceAndControlsLeft(trimSpaceAndControlsRight(text));
}

std::string_view trimSpaceAndControlsLeft(std::string_view text) { return trimmedLeft(text, isSpaceOrControl); }

std::string_view trimSpaceAndControlsRight(std::string_view text) { return trimmedRight(text, isSpaceOrControl); }

std::string_view trimSpacesTabsAndTrailingBreaks(std::string_view text)
{
    return trimmedRight(trimmedLeft(text, isSpaceOrTab), [](char c) { return isSpaceOrTab(c) || isLineBreak(c); });
}

std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

std::string cutToChars(std::string_view text, std::size_t count) { return std::string(utf8Prefix(text, count)); }

}  // namespace common
