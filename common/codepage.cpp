/*
 * Converts text between code pages and UTF-8 with iconv, checks and repairs UTF-8, and offers
 * helpers that work in code points. Incoming text is scanned eight bytes at a time for the first
 * byte beyond ASCII, and pure ASCII is returned as it is. Otherwise each high byte is converted
 * once per call through a 128-entry cache, and its text is spliced between the ASCII runs, either
 * into a new string or inside the given one. Invalid UTF-8 becomes U+FFFD, one per bad byte.
 * Characters the target code page lacks become '?'.
 */
#include "common/codepage.hpp"

#include "common/errors.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <vector>

namespace common {

namespace {

// Owns one iconv descriptor, and copying is deleted so it is closed once. The error names
// whichever side is not UTF-8, which is the code page the caller asked for.
struct IconvHandle {
    iconv_t cd;
    IconvHandle(const std::string& to, const std::string& from) : cd(iconv_open(to.c_str(), from.c_str()))
    {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw EConvertError("Unbekannte Codepage: " + (from == "UTF-8" ? to : from));
    }
    ~IconvHandle() { iconv_close(cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i)
{
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned cp;
    // The lead byte gives the length and the first payload bits, and each continuation byte must
    // start with the bits 10. For example, C3 A4 gives cp 0xE4 with length 2, while C0 80 decodes
    // to 0, which is below 0x80 and is therefore refused as overlong.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else
        return 0;
    // A sequence cut off by the end of s is invalid.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
    // Values beyond U+10FFFF and UTF-16 surrogate values are refused as well.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8SequenceLength(text, i);
        // A bad byte becomes one U+FFFD, and scanning resumes at the very next byte. So a
        // three-byte sequence cut after two bytes gives two replacement characters.
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {

/// The first byte from `from` on that lies beyond ASCII, or `end`. Eight bytes are
/// looked at in one step: a bill is mostly ASCII, and every byte of it passes here.
const char* firstBeyondAscii(const char* from, const char* end)
{
    // The mask holds the top bit of each of the eight bytes, so any byte at or above 0x80 makes
    // the test true. memcpy reads the eight bytes at any alignment, and after a hit, or near the
    // end, the byte loop finds the exact position.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    for (; end - from >= 8; from += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, from, 8);
        if (eight & kHighBits) break;
    }
    while (from != end && static_cast<unsigned char>(*from) < 0x80) ++from;
    return from;
}

/// What each byte beyond ASCII reads as in a code page. A byte is converted on its own, so
/// that an undefined one cannot spoil the rest: it becomes U+FFFD. Each byte value is
/// asked of the converter the first time it comes.
class HighByteTexts {
public:
    explicit HighByteTexts(const std::string& codePage) : converter_("UTF-8", codePage) {}

    const std::string& of(unsigned char byte)
    {
        // Callers pass only bytes at or above 0x80, so the slot lies between 0 and 127.
        const std::size_t slot = byte - 0x80u;
        std::string& utf8 = texts_[slot];
        if (known_[slot]) return utf8;
        known_[slot] = true;
        char c = static_cast<char>(byte);
        char* in = &c;
        std::size_t inLeft = 1;
        char outbuf[8];
        char* o = outbuf;
        std::size_t outLeft = sizeof outbuf;
        // outbuf has room for any single character's UTF-8. A failed conversion gives U+FFFD,
        // while a conversion that produces no bytes leaves an empty text, which toUtf8InPlace
        // checks for.
        if (iconv(converter_.cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1))
            utf8 = kReplacement;
        else
            utf8.assign(outbuf, static_cast<std::size_t>(o - outbuf));
        // Resets the descriptor's state so that one byte's conversion cannot affect the next.
        iconv(converter_.cd, nullptr, nullptr, nullptr, nullptr);
        return utf8;
    }

private:
    IconvHandle converter_;
    std::array<std::string, 128> texts_;
    std::array<bool, 128> known_{};
};

}  // namespace

std::string toUtf8(std::string_view bytes, const std::string& codePage)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* high = firstBeyondAscii(begin, end);
    // Pure ASCII returns before the converter is opened, so an unknown code page name throws only
    // when a high byte occurs.
    if (high == end) return std::string(bytes);
    if (codePage == "UTF-8") return validUtf8(bytes);
    // The text is put together from runs of ASCII and the texts of the bytes beyond.
    HighByteTexts texts(codePage);
    std::string out;
    // The reservation is a guess at growth; for example, 400 bytes reserve 500.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char* from = begin; from != end;) {
        // Each turn appends the ASCII run before high, then the text of that one byte. When high
        // reaches end, the last run has already been appended.
        out.append(from, static_cast<std::size_t>(high - from));
        if (high == end) break;
        out += texts.of(static_cast<unsigned char>(*high));
        from = high + 1;
        high = firstBeyondAscii(from, end);
    }
    return out;
}

void toUtf8InPlace(std::string& text, const std::string& codePage)
{
    const char* const end = text.data() + text.size();
    const char* high = firstBeyondAscii(text.data(), end);
    if (high == end) return;
    if (codePage == "UTF-8") {
        if (!isValidUtf8(text)) text = validUtf8(text);
        return;
    }
    // Where the bytes beyond ASCII stand, and how much the text grows; then each ASCII
    // run is moved back to its place from the end on, the texts of the bytes between them.
    HighByteTexts texts(codePage);
    std::vector<std::size_t> highs;
    std::size_t grownSize = text.size();
    // This first pass records each high byte's position and adds its growth; every text is cached
    // here for the second pass.
    for (; high != end; high = firstBeyondAscii(high + 1, end)) {
        const std::string& utf8 = texts.of(static_cast<unsigned char>(*high));
        if (utf8.empty()) {  // a byte that reads as nothing: the text shrinks, converted afresh
            text = toUtf8(text, codePage);
            return;
        }
        highs.push_back(static_cast<std::size_t>(high - text.data()));
        // A non-empty text has at least one byte, so grownSize never falls below the old size.
        grownSize += utf8.size() - 1;
    }
    std::size_t from = text.size();
    text.resize(grownSize);
    char* const data = text.data();
    std::size_t to = grownSize;
    // Walking back from the last high byte, `to` stays at or after `from`, so no unread byte is
    // overwritten, and data[at] is still intact when read. For example, in ISO-8859-1, 61 E4 has
    // highs {1} and grows from 2 to 3 bytes. The empty run after E4 moves nothing, C3 A4 lands at
    // positions 1 and 2, and the 61 stays at 0.
    for (std::size_t k = highs.size(); k-- > 0;) {
        const std::size_t at = highs[k];
        const std::size_t run = from - (at + 1);
        to -= run;
        std::memmove(data + to, data + at + 1, run);
        const std::string& utf8 = texts.of(static_cast<unsigned char>(data[at]));
        to -= utf8.size();
        std::memcpy(data + to, utf8.data(), utf8.size());
        from = at;
    }
}

std::string fromUtf8(std::string_view text, const std::string& codePage)
{
    // Bad bytes become U+FFFD first, so every later step sees valid UTF-8 and the sequence length
    // is never 0.
    std::string valid = isValidUtf8(text) ? std::string(text) : validUtf8(text);
    bool ascii = true;
    for (unsigned char c : valid)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // All-ASCII text and a UTF-8 target need no converter and get the repaired text.
    if (ascii || codePage == "UTF-8") return valid;
    IconvHandle h(codePage, "UTF-8");
    std::string out;
    out.reserve(valid.size());
    char outbuf[8];
    for (std::size_t i = 0; i < valid.size();) {
        std::size_t n = utf8SequenceLength(valid, i);
        // ASCII bytes are copied as they are, and only longer sequences go through iconv, one
        // character at a time.
        if (n == 1) {
            out += valid[i];
            ++i;
            continue;
        }
        char* in = valid.data() + i;
        std::size_t inLeft = n;
        char* o = outbuf;
        std::size_t outLeft = sizeof outbuf;
        // A character the code page lacks becomes '?', and the reset clears any partial state
        // before the next character.
        if (iconv(h.cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) {
            iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
            out += '?';
        } else {
            out.append(outbuf, o - outbuf);
        }
        i += n;
    }
    return out;
}

void appendCodePoint(std::string& out, long codePoint)
{
    // Negative values, values beyond U+10FFFF and surrogate values are written as U+FFFD. For
    // example, 0xE4 becomes C3 A4.
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    auto c = static_cast<unsigned long>(codePoint);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t codePointCount(std::string_view text)
{
    std::size_t n = 0;
    // Every byte that is not a continuation byte (10xxxxxx) is counted, so "aä" (61 C3 A4) gives
    // 2, and a stray continuation byte adds nothing.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view utf8Substr(std::string_view text, std::size_t start, std::size_t count)
{
    std::size_t i = 0, cp = 0;
    auto advance = [&](std::size_t n) {
        // Each step passes one lead byte and the continuation bytes after it, and stepping stops
        // at the end of text. So a start beyond the length gives an empty view, and a count too
        // large is cut at the end.
        while (i < text.size() && n > 0) {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
            --n;
        }
    };
    advance(start);
    std::size_t from = i;
    if (count == std::string_view::npos) return text.substr(from);
    advance(count);
    (void)cp;
    // The result is a view into text and is valid only while the caller's buffer lives.
    return text.substr(from, i - from);
}

std::string_view utf8Prefix(std::string_view text, std::size_t count) { return utf8Substr(text, 0, count); }

std::string upperCase(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = out[i];
        if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 32);
        else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = out[i + 1];
            // ä ö ü -> Ä Ö Ü (and the other Latin-1 lower-case letters)
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            ++i;
        }
    }
    return out;
}

}  // namespace common
