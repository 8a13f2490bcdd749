#include "converter/gaeb2000/line_list.hpp"

#include "converter/gaeb2000/keyword_format.hpp"

#include <algorithm>

namespace converter::gaeb2000 {

namespace {
// Below this many lines a plain walk is cheaper than building an index.
constexpr std::size_t kIndexThreshold = 48;
// Needles up to this long are upper-cased on the stack.
constexpr std::size_t kShortNeedle = 64;
// A block of text holds this many characters, or one longer line.
constexpr std::size_t kBlockSize = 256 * 1024;
}  // namespace

std::string_view LineList::store(std::string_view text)
{
    if (text.empty()) return {};
    while (block_ < blocks_.size() && blockUsed_ + text.size() > blockSizes_[block_]) {
        ++block_;
        blockUsed_ = 0;
    }
    if (block_ == blocks_.size()) {
        const std::size_t size = std::max(kBlockSize, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        blockSizes_.push_back(size);
        blockUsed_ = 0;
    }
    char* at = blocks_[block_].get() + blockUsed_;
    std::copy(text.begin(), text.end(), at);
    blockUsed_ += text.size();
    return {at, text.size()};
}

void LineList::clear()
{
    lines_.clear();
    block_ = 0;
    blockUsed_ = 0;
    sourceLines_.clear();
    holdsHash_.clear();
    nextLive_.assign(1, 0);
    live_ = 0;
    needles_.clear();
}

void LineList::reserve(std::size_t lines)
{
    lines_.reserve(lines);
    sourceLines_.reserve(lines);
    holdsHash_.reserve(lines);
    nextLive_.reserve(lines + 1);
}

void LineList::append(std::string_view line, long sourceLine) { appendView(store(line), sourceLine); }

void LineList::appendView(std::string_view line, long sourceLine)
{
    sourceLines_.push_back(sourceLine);
    holdsHash_.push_back(line.find('#') != std::string_view::npos);
    lines_.push_back(line);
    // The former end entry becomes this live line; a new end entry follows.
    nextLive_.push_back(static_cast<Index>(lines_.size()));
    ++live_;
}

LineList::Index LineList::liveFrom(Index i) const
{
    if (i < 0) i = 0;
    const auto end = static_cast<Index>(lines_.size());
    if (i >= end) return npos;
    Index root = i;
    while (nextLive_[static_cast<std::size_t>(root)] != root) root = nextLive_[static_cast<std::size_t>(root)];
    while (i != root) {
        Index n = nextLive_[static_cast<std::size_t>(i)];
        nextLive_[static_cast<std::size_t>(i)] = root;
        i = n;
    }
    return root >= end ? npos : root;
}

LineList::Index LineList::last() const
{
    if (live_ == 0) return npos;
    Index i = static_cast<Index>(lines_.size()) - 1;
    while (i >= 0 && !live(i)) --i;
    return i;
}

void LineList::set(Index i, std::string_view line)
{
    lines_[static_cast<std::size_t>(i)] = store(line);
    holdsHash_[static_cast<std::size_t>(i)] = line.find('#') != std::string_view::npos;
    needles_.clear();  // the indexes may no longer hold
}

void LineList::eraseRange(Index from, Index to)
{
    for (Index i = liveFrom(from); i != npos && i <= to; i = liveFrom(i + 1)) {
        nextLive_[static_cast<std::size_t>(i)] = i + 1;
        --live_;
    }
}

std::size_t LineList::liveHitFrom(const NeedleIndex& ix, std::size_t k) const
{
    auto& next = ix.nextHit;
    const std::size_t end = ix.hits.size();
    while (true) {
        std::size_t root = k;
        while (root < end && next[root] != root) root = next[root];
        while (k != root && k < end) {
            std::size_t n = next[k];
            next[k] = root;
            k = n;
        }
        if (root >= end) return end;
        if (live(ix.hits[root])) return root;
        next[root] = root + 1;  // its line was deleted: never look at it again
        k = root + 1;
    }
}

LineList::Index LineList::find(std::string_view needle, Index after) const
{
    // The needle in upper case: a position's short list is searched for its keys one by
    // one, so a short needle is upper-cased on the stack rather than in a new string.
    char shortUp[kShortNeedle];
    std::string longUp;
    std::string_view up;
    if (needle.size() <= kShortNeedle) {
        std::transform(needle.begin(), needle.end(), shortUp, [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
        up = std::string_view(shortUp, needle.size());
    } else {
        longUp = common::asciiUpper(needle);
        up = longUp;
    }
    if (lines_.size() < kIndexThreshold) {
        for (Index i = liveFrom(after + 1); i != npos; i = liveFrom(i + 1))
            if (holdsKey(lines_[static_cast<std::size_t>(i)], up)) return i;
        return npos;
    }
    NeedleIndex& ix = needles_[std::string(up)];
    // Markers begin with "#", which only a few lines hold: the others need no search.
    const bool marker = !up.empty() && up[0] == '#';
    for (; ix.scanned < lines_.size(); ++ix.scanned) {
        const auto i = static_cast<Index>(ix.scanned);
        if (marker && !holdsHash_[ix.scanned]) continue;
        if (live(i) && holdsKey(lines_[ix.scanned], up)) {
            ix.nextHit.push_back(ix.hits.size());
            ix.hits.push_back(i);
        }
    }
    auto it = std::upper_bound(ix.hits.begin(), ix.hits.end(), after);
    std::size_t k = liveHitFrom(ix, static_cast<std::size_t>(it - ix.hits.begin()));
    return k < ix.hits.size() ? ix.hits[k] : npos;
}

LineList::Index LineList::findCaseSensitive(std::string_view needle) const
{
    for (Index i = first(); i != npos; i = next(i))
        if (lines_[static_cast<std::size_t>(i)].find(needle) != std::string::npos) return i;
    return npos;
}

std::vector<std::string> LineList::linesBetween(Index from, Index to) const
{
    std::vector<std::string> out;
    for (Index i = liveFrom(from); i != npos && i <= to; i = liveFrom(i + 1))
        out.emplace_back(lines_[static_cast<std::size_t>(i)]);
    return out;
}

}  // namespace converter::gaeb2000
