// A format code is read once into its sections of items and kept per thread, so a
// column of a hundred thousand prices reads "#,##0.00" once. Showing a number then walks
// the items of the section its sign picks. Digits come from the value's first 15
// significant digits and are rounded half away from zero in decimal, as spreadsheets
// do: 2.675 shows as "2,68", not as the "2,67" that its binary value would give.
#include "common/host/number_formats/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace host {

namespace {

enum class ItemKind : std::uint8_t {
    Literal,   // text shown as it stands
    Digit,     // a digit placeholder: symbol '0', '#' or '?'
    Point,     // the decimal separator
    Comma,     // grouping or scaling by thousands; resolved once the section is read
    Percent,   // "%", shown; the value is taken times 100
    Exponent,  // "E+" / "E-": symbol 'E' or 'e', sign '+' or '-'
    General,   // the number in its shortest form
    Text,      // "@": a section for text
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    ElapsedHours,  // "[h]": hours counted through the days
    ElapsedMinutes,
    ElapsedSeconds,
    AmPm,       // count 2 for "AM/PM", 1 for "A/P"
    SubSecond,  // a "0" after "ss."
};

struct Item {
    ItemKind kind = ItemKind::Literal;
    char symbol = 0;
    char sign = 0;
    std::uint8_t count = 0;  // letters of a date part
    std::string text;        // a literal's text; the letters as written for a date part
};

enum class Compare : std::uint8_t { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

enum class Language : std::uint8_t { FromLocale, German, English };

struct Section {
    std::vector<Item> items;
    bool isDate = false;
    bool isText = false;      // holds "@"
    bool isFraction = false;  // "# ?/?": shown as General
    int intDigits = 0;
    int fracDigits = 0;
    bool hasExponent = false;
    int exponentMinDigits = 0;
    bool engineering = false;  // "##0.0E+0": exponents in steps of the integer placeholders
    bool grouping = false;
    int thousandsScale = 0;  // "0," shows thousands
    int percents = 0;
    int subSecondDigits = 0;
    bool twelveHour = false;
    std::string fracSymbols;  // the fraction placeholders in order
    Compare compare = Compare::None;
    double bound = 0;
    Language language = Language::FromLocale;
};

struct Format {
    std::vector<Section> sections;
};

// ---------------------------------------------------------------- reading a code

bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word)
{
    if (s.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char a = s[at + k], b = word[k];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes of the UTF-8 character that starts with `lead`; a stray byte counts alone.
std::size_t charLength(unsigned char lead)
{
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

void addLiteral(std::vector<Item>& items, std::string_view text)
{
    if (text.empty()) return;
    if (!items.empty() && items.back().kind == ItemKind::Literal) {
        items.back().text += text;
        return;
    }
    Item item;
    item.text = std::string(text);
    items.push_back(std::move(item));
}

void addItem(std::vector<Item>& items, ItemKind kind, char symbol = 0, std::uint8_t count = 0,
             std::string_view text = {})
{
    Item item;
    item.kind = kind;
    item.symbol = symbol;
    item.count = count;
    item.text = std::string(text);
    items.push_back(std::move(item));
}

// The sections of a code, split at ";" outside quotes, brackets and escapes.
std::vector<std::string_view> splitSections(std::string_view code)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '!' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            std::size_t close = code.find(']', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == ';') {
            parts.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(code.substr(std::min(start, code.size())));
    return parts;
}

// What a bracket holds: a currency with its locale ("[$€-407]"), a locale alone
// ("[$-407]"), a colour, a condition ("[<0]") or an elapsed time ("[h]").
void readBracket(std::string_view content, Section& section)
{
    if (content.empty()) return;
    if (content.front() == '$') {
        std::string_view rest = content.substr(1);
        std::size_t dash = rest.find('-');
        addLiteral(section.items, rest.substr(0, dash));
        if (dash != std::string_view::npos) {
            std::string_view hex = rest.substr(dash + 1);
            unsigned lcid = 0;
            auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), lcid, 16);
            if (ec == std::errc() && end == hex.data() + hex.size()) {
                if ((lcid & 0x3FF) == 0x07) section.language = Language::German;
                if ((lcid & 0x3FF) == 0x09) section.language = Language::English;
            }
        }
        return;
    }
    char first = content.front();
    if (first == '<' || first == '>' || first == '=') {
        std::size_t opLength = 1;
        if (content.starts_with("<=")) {
            section.compare = Compare::LessEqual;
            opLength = 2;
        } else if (content.starts_with(">=")) {
            section.compare = Compare::GreaterEqual;
            opLength = 2;
        } else if (content.starts_with("<>")) {
            section.compare = Compare::NotEqual;
            opLength = 2;
        } else if (first == '<')
            section.compare = Compare::Less;
        else if (first == '>')
            section.compare = Compare::Greater;
        else
            section.compare = Compare::Equal;
        std::string_view number = content.substr(opLength);
        double bound = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), bound);
        if (ec == std::errc())
            section.bound = bound;
        else
            section.compare = Compare::None;
        return;
    }
    char letter = lower(first);
    if (letter == 'h' || letter == 'm' || letter == 's') {
        for (char c : content)
            if (lower(c) != letter) return;  // "[Magenta]" and the like: a colour
        ItemKind kind = letter == 'h'   ? ItemKind::ElapsedHours
                        : letter == 'm' ? ItemKind::ElapsedMinutes
                                        : ItemKind::ElapsedSeconds;
        addItem(section.items, kind, letter, static_cast<std::uint8_t>(std::min<std::size_t>(content.size(), 255)));
    }
    // Colours, "[DBNum1]" and other switches change no text.
}

