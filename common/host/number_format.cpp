/*
 * Turns a number into cell text, either in the locale's plain form or formatted by its code.
 */
#include "common/host/number_format.hpp"

namespace host {

std::string displayNumber(double value, std::string_view code, const common::LocaleSettings& locale)
{
    // A date code such as "dd.mm.yyyy" holds no '0' or '#', so it also gets the plain form.
    if (code.empty() || code == "General" || code == "@" || code.find_first_of("0#") == std::string_view::npos)
        return locale.floatToStr(value);
    return locale.formatFloat(code, value);
}

}  // namespace host
