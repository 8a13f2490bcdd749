// The reader's lists of source lines. Lines are taken out of a list as they are read,
// mostly from its front; a list is searched for the first line that holds a marker or
// key. Both must cost time in proportion to what they touch, also on a bill of 100,000
// positions, so a line is never moved: a deleted line is only marked, the walk over the
// live lines skips marked runs in one step, and each text searched for gets an index of
// the lines holding it, built as far as the searches reach and never twice over the same
// lines. A list holds each line once,
// in large blocks of text rather than one allocation per line: a bill's lines are most
// of the reader's memory, and a bill has millions of them. What a line holds after each
// "[" is noted when it is added, so a search reads only the few lines that may hold its
// key.
//
//     LineList area;
//     area.append("#begin[Position]");
//     area.append("[OZ]010010[end]");
//     LineList::Index b = area.find("#BEGIN[position]");   // 0: letter case ignored
//     area.eraseRange(b, area.last());                       // both lines gone
//
// Indexes are positions in the list as filled; they stay valid when other lines are
// deleted, so comparisons between them keep the order of the lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace converter::gaeb2000 {

class LineList {
public:
    using Index = long;
    static constexpr Index npos = -1;

    /// A marker or key searched for, upper-cased and with what rules lines out worked
    /// out once: the searches made for every position keep theirs as constants.
    class Needle {
    public:
        Needle(std::string_view text);
        Needle(const char* text) : Needle(std::string_view(text)) {}
        Needle(const std::string& text) : Needle(std::string_view(text)) {}
        std::string_view upper() const { return upper_; }
        std::uint64_t features() const { return features_; }

    private:
        std::string upper_;
        std::uint64_t features_;
    };

    /// Removes every line; indexes start again from 0.
    void clear();
    /// Adds a line at the end; `sourceLine` is its line number in the file (from 1), so
    /// that a message can name where a fault stands. 0 when the line has none.
    void append(std::string_view line, long sourceLine = 0);
    /// Adds line `i` of `from` without its leading blanks and controls, with its number
    /// in the file. The line is not copied: `from`'s text stays unchanged while this list
    /// holds it, as the reader keeps the file's text.
    void appendTrimmed(const LineList& from, Index i);
    /// Replaces the list by a whole file's lines, numbered from 1, without copying them:
    /// whoever owns their text keeps it unchanged while the list holds them.
    void adoptFileLines(std::vector<std::string_view> lines);
    bool empty() const { return live_ == 0; }
    /// The number of lines not deleted.
    std::size_t size() const { return live_; }

    /// The first, next and last live line; npos when there is none.
    Index first() const { return liveFrom(0); }
    Index next(Index i) const { return liveFrom(i + 1); }
    Index last() const;

    /// The line's text; it stays valid until the list is cleared.
    std::string_view at(Index i) const { return lines_[static_cast<std::size_t>(i)]; }
    /// The line number in the file given when the line was added; also for a deleted line.
    long sourceLine(Index i) const { return sourceLines_[static_cast<std::size_t>(i)]; }
    /// Replaces the text of a live line.
    void set(Index i, std::string_view line);

    void erase(Index i) { eraseRange(i, i); }
    /// Deletes the live lines from `from` to `to`, both included.
    void eraseRange(Index from, Index to);

    /// The first live line after `after` that holds `needle`, letter case (a to z)
    /// ignored; npos when none does.
    Index find(const Needle& needle, Index after = npos) const;
    /// Whether line `i` holds `needle`, letter case ignored.
    bool holds(Index i, const Needle& needle) const;
    /// As find, letter case compared.
    Index findCaseSensitive(std::string_view needle) const;

    /// The live lines from `from` to `to` in order.
    std::vector<std::string> linesBetween(Index from, Index to) const;

private:
    bool live(Index i) const { return nextLive_[static_cast<std::size_t>(i)] == i; }
    Index liveFrom(Index i) const;

    struct NeedleIndex {
        std::vector<Index> hits;                   // lines holding the needle, in order
        mutable std::vector<std::size_t> nextHit;  // skips hits whose lines were deleted
        std::size_t scanned = 0;                   // lines looked at so far, from the first
    };
    std::size_t liveHitFrom(const NeedleIndex& ix, std::size_t k) const;

    void appendWithFeatures(std::string_view line, long sourceLine, std::uint64_t features);
    /// Copies the text into the current block of text, or a new one.
    std::string_view store(std::string_view text);

    std::vector<std::string_view> lines_;
    std::vector<std::unique_ptr<char[]>> blocks_;  // kept over clear() for the next filling
    std::vector<std::size_t> blockSizes_;
    std::size_t block_ = 0;      // the block being filled
    std::size_t blockUsed_ = 0;  // characters used in it
    std::vector<long> sourceLines_;
    // What a search can rule a line out by without reading it (keyFeatures); most lines
    // of a bill hold none of the keys and markers looked for.
    std::vector<std::uint64_t> features_;
    // nextLive_[i] == i for a live line; a deleted line points further on. The extra
    // last entry stands for the end of the list.
    mutable std::vector<Index> nextLive_{0};
    std::size_t live_ = 0;
    // Looked up by the needle's text without making a string of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    mutable std::unordered_map<std::string, NeedleIndex, TextHash, std::equal_to<>> needles_;
};

}  // namespace converter::gaeb2000