bool isDatePart(ItemKind k) { return k >= ItemKind::Year && k <= ItemKind::AmPm; }

// A section of items, turned into a date section or a number section once it is read:
// letters are date parts only where no digit placeholder makes the section a number's
// ("0 Stück" keeps its "S").
Section readSection(std::string_view s)
{
    Section section;
    std::vector<Item>& items = section.items;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        switch (c) {
        case '"': {
            std::size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos) close = s.size();
            addLiteral(items, s.substr(i + 1, close - i - 1));
            i = close;
            continue;
        }
        case '\\':
        case '!':
            if (i + 1 < s.size()) {
                std::size_t n = charLength(static_cast<unsigned char>(s[i + 1]));
                addLiteral(items, s.substr(i + 1, n));
                i += n;
            }
            continue;
        case '_':
            // Room as wide as the next character: a blank in text.
            addLiteral(items, " ");
            if (i + 1 < s.size()) i += charLength(static_cast<unsigned char>(s[i + 1]));
            continue;
        case '*':
            // Repeats the next character to fill the cell's width; text has no width.
            if (i + 1 < s.size()) i += charLength(static_cast<unsigned char>(s[i + 1]));
            continue;
        case '[': {
            std::size_t close = s.find(']', i + 1);
            if (close == std::string_view::npos) close = s.size();
            readBracket(s.substr(i + 1, close - i - 1), section);
            i = close;
            continue;
        }
        case '0':
        case '#':
        case '?': addItem(items, ItemKind::Digit, c); continue;
        case '.': addItem(items, ItemKind::Point, c); continue;
        case ',': addItem(items, ItemKind::Comma, c); continue;
        case '%': addItem(items, ItemKind::Percent, c); continue;
        case '@': addItem(items, ItemKind::Text, c); continue;
        case 'E':
        case 'e':
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                addItem(items, ItemKind::Exponent, c);
                items.back().sign = s[i + 1];
                ++i;
                continue;
            }
            break;
        default: break;
        }
        if (startsWithNoCase(s, i, "General")) {
            addItem(items, ItemKind::General);
            i += 6;
            continue;
        }
        if (startsWithNoCase(s, i, "AM/PM")) {
            addItem(items, ItemKind::AmPm, c, 2, s.substr(i, 5));
            i += 4;
            continue;
        }
        if (startsWithNoCase(s, i, "A/P")) {
            addItem(items, ItemKind::AmPm, c, 1, s.substr(i, 3));
            i += 2;
            continue;
        }
        char letter = lower(c);
        if (letter == 'y' || letter == 'm' || letter == 'd' || letter == 'h' || letter == 's') {
            std::size_t run = 1;
            while (i + run < s.size() && lower(s[i + run]) == letter) ++run;
            ItemKind kind = letter == 'y'   ? ItemKind::Year
                            : letter == 'm' ? ItemKind::Month
                            : letter == 'd' ? ItemKind::Day
                            : letter == 'h' ? ItemKind::Hour
                                            : ItemKind::Second;
            addItem(items, kind, letter, static_cast<std::uint8_t>(std::min<std::size_t>(run, 255)), s.substr(i, run));
            i += run - 1;
            continue;
        }
        std::size_t n = charLength(static_cast<unsigned char>(c));
        addLiteral(items, s.substr(i, n));
        i += n - 1;
    }

    // Zeros after "ss." are tenths, hundredths and thousandths of a second.
    std::vector<bool> subSecond(items.size(), false);
    bool hasDatePart = false, hasNumberDigit = false;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (isDatePart(items[k].kind)) hasDatePart = true;
        if (items[k].kind != ItemKind::Digit) continue;
        std::size_t back = k;
        while (back > 0 && items[back - 1].kind == ItemKind::Digit && items[back - 1].symbol == '0') --back;
        bool afterSeconds =
            items[k].symbol == '0' && back >= 2 && items[back - 1].kind == ItemKind::Point &&
            (items[back - 2].kind == ItemKind::Second || items[back - 2].kind == ItemKind::ElapsedSeconds);
        if (afterSeconds)
            subSecond[k] = true;
        else
            hasNumberDigit = true;
    }
    section.isDate = hasDatePart && !hasNumberDigit;

    std::vector<Item> resolved;
    resolved.reserve(items.size());
    auto asLiteral = [&](const Item& item) {
        if (item.kind == ItemKind::Literal || !item.text.empty())
            addLiteral(resolved, item.text);
        else if (item.kind == ItemKind::Exponent)
            addLiteral(resolved, std::string{item.symbol, item.sign});
        else if (item.symbol)
            addLiteral(resolved, std::string_view(&item.symbol, 1));
    };

    if (section.isDate) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            Item item = items[k];
            if (item.kind == ItemKind::Month) {
                // "m" is minutes right after hours or right before seconds.
                auto neighbour = [&](std::size_t from, int step) -> const Item* {
                    for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(from) + step;
                         j >= 0 && j < static_cast<std::ptrdiff_t>(items.size()); j += step)
                        if (isDatePart(items[j].kind)) return &items[j];
                    return nullptr;
                };
                const Item* before = neighbour(k, -1);
                const Item* after = neighbour(k, +1);
                if ((before && (before->kind == ItemKind::Hour || before->kind == ItemKind::ElapsedHours)) ||
                    (after && (after->kind == ItemKind::Second || after->kind == ItemKind::ElapsedSeconds)))
                    item.kind = ItemKind::Minute;
            }
            if (item.kind == ItemKind::AmPm) section.twelveHour = true;
            if (item.kind == ItemKind::Digit && subSecond[k]) {
                item.kind = ItemKind::SubSecond;
                ++section.subSecondDigits;
                resolved.push_back(std::move(item));
            } else if (item.kind == ItemKind::Point && k + 1 < items.size() && subSecond[k + 1]) {
                resolved.push_back(std::move(item));
            } else if (isDatePart(item.kind) || item.kind == ItemKind::Literal) {
                if (item.kind == ItemKind::Literal)
                    addLiteral(resolved, item.text);
                else
                    resolved.push_back(std::move(item));
            } else if (item.kind == ItemKind::General || item.kind == ItemKind::Text) {
                // nothing to show in a date
            } else {
                asLiteral(item);
            }
        }
        section.subSecondDigits = std::min(section.subSecondDigits, 3);
        items = std::move(resolved);
        return section;
    }

    bool seenPoint = false, seenExponent = false, seenDigit = false;
    for (std::size_t k = 0; k < items.size(); ++k) {
        Item& item = items[k];
        switch (item.kind) {
        case ItemKind::Digit:
            seenDigit = true;
            if (seenExponent) {
                if (item.symbol == '0') ++section.exponentMinDigits;
                continue;  // the exponent's digits are shown with the "E"
            }
            if (seenPoint) {
                ++section.fracDigits;
                section.fracSymbols += item.symbol;
            } else {
                if (section.intDigits == 0 && item.symbol != '0') section.engineering = true;
                ++section.intDigits;
            }
            resolved.push_back(std::move(item));
            continue;
        case ItemKind::Point:
            if (seenPoint || seenExponent) {
                asLiteral(item);
                continue;
            }
            seenPoint = true;
            resolved.push_back(std::move(item));
            continue;
        case ItemKind::Comma: {
            if (!seenDigit) {
                asLiteral(item);
                continue;
            }
            if (seenPoint || seenExponent) continue;
            bool digitFollows = false;
            for (std::size_t j = k + 1; j < items.size(); ++j) {
                ItemKind next = items[j].kind;
                if (next == ItemKind::Point || next == ItemKind::Exponent) break;
                if (next == ItemKind::Digit) {
                    digitFollows = true;
                    break;
                }
            }
            if (digitFollows)
                section.grouping = true;
            else
                ++section.thousandsScale;
            continue;
        }
        case ItemKind::Percent:
            ++section.percents;
            addLiteral(resolved, "%");
            continue;
        case ItemKind::Exponent:
            if (seenExponent) {
                asLiteral(item);
                continue;
            }
            seenExponent = true;
            section.hasExponent = true;
            resolved.push_back(std::move(item));
            continue;
        case ItemKind::Text: section.isText = true; continue;
        case ItemKind::General: resolved.push_back(std::move(item)); continue;
        default: asLiteral(item); continue;
        }
    }
    section.engineering = section.engineering && section.intDigits > 1;
    // A "/" right after a digit placeholder and before the denominator's placeholders or
    // digits ("?/?", "# ??/100") makes a fraction.
    for (std::size_t k = 1; k < resolved.size(); ++k) {
        if (resolved[k].kind != ItemKind::Literal || resolved[k - 1].kind != ItemKind::Digit) continue;
        std::string_view text = resolved[k].text;
        if (!text.starts_with('/')) continue;
        std::string_view denominator = text.substr(1);
        bool digits = !denominator.empty() && denominator.find_first_not_of("0123456789") == std::string_view::npos;
        bool placeholders = denominator.empty() && k + 1 < resolved.size() && resolved[k + 1].kind == ItemKind::Digit;
        if (digits || placeholders) section.isFraction = true;
    }
    items = std::move(resolved);
    return section;
}

