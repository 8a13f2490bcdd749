// Reading the XML of an .ods package: elements and attributes found by the prefixes the
// document binds to the OpenDocument namespaces, numbers as the parts write them, and the
// limits that keep a hostile file's nesting and repeat counts in bounds.
//
//     Names ns(content->root());                          // "table:" or what the file binds
//     child(body, ns.office, "spreadsheet")               // <office:spreadsheet>
//     repeatCount(attr(row, ns.table, "number-rows-repeated"), kMaxRows)
#pragma once

#include "common/host/model/cell_address.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace host::ods {

// The sheet's bounds, wide enough for the sums of repeat counts.
inline constexpr long long kMaxRows = host::kMaxRows;
inline constexpr long long kMaxColumns = host::kMaxColumns;
// Row groups and text spans nest; a hostile file must not make their walk overflow the stack.
inline constexpr int kMaxNesting = 64;
// LibreOffice holds far longer texts in a cell than Excel's 32767 characters, but a few
// bytes of <text:s text:c="…"/> must not make gigabytes of spaces.
inline constexpr std::size_t kMaxCellText = 1u << 20;
inline constexpr long long kMaxSpaces = 32767;
// Digits a number style may ask for; more make no sense in a double and would let a file
// make every cell a style of its own.
inline constexpr long long kMaxDigits = 20;

inline std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

inline std::optional<long long> toInteger(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

inline std::optional<double> toDouble(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/// The prefixes a document binds to the OpenDocument namespaces. Every program uses the
/// usual ones ("table:"), but the file decides, so names are built from its declarations.
struct Names {
    explicit Names(pugi::xml_node root)
    {
        static const std::pair<std::string_view, std::string Names::*> spaces[] = {
            {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", &Names::office},
            {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", &Names::table},
            {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", &Names::text},
            {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", &Names::style},
            {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", &Names::number},
            {"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", &Names::calcext},
            {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", &Names::loext},
            {"urn:oasis:names:tc:opendocument:xmlns:config:1.0", &Names::config}};
        for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name.rfind("xmlns:", 0) != 0) continue;
            for (auto [uri, member] : spaces)
                if (uri == a.value()) this->*member = std::string(name.substr(6)) + ":";
        }
    }
    std::string office = "office:", table = "table:", text = "text:", style = "style:", number = "number:",
                calcext = "calcext:", loext = "loext:", config = "config:";
};

inline bool named(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    std::string_view name = node.name();
    return node.type() == pugi::node_element && name.size() == prefix.size() + local.size() &&
           name.compare(0, prefix.size(), prefix) == 0 && name.substr(prefix.size()) == local;
}

inline pugi::xml_node child(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (named(c, prefix, local)) return c;
    return {};
}

inline pugi::xml_attribute attr(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        if (name.size() == prefix.size() + local.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.substr(prefix.size()) == local)
            return a;
    }
    return {};
}

inline std::string_view attrText(pugi::xml_node node, const std::string& prefix, std::string_view local)
{
    return attr(node, prefix, local).value();
}

/// A repeat count: at least 1, and no more than `cap` (counts past the sheet's end are normal).
inline long long repeatCount(pugi::xml_attribute a, long long cap)
{
    if (!a) return 1;
    auto n = toInteger(a.value());
    if (!n || *n < 1) return 1;
    return std::min(*n, cap);
}

}  // namespace host::ods
