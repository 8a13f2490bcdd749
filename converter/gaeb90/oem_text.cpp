#include "converter/gaeb90/oem_text.hpp"

#include "common/codepage.hpp"

namespace converter::gaeb90 {

OemText::OemText(std::string codePage) : codePage_(std::move(codePage))
{
    std::string upper;
    for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
    // One conversion of the whole upper half. A single-byte code page gives one
    // character per byte (U+FFFD for an undefined one); a double-byte code page joins
    // lead and trail bytes, gives fewer, and keeps the conversion field by field.
    const std::string converted = common::toUtf8(upper, codePage_);
    if (common::codePointCount(converted) != upper.size()) return;
    std::size_t at = 0;
    for (std::string& entry : upperHalf_) {
        std::size_t end = at + 1;
        while (end < converted.size() && (static_cast<unsigned char>(converted[end]) & 0xC0) == 0x80) ++end;
        entry = converted.substr(at, end - at);
        at = end;
    }
    singleByte_ = true;
}

std::string OemText::operator()(std::string_view bytes) const
{
    if (!singleByte_) return common::toUtf8(bytes, codePage_);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            // Control bytes of the file stay as they are, as the code page has them.
            out += c;
        } else {
            out += upperHalf_[u - 0x80];
        }
    }
    return out;
}

}  // namespace converter::gaeb90
