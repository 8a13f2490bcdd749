#include "converter/gaeb90/oem_text.hpp"

#include "common/codepage.hpp"

namespace converter::gaeb90 {

OemText::OemText(std::string codePage) : codePage_(std::move(codePage))
{
    std::string all;
    std::string joined;
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string one(1, static_cast<char>(b));
        upperHalf_[static_cast<std::size_t>(b - 0x80)] = common::toUtf8(one, codePage_);
        joined += upperHalf_[static_cast<std::size_t>(b - 0x80)];
        all += one;
    }
    // A code page whose bytes convert alone exactly as they do in a row is single-byte;
    // a double-byte one joins lead and trail bytes and keeps the slow road.
    singleByte_ = common::toUtf8(all, codePage_) == joined;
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
