#include "common/gaebxml/ordinal_parts.hpp"

#include "common/codepage.hpp"

#include <algorithm>

namespace common::gaebxml {

namespace {
// Ordinal and area numbers are cut to 100 characters, so no padding longer than that is
// ever needed.
constexpr std::size_t kLongestPadding = 100;
}  // namespace

std::string paddedPart(std::string_view part, int length)
{
    std::string out;
    const std::size_t have = common::codePointCount(part);
    if (length > 0 && have < static_cast<std::size_t>(length))
        out.assign(std::min(static_cast<std::size_t>(length) - have, kLongestPadding), '0');
    out += part;
    return out;
}

pugi::xml_node childNamed(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (isElementNamed(child, name)) return child;
    return {};
}

}  // namespace common::gaebxml
