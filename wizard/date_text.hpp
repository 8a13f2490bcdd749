// Dates and times in the user's short date and long time forms ("dd.MM.yyyy", "HH:mm:ss").
//
//     formatDateTime("dd.MM.yyyy", now)   // "15.12.2026"
//     formatDateTime("h:mm:ss tt", now)   // "9:05:00 AM"
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace wizard {

/// Letters d, M, y, H, h, m, s and "tt" (AM/PM) are replaced by the parts of `time`, in
/// runs as the form gives them (dd = two-digit day, yyyy = four-digit year, yy = two);
/// text in single or double quotes and every other character stand as they are.
std::string formatDateTime(std::string_view pattern, const std::tm& time);

}  // namespace wizard
