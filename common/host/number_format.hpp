// How a number looks under a cell's number format.
#pragma once

#include "common/locale_settings.hpp"

#include <string>
#include <string_view>

namespace host {

/// The text a cell shows for `value` under the locale-free format `code`, with the
/// locale's separators. "General" (or no format) shows the shortest exact form; "@"
/// shows it as General too; digit masks ("#,##0.00", "#######0.000", "0") are applied.
///
///     displayNumber(1234.5, "#,###,##0.00", german)  // "1.234,50"
std::string displayNumber(double value, std::string_view code, const common::LocaleSettings& locale);

}  // namespace host
