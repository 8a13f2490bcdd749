#include "common/locale_settings.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace common {

LocaleSettings LocaleSettings::german() { return LocaleSettings{}; }

LocaleSettings LocaleSettings::english()
{
    LocaleSettings s;
    s.decimalSeparator = '.';
    s.thousandsSeparator = ',';
    s.listSeparator = ',';
    s.shortDateFormat = "MM/dd/yyyy";
    s.longTimeFormat = "HH:mm:ss";
    return s;
}

LocaleSettings LocaleSettings::fromName(std::string_view name)
{
    // Languages that write the decimal point as "."; every other one is taken as German.
    static const char* pointLanguages[] = {"en", "C", "POSIX", "ja", "zh", "ko", "he", "th"};
    std::string_view lang = name.substr(0, name.find_first_of("_.@"));
    for (const char* p : pointLanguages)
        if (lang == p) return english();
    return german();
}

LocaleSettings LocaleSettings::fromEnvironment()
{
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string_view name(v);
            if (name == "C" || name == "POSIX" || name.starts_with("C.")) return german();
            return fromName(name);
        }
    }
    return german();
}

std::string LocaleSettings::priceFormat() const
{
    return std::string("#") + thousandsSeparator + "###" + thousandsSeparator + "##0" + decimalSeparator + "00";
}

std::string LocaleSettings::quantityFormat() const { return std::string("#######0") + decimalSeparator + "000"; }

namespace {
// Whether the thousands separator at s[i] stands between proper groups: one to three
// digits before the first separator, exactly three after each.
bool groupingValid(std::string_view s, std::size_t i)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t before = 0;
    for (std::size_t k = i; k > 0 && isDigit(s[k - 1]); --k) ++before;
    bool firstGroup = before == i || (before < i && (s[i - before - 1] == '+' || s[i - before - 1] == '-'));
    if (before == 0 || (firstGroup ? before > 3 : before != 3)) return false;
    std::size_t after = 0;
    while (i + 1 + after < s.size() && isDigit(s[i + 1 + after])) ++after;
    return after == 3;
}

}  // namespace

std::optional<double> LocaleSettings::tryStrToFloat(std::string_view text) const
{
    std::string_view s = trimSpacesTabsAndTrailingBreaks(text);
    if (s.empty()) return std::nullopt;
    std::string plain;
    plain.reserve(s.size());
    bool seenDecimal = false, seenDigit = false, seenExponent = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            seenDigit = true;
        } else if (c == decimalSeparator && !seenDecimal && !seenExponent) {
            plain += '.';
            seenDecimal = true;
        } else if (c == thousandsSeparator && !seenDecimal && !seenExponent && seenDigit &&
                   thousandsSeparator != decimalSeparator) {
            // Grouping within the integer part only, and only in whole groups of three:
            // "12.5" in a German locale is no number, never 125.
            if (!groupingValid(s, i)) return std::nullopt;
        } else if ((c == '+' || c == '-') && (i == 0 || s[i - 1] == 'e' || s[i - 1] == 'E')) {
            plain += c;
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExponent) {
            plain += 'e';
            seenExponent = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    const char* b = plain.data();
    const char* e = b + plain.size();
    if (*b == '+') ++b;
    double v = 0;
    auto [ptr, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || ptr != e) return std::nullopt;
    return v;
}

double LocaleSettings::strToFloat(std::string_view text) const
{
    if (auto v = tryStrToFloat(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

long long LocaleSettings::strToInt(std::string_view text) const
{
    std::string_view s = trimSpacesTabsAndTrailingBreaks(text);
    long long v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, v);
    if (s.empty() || ec != std::errc() || ptr != e)
        throw EConvertError("'" + std::string(text) + "' ist kein gültiger Integerwert");
    return v;
}

std::string LocaleSettings::floatToStr(double value) const
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[64];
    // Shortest representation with at most 15 significant digits.
    for (int precision = 1; precision <= 15; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    std::string out(buf);
    if (out.find('e') != std::string::npos) {
        // Spreadsheets show a plain decimal up to 15 digits; keep the exponent form beyond.
        double mag = std::fabs(value);
        if (mag >= 1e-5 && mag < 1e15) {
            std::snprintf(buf, sizeof buf, "%.15f", value);
            out = buf;
            while (!out.empty() && out.back() == '0') out.pop_back();
            if (!out.empty() && out.back() == '.') out.pop_back();
        }
    }
    for (char& c : out)
        if (c == '.') c = decimalSeparator;
    if (out == "-0") out = "0";
    return out;
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Correct for representation error (2.675 is 2.67499999...), as spreadsheets do by
    // rounding to 15 significant digits first.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", scaled);
    scaled = std::strtod(buf, nullptr);
    double r = std::floor(std::fabs(scaled) + 0.5);
    return std::copysign(r / scale, value) + 0.0;
}

std::string LocaleSettings::formatFloat(std::string_view mask, double value) const
{
    std::string_view section = mask;
    bool negativeSection = false;
    if (auto semi = mask.find(';'); semi != std::string_view::npos) {
        if (value < 0) {
            section = mask.substr(semi + 1);
            negativeSection = true;
        } else {
            section = mask.substr(0, semi);
        }
    }
    // Literal prefix and suffix around the digit placeholders.
    std::size_t first = section.find_first_of("0#.,");
    std::size_t last = section.find_last_of("0#.,");
    std::string prefix, suffix;
    if (first == std::string_view::npos) return std::string(section);
    prefix = std::string(section.substr(0, first));
    suffix = std::string(section.substr(last + 1));
    std::string_view digits = section.substr(first, last - first + 1);
    std::size_t point = digits.find('.');
    std::string_view intPart = digits.substr(0, point);
    std::string_view fracPart = point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
    bool grouping = intPart.find(',') != std::string_view::npos;
    int minInt = 0;
    for (char c : intPart)
        if (c == '0') ++minInt;
    int maxFrac = 0, minFrac = 0;
    for (char c : fracPart) {
        if (c == '0') {
            ++maxFrac;
            minFrac = maxFrac;
        } else if (c == '#')
            ++maxFrac;
    }
    double magnitude = std::fabs(roundHalfAwayFromZero(value, maxFrac));
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", maxFrac, magnitude);
    std::string text(buf);
    std::string whole = text.substr(0, text.find('.'));
    std::string frac = maxFrac > 0 ? text.substr(text.find('.') + 1) : std::string{};
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
    if (whole == "0" && minInt == 0) whole.clear();
    while (static_cast<int>(whole.size()) < minInt) whole.insert(whole.begin(), '0');
    if (grouping && whole.size() > 3) {
        std::string grouped;
        int count = 0;
        for (auto it = whole.rbegin(); it != whole.rend(); ++it) {
            if (count == 3) {
                grouped.insert(grouped.begin(), thousandsSeparator);
                count = 0;
            }
            grouped.insert(grouped.begin(), *it);
            ++count;
        }
        whole = grouped;
    }
    std::string out = prefix;
    bool isZero = magnitude == 0.0;
    if (value < 0 && !negativeSection && !isZero) out.insert(out.begin(), '-');
    out += whole;
    if (!frac.empty()) {
        out += decimalSeparator;
        out += frac;
    }
    out += suffix;
    return out;
}

std::string LocaleSettings::toLocaleFreeFormat(std::string_view localFormat) const
{
    std::string out;
    out.reserve(localFormat.size());
    bool quoted = false;
    for (char c : localFormat) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == decimalSeparator)
            out += '.';
        else if (!quoted && c == thousandsSeparator)
            out += ',';
        else
            out += c;
    }
    return out;
}

}  // namespace common
