/*
 * Expands a date-time pattern against a std::tm, scanning it from left to right. Quoted text is
 * copied without its quotes. Each run of one repeated character becomes a zero-padded number or
 * AM/PM, or is copied unchanged.
 */
#include "wizard/date_text.hpp"

#include <cstdio>

namespace wizard {

namespace {

std::string number(int value, std::size_t digits)
{
    char buf[16];
    // The width is only a minimum: day 15 with width 1 gives "15", and a value wider than `digits`
    // is never cut.
    std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(digits), value);
    return buf;
}

}  // namespace

std::string formatDateTime(std::string_view pattern, const std::tm& time)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            std::size_t close = pattern.find(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (close == std::string_view::npos) close = pattern.size();
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        int hour12 = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
        switch (c) {
        case 'd': out += number(time.tm_mday, run >= 2 ? 2 : 1); break;
        case 'M': out += number(time.tm_mon + 1, run >= 2 ? 2 : 1); break;
        // A run of one or two gives the year modulo 100 (2026 gives "26"); a run of three or more
        // gives four digits.
        case 'y': out += run <= 2 ? number((time.tm_year + 1900) % 100, 2) : number(time.tm_year + 1900, 4); break;
        case 'H': out += number(time.tm_hour, run >= 2 ? 2 : 1); break;
        case 'h': out += number(hour12, run >= 2 ? 2 : 1); break;
        case 'm': out += number(time.tm_min, run >= 2 ? 2 : 1); break;
        case 's': out += number(time.tm_sec, run >= 2 ? 2 : 1); break;
        // Any run of t, whether one letter or "tt", gives AM or PM once.
        case 't': out += time.tm_hour < 12 ? "AM" : "PM"; break;
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

}  // namespace wizard
