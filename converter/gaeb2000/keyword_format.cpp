#include "converter/gaeb2000/keyword_format.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/locale_settings.hpp"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace converter::gaeb2000 {

namespace {

/// The mask digit's value; a letter or any other character cannot be a level length.
int maskDigit(char c)
{
    if (c < '0' || c > '9') throw common::EConvertError("'" + std::string(1, c) + "' ist kein gültiger Integerwert");
    return c - '0';
}

/// Byte offset of code point `index` (the text's size when it lies beyond the end).
std::size_t byteOffset(const std::string& text, std::size_t index) { return common::utf8Substr(text, 0, index).size(); }

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char16_t {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                common::appendCodePoint(out,
                                        static_cast<long>(0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            common::appendCodePoint(out, 0xFFFD);
        else
            common::appendCodePoint(out, u);
    }
    if (i < bytes.size()) common::appendCodePoint(out, 0xFFFD);  // an odd byte at the end
    return out;
}

}  // namespace

std::size_t findNoCase(std::string_view text, std::string_view key, std::size_t from)
{
    if (key.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (key.size() > text.size()) return std::string_view::npos;
    const char first = common::asciiUpper(key[0]);
    // Markers and keys begin with "#" or "[", which have no letter case: the candidates
    // are found by memchr, as fast as a plain search, so every line of a bill can be
    // searched several times without keeping an upper-case copy of it.
    const bool caseless = first == key[0] && !(first >= 'A' && first <= 'Z');
    const std::size_t lastStart = text.size() - key.size();
    for (std::size_t i = from; i <= lastStart; ++i) {
        if (caseless) {
            const void* hit = std::memchr(text.data() + i, first, lastStart - i + 1);
            if (!hit) break;
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        } else if (common::asciiUpper(text[i]) != first) {
            continue;
        }
        std::size_t k = 1;
        while (k < key.size() && common::asciiUpper(text[i + k]) == common::asciiUpper(key[k])) ++k;
        if (k == key.size()) return i;
    }
    return std::string_view::npos;
}

bool holdsKey(std::string_view line, std::string_view key) { return findNoCase(line, key) != std::string_view::npos; }

std::string deleteLineKey(std::string_view key, std::string_view line)
{
    std::size_t at = findNoCase(line, key);
    if (at == std::string_view::npos) return std::string(line);
    std::string out(line.substr(0, at));
    out.append(line.substr(at + key.size()));
    return out;
}

std::string fieldValue(std::string_view line, std::string_view key)
{
    // Cut in one string: a bill's positions have several fields each.
    std::string value(line);
    if (const std::size_t at = findNoCase(value, key); at != std::string::npos) value.erase(at, key.size());
    static constexpr std::string_view kEnd = "[end]";
    if (const std::size_t at = findNoCase(value, kEnd); at != std::string::npos) value.erase(at, kEnd.size());
    return value;
}

std::string formatBereich(std::string_view number, std::string_view mask)
{
    if (number.empty() || mask.empty()) return {};
    std::string out(number);
    std::size_t p = 0;
    for (std::size_t k = 0; k + 1 < mask.size(); ++k) {
        std::size_t d = static_cast<std::size_t>(maskDigit(mask[k]));
        if (common::codePointCount(out) >= p + d) out.insert(byteOffset(out, p + d), ".");
        p += d + 1;
    }
    return out;
}

std::string formatPosition(std::string_view number, std::string_view mask)
{
    if (number.empty() || mask.empty()) return {};
    std::string out(number);
    std::size_t p = 0;
    for (std::size_t k = 0; k + 1 < mask.size(); ++k) {
        p += static_cast<std::size_t>(maskDigit(mask[k])) + 1;
        // Position p counts from 1: the dot becomes character p, or is appended.
        out.insert(byteOffset(out, p - 1), ".");
    }
    return out;
}

double readFileNumber(std::string_view text)
{
    std::string plain(text);
    for (char& c : plain)
        if (c == ',') c = '.';
    common::LocaleSettings fileNumbers;
    fileNumbers.decimalSeparator = '.';
    fileNumbers.thousandsSeparator = '\0';  // the files carry none
    if (plain.find('\0') == std::string::npos)
        if (auto v = fileNumbers.tryStrToFloat(plain)) return *v;
    throw common::EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

std::vector<std::string_view> splitLineViews(std::string_view text)
{
    // A line ends at CR LF, at LF alone and at CR alone. The next CR and the next LF are
    // each found by memchr, which is as fast as a memory scan, and the nearer one ends the
    // line; the other is still ahead and is looked for again only once it is passed.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    auto next = [end](const char* from, char c) {
        const void* hit = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    };
    // Room for every line at once: a bill has millions, and growing the list moves them all.
    std::size_t lineFeeds = 0;
    for (const char* lf = next(begin, '\n'); lf != end; lf = next(lf + 1, '\n')) ++lineFeeds;
    std::vector<std::string_view> lines;
    lines.reserve(lineFeeds + 1);
    const char* start = begin;
    const char* cr = next(begin, '\r');
    const char* lf = next(begin, '\n');
    while (cr != end || lf != end) {
        const char* lineEnd = std::min(cr, lf);
        lines.emplace_back(start, static_cast<std::size_t>(lineEnd - start));
        const bool crLf = lineEnd == cr && lf != end && lf == cr + 1;
        start = lineEnd + (crLf ? 2 : 1);
        if (cr < start) cr = next(start, '\r');
        if (lf < start) lf = next(start, '\n');
    }
    if (start < end) lines.emplace_back(start, static_cast<std::size_t>(end - start));
    return lines;
}

std::vector<std::string> splitLines(std::string_view text)
{
    const std::vector<std::string_view> views = splitLineViews(text);
    return std::vector<std::string>(views.begin(), views.end());
}

std::string decodeKeywordFile(std::string bytes, const std::string& ansiCodePage)
{
    const std::string_view head(bytes.data(), std::min<std::size_t>(bytes.size(), 3));
    if (head.substr(0, 2) == "\xFF\xFE") return utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (head.substr(0, 2) == "\xFE\xFF") return utf16ToUtf8(std::string_view(bytes).substr(2), true);
    // Converted where it lies: a bill is not held twice.
    if (head == "\xEF\xBB\xBF") {
        bytes.erase(0, 3);
        common::toUtf8InPlace(bytes, "UTF-8");
    } else {
        common::toUtf8InPlace(bytes, ansiCodePage);
    }
    return bytes;
}

}  // namespace converter::gaeb2000
