// The user's number and date conventions, passed explicitly. The process-wide C locale
// is never touched, so a conversion gives the same digits whatever the environment says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

struct LocaleSettings {
    char decimalSeparator = ',';
    char thousandsSeparator = '.';
    char listSeparator = ';';
    std::string shortDateFormat = "dd.MM.yyyy";
    std::string longTimeFormat = "HH:mm:ss";

    /// German defaults (decimal ",", thousands ".", list ";").
    static LocaleSettings german();
    /// English conventions (decimal ".", thousands ",", list ",").
    static LocaleSettings english();
    /// From a locale name such as "de_DE.UTF-8" or "en_US"; German for anything unknown.
    static LocaleSettings fromName(std::string_view name);
    /// From LC_ALL, LC_NUMERIC or LANG when one is set, else German.
    static LocaleSettings fromEnvironment();

    /// "#.###.##0,00" in a German locale.
    std::string priceFormat() const;
    /// "#######0,000" in a German locale.
    std::string quantityFormat() const;

    /// Reads a number written with this locale's decimal separator (thousands separators
    /// allowed, blanks around it ignored). Throws EConvertError with the text quoted.
    double strToFloat(std::string_view text) const;
    std::optional<double> tryStrToFloat(std::string_view text) const;
    /// Reads a whole number; throws EConvertError.
    long long strToInt(std::string_view text) const;

    /// The shortest text that reads back as the same double, with this decimal separator
    /// (at most 15 significant digits, as spreadsheets show them).
    std::string floatToStr(double value) const;

    /// Formats by a mask of "0", "#", "." (decimal point), "," (grouping) and an optional
    /// ";"-separated negative section, always written in the locale-free form and output
    /// with this locale's separators:
    ///
    ///     german().formatFloat("00000000.000;-00000000.000", 12.5)  // "00000012,500"
    ///     german().formatFloat("0.00", 1234.5)                       // "1234,50"
    std::string formatFloat(std::string_view mask, double value) const;

    /// A number format given with this locale's separators ("#.###.##0,00") in the
    /// locale-free form that files store ("#,###,##0.00").
    std::string toLocaleFreeFormat(std::string_view localFormat) const;
};

/// Rounds half away from zero to the given number of decimals, as spreadsheets do.
double roundHalfAwayFromZero(double value, int decimals);

}  // namespace common
