#include "converter/gaeb90/record_source.hpp"

#include <algorithm>

namespace converter::gaeb90 {

bool RecordSource::nextLine(std::string_view& line)
{
    if (atEnd_ || at_ >= bytes_.size() || bytes_[at_] == kEndOfFile) {
        atEnd_ = true;
        return false;
    }
    // One pass to the first CR or LF: a search for each alone would run to the end of a
    // file that has none of one kind, on every line.
    std::size_t end = at_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    // Everything beyond column 80 is dropped.
    line = bytes_.substr(at_, std::min(end - at_, kLineWidth));
    at_ = end;
    if (at_ < bytes_.size()) {
        // An LF right after a CR belongs to the same line end.
        const char ending = bytes_[at_++];
        if (ending == '\r' && at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    }
    ++linesRead_;
    return true;
}

bool RecordSource::next(RecordLine& line)
{
    std::string_view raw;
    if (!nextLine(raw)) return false;
    line = RecordLine::fromRaw(raw);
    return true;
}

}  // namespace converter::gaeb90
