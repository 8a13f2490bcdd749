/*
 * Turns a rich-text document into plain UTF-8 text in one pass. RichTextReader builds, at
 * construction, the UTF-8 text of every byte of the bill's ANSI code page. plainText skips leading
 * blanks and control bytes and hands the rest, with that table, to a fresh RtfParser; lines first
 * tells rich text from plain. The parser walks the characters once, saves the group state at each
 * opening brace, restores it at each closing one, and stops when the outermost group closes.
 * Escaped bytes wait in a buffer that is mapped through the table before any other output, so the
 * text keeps its order.
 */
#include "converter/gaeb2000/rtf_to_text.hpp"

#include "common/codepage.hpp"
#include "converter/gaeb2000/keyword_format.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace converter::gaeb2000 {

namespace {

using ByteTexts = RichTextReader::ByteTexts;

// Destinations whose content is no text of the document.
constexpr std::array<std::string_view, 37> kSkippedDestinations = {
    "fonttbl",
    "colortbl",
    "stylesheet",
    "info",
    "pict",
    "listtable",
    "listoverridetable",
    "revtbl",
    "rsidtbl",
    "generator",
    "bkmkstart",
    "bkmkend",
    "object",
    "objdata",
    "themedata",
    "colorschememapping",
    "latentstyles",
    "datastore",
    "xmlnstbl",
    "filetbl",
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
    "fldinst",
    "pn",
    "pntext",
    "shp",
    "shpinst",
    "nonshppict",
    "xe",
    "tc",
    "footnote",
};

struct Symbol {
    std::string_view word;
    std::string_view text;
};
// Control words that stand for a character or a break.
constexpr std::array kSymbols = {
    Symbol{"par", "\n"},           Symbol{"line", "\n"},       Symbol{"sect", "\n"},
    Symbol{"row", "\n"},           Symbol{"tab", "\t"},        Symbol{"cell", "\t"},
    Symbol{"emdash", "\u2014"},    Symbol{"endash", "\u2013"}, Symbol{"bullet", "\u2022"},
    Symbol{"lquote", "\u2018"},    Symbol{"rquote", "\u2019"}, Symbol{"ldblquote", "\u201C"},
    Symbol{"rdblquote", "\u201D"}, Symbol{"emspace", " "},     Symbol{"enspace", " "},
    Symbol{"qmspace", " "},
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// A control word's number; one too large for a long stops at the largest, as strtol does.
long parameterValue(std::string_view digits, bool negative)
{
    constexpr long kMost = std::numeric_limits<long>::max();
    long value = 0;
    for (char d : digits) {
        const int digit = d - '0';
        // The test keeps value * 10 + digit within the largest long. A negative number that would
        // overflow gives the smallest long, not the negation of the largest.
        if (value > (kMost - digit) / 10) return negative ? std::numeric_limits<long>::min() : kMost;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a character that is no hex digit, so a broken \'xx can be rejected.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one document and is run once. It holds only a view of the input, which must outlive it.
class RtfParser {
public:
    RtfParser(std::string_view rtf, const ByteTexts& byteTexts) : s_(rtf), byteTexts_(byteTexts) {}

    std::string run()
    {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '{') {
                ++i_;
                flushBytes();
                stack_.push_back(state_);
                state_.fresh = true;
            } else if (c == '}') {
                ++i_;
                flushBytes();
                if (stack_.empty()) break;  // the document's closing brace: what follows is not ours
                state_ = stack_.back();
                stack_.pop_back();
                // Back at the stack's bottom, the outermost group (the document itself) has
                // closed.
                if (stack_.empty()) break;
            } else if (c == '\\') {
                ++i_;
                controlWord();
            } else if (c == '\r' || c == '\n') {
                ++i_;  // line breaks of the source carry no meaning
            } else {
                textRun();
            }
        }
        // Bytes still waiting when the input ends without its closing brace.
        flushBytes();
        return out_;
    }

private:
    struct State {
        bool skip = false;
        bool fresh = true;  // no control word seen yet in this group
        int uc = 1;
    };

    // While a fallback is pending, every call counts as one fallback character whatever its
    // length, which is why textRun feeds fallbacks one character at a time. Waiting bytes go out
    // first to keep the order.
    void emitText(std::string_view text)
    {
        state_.fresh = false;
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (state_.skip) return;
        flushBytes();
        out_.append(text);
    }

    /// The characters up to the next brace, backslash or line break, appended in one
    /// piece: a long text is mostly such runs, and a bill holds thousands of long texts.
    void textRun()
    {
        std::size_t end = i_;
        while (end < s_.size() && !endsTextRun(s_[end])) ++end;
        // A fallback after \u skips whole characters; multibyte UTF-8 counts as one.
        while (i_ < end && pendingSkip_ > 0) {
            const std::size_t bytes = characterBytes(i_, end);
            emitText(s_.substr(i_, bytes));
            i_ += bytes;
        }
        if (i_ < end) emitText(s_.substr(i_, end - i_));
        i_ = end;
    }

    static bool endsTextRun(char c)
    {
        static constexpr auto kEnds = [] {
            std::array<bool, 256> ends{};
            for (unsigned char e : {'{', '}', '\\', '\r', '\n'}) ends[e] = true;
            return ends;
        }();
        return kEnds[static_cast<unsigned char>(c)];
    }

    // Length of the UTF-8 sequence from its lead byte (0xC3 gives 2, 0xE2 gives 3), 1 for ASCII
    // and stray continuation bytes, clipped to the run's end.
    std::size_t characterBytes(std::size_t at, std::size_t end) const
    {
        auto u = static_cast<unsigned char>(s_[at]);
        std::size_t n = u < 0xC0 ? 1 : u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
        return std::min(n, end - at);
    }

    // A \'xx byte obeys the same fallback and skip rules as text, but waits in bytes_ until the
    // next flush maps it through the code-page table.
    void emitByte(unsigned char b)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (state_.skip) return;
        bytes_ += static_cast<char>(b);
    }

    void flushBytes()
    {
        if (bytes_.empty()) return;
        for (unsigned char b : bytes_) out_ += byteTexts_[b];
        bytes_.clear();
    }

    // Reads what follows a backslash: a control symbol, or a control word with an optional number
    // and its delimiting blank. A backslash at the very end of the input is ignored.
    void controlWord()
    {
        if (i_ >= s_.size()) return;
        char c = s_[i_];
        if (!isLetter(c)) {
            ++i_;
            // Taken before clearing, so \* counts only as the group's first control.
            bool wasFresh = state_.fresh;
            state_.fresh = false;
            switch (c) {
            case '\'': {
                int hi = i_ < s_.size() ? hexValue(s_[i_]) : -1;
                int lo = i_ + 1 < s_.size() ? hexValue(s_[i_ + 1]) : -1;
                // Both hex digits are needed: "\'fc" gives 15 * 16 + 12 = 252. A short or broken
                // pair drops the \' and leaves its characters to be read as text.
                if (hi >= 0 && lo >= 0) {
                    i_ += 2;
                    emitByte(static_cast<unsigned char>(hi * 16 + lo));
                }
                return;
            }
            case '\\':
            case '{':
            case '}': emitText(std::string_view(&s_[i_ - 1], 1)); return;
            case '~': emitText("\u00A0"); return;
            case '_': emitText("-"); return;
            case '-': return;  // optional hyphen
            case '*':
                if (wasFresh) state_.skip = true;
                return;
            case '\r':
            case '\n': emitText("\n"); return;  // "\" before a line break is \par
            default: return;
            }
        }
        std::size_t b = i_;
        while (i_ < s_.size() && isLetter(s_[i_])) ++i_;
        std::string_view word = s_.substr(b, i_ - b);
        bool hasParam = false;
        long param = 0;
        std::size_t nb = i_;
        if (i_ < s_.size() && (s_[i_] == '-' || isDigit(s_[i_]))) {
            const bool negative = s_[i_] == '-';
            const std::size_t digitsFrom = nb + (negative ? 1 : 0);
            ++i_;
            while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
            if (i_ > digitsFrom) {  // a lone "-" is no number
                hasParam = true;
                param = parameterValue(s_.substr(digitsFrom, i_ - digitsFrom), negative);
            }
        }
        if (i_ < s_.size() && s_[i_] == ' ') ++i_;  // the delimiting blank belongs to the word
        bool wasFresh = state_.fresh;
        state_.fresh = false;

        // A destination name skips only as its group's first control, so "{\fonttbl ...}" is
        // dropped while a \pict later in a group is not.
        if (wasFresh &&
            std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end()) {
            state_.skip = true;
            return;
        }
        // \binN skips N raw bytes, clamped to the input's end.
        if (word == "bin" && hasParam && param > 0) {
            i_ = std::min(s_.size(), i_ + static_cast<std::size_t>(param));
            return;
        }
        if (word == "uc" && hasParam) {
            state_.uc = static_cast<int>(std::max(0L, param));
            return;
        }
        if (word == "u" && hasParam) {
            long cp = param < 0 ? param + 65536 : param;
            if (pendingSkip_ > 0) {
                --pendingSkip_;
            } else if (!state_.skip) {
                flushBytes();
                // A high surrogate waits for its low half: 0xD83D then 0xDE00 give 0x10000 + (0x3D
                // << 10) + 0x200 = 0x1F600. A high half not followed by a low one is dropped.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    highSurrogate_ = cp;
                } else if (cp >= 0xDC00 && cp <= 0xDFFF && highSurrogate_) {
                    common::appendCodePoint(out_, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00));
                    highSurrogate_ = 0;
                } else {
                    highSurrogate_ = 0;
                    common::appendCodePoint(out_, cp);
                }
            }
            pendingSkip_ = state_.uc;
            return;
        }
        for (const Symbol& sym : kSymbols) {
            if (word == sym.word) {
                // A symbol word counts as one fallback character.
                if (pendingSkip_ > 0) {
                    --pendingSkip_;
                    return;
                }
                if (!state_.skip) {
                    flushBytes();
                    out_ += sym.text;
                }
                return;
            }
        }
        // Any other control word only formats; it ends a pending fallback.
        pendingSkip_ = 0;
    }

    // s_ views the input and byteTexts_ refers to the reader's table; neither is owned by the
    // parser.
    std::string_view s_;
    const ByteTexts& byteTexts_;
    std::size_t i_ = 0;
    std::vector<State> stack_;
    State state_;
    std::string out_;
    std::string bytes_;
    int pendingSkip_ = 0;
    // A high surrogate awaiting its low half, 0 when none.
    long highSurrogate_ = 0;
};

}  // namespace

