/*
 * Implements helpers the bid writers share: the clock read for WriterSettings, the progress report
 * for each line of the bid, and the text shaping of ordinal numbers and fixed-width fields. Every
 * helper is stateless, apart from progress, which reports through the Ui held in BidWriting.
 */
#include "wizard/bid_writer.hpp"

#include "common/codepage.hpp"

#include <algorithm>
#include <vector>

namespace wizard {

std::tm WriterSettings::currentTime()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// The gauge takes the line index and the status takes that line's sheet row; an index at or past
// the end sets the gauge without touching the status.
void BidWriting::progress(std::size_t index) const
{
    ui.setProgress(static_cast<std::int64_t>(index));
    if (index < bid.lines.size()) ui.setStatus(std::to_string(bid.lines[index].position->sheetRow));
    ui.pumpMessages();
}

// Example: "01.02.0010.A" matches "01.02.0010", and "1.02.0010" does not.
bool sameOzShape(std::string_view oz, std::string_view firstOz)
{
    // A line break or another control character would break the bid file's lines.
    if (std::any_of(oz.begin(), oz.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; })) return false;
    auto partLengths = [](std::string_view text) {
        std::vector<std::size_t> lengths;
        for (;;) {
            std::size_t dot = text.find('.');
            lengths.push_back(common::codePointCount(text.substr(0, dot)));
            if (dot == std::string_view::npos) return lengths;
            text.remove_prefix(dot + 1);
        }
    };
    std::vector<std::size_t> first = partLengths(firstOz), parts = partLengths(oz);
    if (parts.size() == first.size() + 1 && parts.back() == 1) parts.pop_back();
    return parts == first;
}

std::string zeroPadded(long long units, int width)
{
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::string padChars(std::string_view text, std::size_t count)
{
    std::string out(common::utf8Prefix(text, count));
    std::size_t have = common::codePointCount(out);
    if (have < count) out.append(count - have, ' ');
    return out;
}

// "01.02.0010" becomes "01020010"; only when sameOzShape holds can the first number's part lengths
// cut it back into the same parts.
std::string withoutDots(std::string_view oz)
{
    std::string number;
    for (char c : oz)
        if (c != '.') number += c;
    return number;
}

}  // namespace wizard
