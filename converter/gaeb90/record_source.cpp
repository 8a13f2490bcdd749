#include "converter/gaeb90/record_source.hpp"

#include "common/errors.hpp"

#include <cstring>

namespace converter::gaeb90 {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

RecordSource::RecordSource(OpenFile copy) : buffer_(kBufferSize)
{
    file_ = copy.release();
    if (!file_) throw common::EFileError("Die GAEB-90-Kopie ist nicht geöffnet.");
}

RecordSource::~RecordSource() { close(); }

void RecordSource::close()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
    atEnd_ = true;
    begin_ = end_ = 0;
}

bool RecordSource::fill()
{
    if (!file_) return false;
    std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    // A failed read must not pass for the end of the bill.
    if (n == 0 && std::ferror(file_)) throw common::EFileError("Die GAEB-90-Datei konnte nicht zu Ende gelesen werden.");
    begin_ = 0;
    end_ = n;
    return n > 0;
}

bool RecordSource::next(RecordLine& line)
{
    if (atEnd_) return false;
    pending_.clear();
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !fill()) break;
        any = true;
        const char* start = buffer_.data() + begin_;
        const void* lf = std::memchr(start, '\n', end_ - begin_);
        if (lf) {
            std::size_t len = static_cast<const char*>(lf) - start;
            pending_.append(start, len);
            begin_ += len + 1;
            break;
        }
        pending_.append(start, end_ - begin_);
        begin_ = end_;
    }
    if (!any) {
        atEnd_ = true;
        return false;
    }
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    if (!pending_.empty() && pending_.front() == kEndOfFile) {
        atEnd_ = true;
        return false;
    }
    line = RecordLine::fromRaw(pending_);
    ++linesRead_;
    return true;
}

}  // namespace converter::gaeb90
