// A text field's OEM bytes as UTF-8 text for a cell. For the single-byte OEM code pages
// that GAEB 90 files use, the conversion of each byte is looked up in a table made once
// per run; any other code page goes through common::toUtf8 field by field.
//
//     OemText oem("CP850");
//     oem("Ger\x84teschuppen");   // "Geräteschuppen"
//     oem("m\xfd");               // "m²"
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace converter::gaeb90 {

class OemText {
public:
    /// Throws common::EConvertError when the code page is unknown.
    explicit OemText(std::string codePage);

    /// The bytes as UTF-8; an empty field gives an empty text. Bytes the code page does
    /// not define become U+FFFD.
    std::string operator()(std::string_view bytes) const;

private:
    std::string codePage_;
    bool singleByte_ = false;
    std::array<std::string, 128> upperHalf_;  // bytes 0x80 … 0xFF
};

}  // namespace converter::gaeb90
