/*
 * Splits the pipe-separated filter into alternating text and pattern parts, pairs them, and
 * rewrites each pattern list through qtPatterns. The entries are joined with ";;".
 */
#include "converter/windows/open_dialog_filter.hpp"

#include <vector>

namespace converter::windows {

namespace {

// Empty parts are kept: "a||b" gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string qtPatterns(std::string_view patterns)
{
    std::string out;
    for (std::string_view pattern : split(patterns, ';')) {
        while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
        while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
        // Empty or blank patterns, as from a trailing ";", are dropped.
        if (pattern.empty()) continue;
        if (!out.empty()) out += ' ';
        out += pattern == "*.*" ? std::string_view("*") : pattern;
    }
    return out.empty() ? "*" : out;
}

}  // namespace

std::string qtFileFilter(std::string_view filter)
{
    std::vector<std::string_view> parts = split(filter, '|');
    std::string out;
    // Steps by two: parts[i] is a text and parts[i + 1] holds its patterns.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        // An empty last part from "a|b|" makes no entry. An odd text like "c" in "a|b|c" still
        // gets "*".
        if (parts[i].empty() && i + 1 >= parts.size()) break;  // a trailing "|"
        std::string_view patterns = i + 1 < parts.size() ? parts[i + 1] : std::string_view();
        if (!out.empty()) out += ";;";
        out += parts[i];
        out += " (";
        out += qtPatterns(patterns);
        out += ')';
    }
    return out;
}

}  // namespace converter::windows