Format readFormat(std::string_view code)
{
    Format format;
    for (std::string_view part : splitSections(code)) format.sections.push_back(readSection(part));
    return format;
}

// The formats read so far on this thread. A sheet uses a handful; the table is cleared
// should a workbook ever bring more.
const Format& cachedFormat(std::string_view code)
{
    struct Entry {
        std::string code;
        Format format;
    };
    thread_local std::vector<Entry> entries;
    thread_local std::size_t lastHit = 0;
    if (lastHit < entries.size() && entries[lastHit].code == code) return entries[lastHit].format;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].code == code) {
            lastHit = k;
            return entries[k].format;
        }
    if (entries.size() >= 64) entries.clear();
    entries.push_back({std::string(code), readFormat(code)});
    lastHit = entries.size() - 1;
    return entries.back().format;
}

// ---------------------------------------------------------------- digits

// A non-negative value as its first 15 significant digits: value = 0.d1d2... × 10^point,
// so `point` digits stand before the decimal point. No digits is zero.
struct Decimal {
    char digits[24];
    int count = 0;
    int point = 0;

    char at(int position) const { return position >= 0 && position < count ? digits[position] : '0'; }

    void shift(int places)
    {
        if (count) point += places;
    }

    // Rounds half away from zero to `decimals` places after the point.
    void round(int decimals)
    {
        int keep = point + decimals;
        if (keep >= count) return;
        if (keep < 0) {
            count = 0;
            return;
        }
        bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[k] == '9') --k;
            if (k < 0) {
                digits[0] = '1';
                count = 1;
                ++point;
            } else {
                ++digits[k];
                count = k + 1;
            }
        }
        while (count > 0 && digits[count - 1] == '0') --count;
    }
};

