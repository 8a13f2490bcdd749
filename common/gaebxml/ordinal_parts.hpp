// The pieces both programs build a GAEB DA XML item's ordinal number from: each part
// (the RNoPart of an area or item, the RNoIndex of an item) padded to the length its level
// has in the bill's breakdown (BoQBkdn), and element names without their namespace prefix.
// The converter writes the number into the sheet, the bid wizard finds the item again by
// it, so both must build it from the same rules.
//
//     paddedPart("10", 4)      // "0010"
//     paddedPart("10", 0)      // "10": a level the breakdown does not name
//     localName("g:BoQBkdn")   // "BoQBkdn"
//     childNamed(info, "BoQBkdn")   // <g:BoQBkdn> as well as <BoQBkdn>
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace common::gaebxml {

/// `part` left-padded with "0" to `length` characters (code points). A part already that
/// long or longer stays as it is; so does every part for a length of 0 or less, which a
/// level deeper than the breakdown has: its number is taken as the file writes it. An
/// empty part gives `length` zeros. At most 100 zeros are added: ordinal numbers are cut
/// to 100 characters, so a length of a billion builds 100 zeros, not a billion.
///
///     paddedPart("1", 2)    // "01"
///     paddedPart("", 3)     // "000"
///     paddedPart("123", 2)  // "123"
std::string paddedPart(std::string_view part, int length);

/// The local part of a qualified name: what follows the first ":", or the whole name when
/// it has no prefix. Inline, as readers ask it of every child they pass.
///
///     localName("g:Item")   // "Item"
///     localName("Item")     // "Item"
inline std::string_view localName(std::string_view qualifiedName)
{
    std::size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

/// Whether the node is an element of that local name, whatever prefix its file gives it.
inline bool isElementNamed(pugi::xml_node node, std::string_view name)
{
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

/// The first child element of that local name; an empty node when there is none.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view name);

}  // namespace common::gaebxml