// Bytes up to 32 (blanks and control characters) are skipped before the check, so "\r\n {\rtf1"
// counts as rich text.
bool isRichText(std::string_view text)
{
    std::size_t b = 0;
    while (b < text.size() && static_cast<unsigned char>(text[b]) <= 32) ++b;
    return text.substr(b, 5) == "{\\rtf";
}

RichTextReader::RichTextReader(const std::string& ansiCodePage)
{
    // Exactly as the code-page conversion gives each byte on its own.
    for (int b = 0; b < 256; ++b)
        byteTexts_[static_cast<std::size_t>(b)] = common::toUtf8(std::string(1, static_cast<char>(b)), ansiCodePage);
}

// The same leading bytes are skipped, so the parser's first character is the document's opening
// brace.
std::string RichTextReader::plainText(std::string_view rtf) const
{
    std::size_t b = 0;
    while (b < rtf.size() && static_cast<unsigned char>(rtf[b]) <= 32) ++b;
    return RtfParser(rtf.substr(b), byteTexts_).run();
}

// Plain text is split as it stands; rich text is converted first.
std::vector<std::string> RichTextReader::lines(std::string_view text) const
{
    if (!isRichText(text)) return splitLines(text);
    return splitLines(plainText(text));
}

}  // namespace converter::gaeb2000