Decimal decimalOf(double magnitude)
{
    Decimal d;
    if (magnitude == 0) return d;
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    if (ec != std::errc()) return d;
    const char* p = buf;
    d.digits[d.count++] = *p++;
    if (*p == '.') ++p;
    while (p < end && *p >= '0' && *p <= '9') d.digits[d.count++] = *p++;
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && *p == '+') ++p;
        std::from_chars(p, end, exponent);
    }
    d.point = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

void appendGeneral(std::string& out, double value, const common::LocaleSettings& locale)
{
    // Whole numbers, the common case, without the search for the shortest form.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        out.append(buf, end);
        return;
    }
    std::string text = locale.floatToStr(value);
    for (char& c : text)
        if (c == 'e') c = 'E';  // "1E+15", as spreadsheets write the exponent
    out += text;
}

// ---------------------------------------------------------------- numbers

// Appends the magnitude as the section shows it. True when the digits shown are all zero.
bool renderNumber(const Section& section, double magnitude, std::string& out, const common::LocaleSettings& locale)
{
    Decimal d = decimalOf(magnitude);
    d.shift(2 * section.percents - 3 * section.thousandsScale);
    int exponent = 0;
    if (section.hasExponent && d.count > 0) {
        int magnitudeExp = d.point - 1;
        int step = section.engineering ? section.intDigits : 1;
        int intPlaces = section.engineering ? section.intDigits : std::max(section.intDigits, 1);
        auto place = [&](int e) {
            exponent = e;
            d.point = magnitudeExp + 1 - exponent;
        };
        if (section.engineering) {
            int e = magnitudeExp >= 0 ? magnitudeExp / step * step : -((-magnitudeExp + step - 1) / step) * step;
            place(e);
        } else {
            place(magnitudeExp - (intPlaces - 1));
        }
        d.round(section.fracDigits);
        if (d.point > intPlaces) {  // 9.99 rounded up to 10.0
            exponent += step;
            d.point -= step;
        }
    } else {
        d.round(section.fracDigits);
    }

    const int intLength = std::max(d.point, 0);  // digits before the point; none for zero
    const int n = section.intDigits;
    const char groupSep = locale.thousandsSeparator;
    auto emitDigit = [&](char digit, int placeFromRight) {
        out += digit;
        if (section.grouping && placeFromRight > 0 && placeFromRight % 3 == 0) out += groupSep;
    };
    auto emitAllIntegerDigits = [&] {
        for (int q = 0; q < intLength; ++q) emitDigit(d.at(q), intLength - 1 - q);
    };

    // Fraction placeholders past the last digit that is not zero show nothing ("#") or
    // a blank ("?"); "0" always shows its digit.
    int fracShown = section.fracDigits;
    while (fracShown > 0 && section.fracSymbols[fracShown - 1] != '0' && d.at(d.point + fracShown - 1) == '0')
        --fracShown;

    bool hasGeneral = false;
    int intIndex = 0, fracIndex = 0;
    for (const Item& item : section.items) {
        switch (item.kind) {
        case ItemKind::Literal: out += item.text; break;
        case ItemKind::Digit:
            if (intIndex < n) {
                int i = intIndex++;
                int p = intLength - n + i;  // its digit's position in the integer part
                if (i == 0)
                    for (int q = 0; q < p; ++q) emitDigit(d.at(q), intLength - 1 - q);
                if (p >= 0)
                    emitDigit(d.at(p), n - 1 - i);
                else if (item.symbol == '0')
                    emitDigit('0', n - 1 - i);
                else if (item.symbol == '?')
                    out += ' ';
            } else {
                int j = fracIndex++;
                if (j < fracShown)
                    out += d.at(d.point + j);
                else if (item.symbol == '?')
                    out += ' ';
            }
            break;
        case ItemKind::Point:
            if (n == 0) emitAllIntegerDigits();
            out += locale.decimalSeparator;
            break;
        case ItemKind::Exponent: {
            out += item.symbol;
            if (exponent < 0)
                out += '-';
            else if (item.sign == '+')
                out += '+';
            char buf[16];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, exponent < 0 ? -exponent : exponent);
            for (int pad = static_cast<int>(end - buf); pad < section.exponentMinDigits; ++pad) out += '0';
            out.append(buf, end);
            break;
        }
        case ItemKind::General: {
            hasGeneral = true;
            double shown = magnitude * std::pow(10.0, 2 * section.percents - 3 * section.thousandsScale);
            appendGeneral(out, shown, locale);
            break;
        }
        default: break;
        }
    }
    bool showsDigits = section.intDigits + section.fracDigits > 0 || hasGeneral;
    return showsDigits && d.count == 0 && !(hasGeneral && magnitude != 0);
}

