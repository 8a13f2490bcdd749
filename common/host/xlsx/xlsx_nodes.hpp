// Reading the XML parts of an .xlsx package: elements and attributes found by their local
// names, numbers as the parts write them, cell texts and cell addresses.
//
// Writers differ in namespace prefixes ("x:row" from some libraries), so elements and
// attributes are matched by their local names.
//
//     child(worksheet, "sheetData")               // <sheetData> or <x:sheetData>
//     attrInteger(row, "r")                       // 8 for <row r="8">, nothing when absent
//     parseCellAddress("C8")                      // row 8, column 3
//
// The parts read as a stream (xlsx_xml_stream.hpp) have the same attribute helpers.
#pragma once

#include "common/host/model/cell_address.hpp"
#include "common/host/package/package_reading.hpp"
#include "common/host/xlsx/xlsx_xml_stream.hpp"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace host::xlsx {

using host::kMaxColumns;
using host::kMaxRows;

inline std::string_view localName(const char* name)
{
    std::string_view n(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

inline pugi::xml_node child(pugi::xml_node node, std::string_view name)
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

inline pugi::xml_attribute attr(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (localName(a.name()) == name) return a;
    return {};
}

inline std::string_view attrText(pugi::xml_node node, std::string_view name) { return attr(node, name).value(); }

inline bool attrFlag(pugi::xml_node node, std::string_view name, bool absent)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a) return absent;
    std::string_view v = a.value();
    return v == "1" || v == "true" || v == "on";
}

inline std::optional<long long> toInteger(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

inline std::optional<double> toDouble(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::optional<long long> attrInteger(pugi::xml_node node, std::string_view name)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a) return std::nullopt;
    return toInteger(a.value());
}

inline std::optional<double> attrDouble(pugi::xml_node node, std::string_view name)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a) return std::nullopt;
    return toDouble(a.value());
}

/// The same for the element a stream is on.
inline std::optional<long long> attrInteger(XmlStream& element, std::string_view name)
{
    auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return toInteger(*value);
}

inline std::optional<double> attrDouble(XmlStream& element, std::string_view name)
{
    auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return toDouble(*value);
}

inline bool attrFlag(XmlStream& element, std::string_view name, bool absent)
{
    auto value = element.attribute(name);
    if (!value) return absent;
    return *value == "1" || *value == "true" || *value == "on";
}

/// A cell text with the characters XML cannot hold decoded from "_xHHHH_", as valid UTF-8.
std::string decodeCellText(std::string_view text);

/// The text of the string item the stream is on (<si> of the shared strings, <is> of a
/// cell): a plain <t>, or the <t> of every rich-text run in order. Phonetic guides (<rPh>)
/// are not part of the text. The stream is left at the item's end. Fails as the budget
/// does when the text would take more than it holds.
std::string stringItemText(XmlStream& item, const MemoryBudget& budget);

struct CellAddress {
    int row = 0;
    int column = 0;
};

/// "C8" -> row 8, column 3; nullopt when it is not a single cell's address in the sheet
/// (a cell's own reference carries no "$").
inline std::optional<CellAddress> parseCellAddress(std::string_view ref)
{
    auto part = parseAddressPart(ref);
    if (!part || !part->isCell() || part->columnFixed || part->rowFixed) return std::nullopt;
    return CellAddress{part->row, part->column};
}

}  // namespace host::xlsx
