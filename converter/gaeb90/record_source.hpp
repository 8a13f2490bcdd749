// Reads the lines of a GAEB 90 source from its bytes in memory, as the source check read
// them once: a line ends at CR LF, at LF alone and at CR alone (files from old systems end
// their lines with CR alone), only its first 80 bytes count, and a Ctrl-Z where a line
// would begin ends the data. The source check and the reader see the same lines.
//
//     RecordSource source(bytes);   // the check's bytes, which must outlive the source
//     RecordLine line;
//     while (source.next(line)) handle(line);
#pragma once

#include "converter/gaeb90/record_format.hpp"

#include <cstdint>
#include <string_view>

namespace converter::gaeb90 {

class RecordSource {
public:
    explicit RecordSource(std::string_view bytes) : bytes_(bytes) {}

    /// The next line as it stands in the bytes, cut to 80 and without its line end;
    /// false at the end of the data.
    bool nextLine(std::string_view& line);
    /// The next line split into type and body; false at the end of the data.
    bool next(RecordLine& line);
    /// How many lines have been handed out, which is the number of the last one.
    std::int64_t linesRead() const { return linesRead_; }
    /// Ends the data early (an error stop); `next` then reports the end.
    void close() { atEnd_ = true; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool atEnd_ = false;
    std::int64_t linesRead_ = 0;
};

}  // namespace converter::gaeb90