// ---------------------------------------------------------------- dates and times

struct CivilDate {
    int year, month, day;
};

// The Gregorian date of a count of days from 1970-01-01, by eras of 400 years.
CivilDate civilFromDays(long long days)
{
    days += 719468;  // from 0000-03-01, so that a leap day ends its year
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long dayOfEra = days - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

// The date of a serial day number. Day 1 is 1900-01-01, and day 60 is the 29 February
// 1900 that spreadsheets count although it never was; from day 61 on, the days are real.
CivilDate dateOfSerial(long long serial)
{
    if (serial == 0) return {1900, 1, 0};
    if (serial == 60) return {1900, 2, 29};
    constexpr long long dec30of1899 = -25569;  // days from 1970-01-01
    return civilFromDays(dec30of1899 + serial + (serial > 0 && serial < 60 ? 1 : 0));
}

constexpr const char* kGermanMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                         "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr const char* kGermanMonthsShort[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                              "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
constexpr const char* kEnglishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kGermanDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
constexpr const char* kEnglishDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

void appendPadded(std::string& out, long long value, int width)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    for (int pad = static_cast<int>(end - buf); pad < width; ++pad) out += '0';
    out.append(buf, end);
}

void appendFirstChars(std::string& out, std::string_view text, std::size_t chars)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < chars && at < text.size(); ++k) at += charLength(static_cast<unsigned char>(text[at]));
    out.append(text.substr(0, at));
}

