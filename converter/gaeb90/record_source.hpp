// Reads the normalised copy of a GAEB 90 source line by line, without loading it whole.
//
//     RecordSource source(std::move(checked.copyReader));   // the check's open copy
//     RecordLine line;
//     while (source.next(line)) handle(line);
#pragma once

#include "converter/gaeb90/record_format.hpp"
#include "converter/readers.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace converter::gaeb90 {

class RecordSource {
public:
    /// Reads the copy the source check opened; throws common::EFileError when there is none.
    explicit RecordSource(OpenFile copy);
    ~RecordSource();
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    /// The next line split into type and body; false at the end of the data: the end
    /// of the file, or a Ctrl-Z where a line would begin. A line ends at LF; a CR
    /// before it belongs to the line end.
    bool next(RecordLine& line);
    /// How many lines `next` has handed out, which is the number of the last one.
    std::int64_t linesRead() const { return linesRead_; }
    /// Closes the file early (an error stop); `next` then reports the end.
    void close();

private:
    bool fill();
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
    std::int64_t linesRead_ = 0;
    std::string pending_;
};

}  // namespace converter::gaeb90
