#include "converter/gaeb2000/line_list.hpp"

#include "converter/gaeb2000/keyword_format.hpp"

#include <algorithm>
#include <cstring>

namespace converter::gaeb2000 {

namespace {
// Below this many lines a plain walk is cheaper than building an index.
constexpr std::size_t kIndexThreshold = 48;
// A block of text holds this many characters, or one longer line.
constexpr std::size_t kBlockSize = 256 * 1024;

// A text's features: one bit when it holds a "#", as every marker does, and one bit for
// the three characters after each "[", letter case ignored, which tell most keys apart
// ("[ME]" from "[Menge]", "#begin[Position]" from "#begin[LVBereich]"). A line can hold a
// needle only if it has every feature of the needle: a search reads the few lines that
// pass, not every line of a bill several times over.
constexpr std::uint64_t kHoldsHash = std::uint64_t{1} << 63;

std::uint64_t keyFeatures(std::string_view text)
{
    std::uint64_t features = 0;
    if (text.find('#') != std::string_view::npos) features |= kHoldsHash;
    const char* const end = text.data() + text.size();
    const char* at = text.data();
    while (end - at > 3) {
        const void* bracket = std::memchr(at, '[', static_cast<std::size_t>(end - at - 3));
        if (!bracket) break;
        at = static_cast<const char*>(bracket);
        const auto a = static_cast<unsigned char>(common::asciiUpper(at[1]));
        const auto b = static_cast<unsigned char>(common::asciiUpper(at[2]));
        const auto c = static_cast<unsigned char>(common::asciiUpper(at[3]));
        features |= std::uint64_t{1} << ((a * 131u + b * 31u + c) % 63u);
        ++at;
    }
    return features;
}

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
    features_.clear();
    nextLive_.assign(1, 0);
    live_ = 0;
    needles_.clear();
}

void LineList::append(std::string_view line, long sourceLine)
{
    appendWithFeatures(store(line), sourceLine, keyFeatures(line));
}

void LineList::appendTrimmed(const LineList& from, Index i)
{
    const std::string_view line = from.at(i);
    std::size_t blanks = 0;
    while (blanks < line.size() && static_cast<unsigned char>(line[blanks]) <= 32) ++blanks;
    // Blanks and controls hold neither "#" nor "[": the line's features stay as they were.
    const auto k = static_cast<std::size_t>(i);
    appendWithFeatures(line.substr(blanks), from.sourceLines_[k], from.features_[k]);
}

void LineList::appendWithFeatures(std::string_view line, long sourceLine, std::uint64_t features)
{
    sourceLines_.push_back(sourceLine);
    features_.push_back(features);
    lines_.push_back(line);
    // The former end entry becomes this live line; a new end entry follows.
    nextLive_.push_back(static_cast<Index>(lines_.size()));
    ++live_;
}

void LineList::adoptFileLines(std::vector<std::string_view> lines)
{
    clear();
    lines_ = std::move(lines);
    const std::size_t count = lines_.size();
    sourceLines_.resize(count);
    features_.resize(count);
    nextLive_.resize(count + 1);
    for (std::size_t k = 0; k < count; ++k) {
        sourceLines_[k] = static_cast<long>(k) + 1;
        features_[k] = keyFeatures(lines_[k]);
        nextLive_[k] = static_cast<Index>(k);
    }
    nextLive_[count] = static_cast<Index>(count);
    live_ = count;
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
    features_[static_cast<std::size_t>(i)] = keyFeatures(line);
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

LineList::Needle::Needle(std::string_view text) : upper_(common::asciiUpper(text)), features_(keyFeatures(upper_)) {}

bool LineList::holds(Index i, const Needle& needle) const
{
    const auto k = static_cast<std::size_t>(i);
    return (features_[k] & needle.features()) == needle.features() && holdsKey(lines_[k], needle.upper());
}

LineList::Index LineList::find(const Needle& needle, Index after) const
{
    if (lines_.size() < kIndexThreshold) {
        // A position's few lines: looked at one after the other, deleted ones passed over.
        for (auto k = static_cast<std::size_t>(std::max<Index>(after + 1, 0)); k < lines_.size(); ++k)
            if (live(static_cast<Index>(k)) && holds(static_cast<Index>(k), needle)) return static_cast<Index>(k);
        return npos;
    }
    auto known = needles_.find(needle.upper());
    if (known == needles_.end()) known = needles_.emplace(std::string(needle.upper()), NeedleIndex{}).first;
    NeedleIndex& ix = known->second;
    auto it = std::upper_bound(ix.hits.begin(), ix.hits.end(), after);
    const std::size_t k = liveHitFrom(ix, static_cast<std::size_t>(it - ix.hits.begin()));
    if (k < ix.hits.size()) return ix.hits[k];
    // The lines are read only as far as the first hit after `after`, and the next search
    // goes on from there: a section at the file's start is found without reading the whole
    // bill, and each line is still read once per needle.
    while (ix.scanned < lines_.size()) {
        const auto i = static_cast<Index>(ix.scanned++);
        if (live(i) && holds(i, needle)) {
            ix.nextHit.push_back(ix.hits.size());
            ix.hits.push_back(i);
            if (i > after) return i;
        }
    }
    return npos;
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