bool renderDate(const Section& section, double value, std::string& out, const common::LocaleSettings& locale)
{
    // Before day 0 and after the year 9999 a spreadsheet has no date to show.
    if (!(value >= 0 && value < 2958466)) return false;
    long long unitsPerSecond = 1;
    for (int k = 0; k < section.subSecondDigits; ++k) unitsPerSecond *= 10;
    long long unitsPerDay = 86400 * unitsPerSecond;
    // The time is rounded to what the format shows at most: 23:59:59.7 is the next day.
    auto units = static_cast<long long>(std::floor(value * static_cast<double>(unitsPerDay) + 0.5));
    long long serial = units / unitsPerDay;
    long long inDay = units % unitsPerDay;
    long long fraction = inDay % unitsPerSecond;
    long long seconds = inDay / unitsPerSecond;
    int hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds / 60 % 60),
        second = static_cast<int>(seconds % 60);
    CivilDate date = dateOfSerial(serial);
    int weekday = static_cast<int>((serial + 6) % 7);  // day 1 counts as a Sunday

    bool german = section.language == Language::German ||
                  (section.language == Language::FromLocale && locale.decimalSeparator == ',');
    char fractionDigits[4] = {'0', '0', '0', 0};
    for (int k = section.subSecondDigits - 1; k >= 0; --k) {
        fractionDigits[k] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    int fractionIndex = 0;
    for (const Item& item : section.items) {
        int count = item.count;
        switch (item.kind) {
        case ItemKind::Literal: out += item.text; break;
        case ItemKind::Year:
            if (count <= 2)
                appendPadded(out, date.year % 100, 2);
            else
                appendPadded(out, date.year, 4);
            break;
        case ItemKind::Month: {
            if (count <= 2) {
                appendPadded(out, date.month, count);
                break;
            }
            const char* full = german ? kGermanMonths[date.month - 1] : kEnglishMonths[date.month - 1];
            if (count == 3)
                out += german ? kGermanMonthsShort[date.month - 1] : std::string(full, 3);
            else if (count == 4)
                out += full;
            else
                appendFirstChars(out, full, 1);
            break;
        }
        case ItemKind::Day: {
            if (count <= 2) {
                appendPadded(out, date.day, count);
                break;
            }
            const char* full = german ? kGermanDays[weekday] : kEnglishDays[weekday];
            if (count == 3)
                appendFirstChars(out, full, german ? 2 : 3);
            else
                out += full;
            break;
        }
        case ItemKind::Hour: {
            int shown = section.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            appendPadded(out, shown, std::min(count, 2));
            break;
        }
        case ItemKind::Minute: appendPadded(out, minute, std::min(count, 2)); break;
        case ItemKind::Second: appendPadded(out, second, std::min(count, 2)); break;
        case ItemKind::ElapsedHours: appendPadded(out, serial * 24 + hour, count); break;
        case ItemKind::ElapsedMinutes: appendPadded(out, (serial * 24 + hour) * 60 + minute, count); break;
        case ItemKind::ElapsedSeconds:
            appendPadded(out, ((serial * 24 + hour) * 60 + minute) * 60 + second, count);
            break;
        case ItemKind::AmPm: {
            bool lowerCase = item.symbol == 'a';
            out += hour < 12 ? (lowerCase ? 'a' : 'A') : (lowerCase ? 'p' : 'P');
            if (count == 2) out += lowerCase ? 'm' : 'M';
            break;
        }
        case ItemKind::Point: out += locale.decimalSeparator; break;
        case ItemKind::SubSecond:
            if (fractionIndex < 3) out += fractionDigits[fractionIndex];
            ++fractionIndex;
            break;
        default: break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- sections

bool satisfies(const Section& s, double value)
{
    switch (s.compare) {
    case Compare::None: return true;
    case Compare::Less: return value < s.bound;
    case Compare::LessEqual: return value <= s.bound;
    case Compare::Greater: return value > s.bound;
    case Compare::GreaterEqual: return value >= s.bound;
    case Compare::Equal: return value == s.bound;
    case Compare::NotEqual: return value != s.bound;
    }
    return true;
}

// A condition that only negative numbers meet makes its section the negative one,
// which shows its own sign.
bool meansNegative(const Section& s)
{
    return (s.compare == Compare::Less && s.bound <= 0) || (s.compare == Compare::LessEqual && s.bound < 0);
}

// The locale's short date ("dd.MM.yyyy") as a format code.
std::string shortDateCode(const common::LocaleSettings& locale)
{
    std::string code;
    for (char c : locale.shortDateFormat) {
        char l = lower(c);
        if (l == 'd' || l == 'm' || l == 'y')
            code += l;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            continue;
        else {
            code += '\\';
            code += c;
        }
    }
    return code;
}

}  // namespace

std::string displayNumber(double value, std::string_view code, const common::LocaleSettings& locale)
{
    std::string out;
    if (code.empty() || code == "General" || code == "@" || !std::isfinite(value)) {
        appendGeneral(out, value, locale);
        return out;
    }
    // The built-in short date (and date with time) show the user's date order, whatever
    // code the file names for them.
    std::string localCode;
    if (code == "mm-dd-yy")
        code = localCode = shortDateCode(locale);
    else if (code == "m/d/yy h:mm")
        code = localCode = shortDateCode(locale) + " hh:mm";

    const Format& format = cachedFormat(code);
    // The sections for numbers: at most three, and never the one for text.
    const Section* numberSections[3];
    int n = 0;
    for (const Section& s : format.sections)
        if (!s.isText && n < 3) numberSections[n++] = &s;
    if (n == 0) {
        appendGeneral(out, value, locale);
        return out;
    }

    const Section* chosen = numberSections[0];
    bool ownSign = false;  // the section shows the sign itself
    bool conditional =
        numberSections[0]->compare != Compare::None || (n > 1 && numberSections[1]->compare != Compare::None);
    if (conditional) {
        chosen = nullptr;
        for (int k = 0; k < n && !chosen; ++k)
            if (satisfies(*numberSections[k], value)) chosen = numberSections[k];
        if (!chosen) chosen = numberSections[n - 1];
        // The second section, when it names no condition of its own, stands for the rest
        // as the negative section does without conditions.
        ownSign = meansNegative(*chosen) || (n > 1 && chosen == numberSections[1] && chosen->compare == Compare::None);
    } else if (value < 0 && n >= 2) {
        chosen = numberSections[1];
        ownSign = true;
    } else if (value == 0 && n >= 3) {
        chosen = numberSections[2];
    }

    if (chosen->isDate) {
        if (renderDate(*chosen, value, out, locale)) return out;
        appendGeneral(out, value, locale);
        return out;
    }
    if (chosen->isFraction) {
        appendGeneral(out, value, locale);
        return out;
    }
    // A negative number shown as zero ("0,00" for -0.001) gets no sign of its own.
    bool shownAsZero = renderNumber(*chosen, std::fabs(value), out, locale);
    if (value < 0 && !ownSign && !shownAsZero) out.insert(out.begin(), '-');
    return out;
}

}  // namespace host
