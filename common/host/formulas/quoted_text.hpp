// Quoted pieces of a formula: a text in double quotes, a sheet name in single quotes.
// Both write their own quote twice inside: "Sa ""netto""", 'Teil ''A'''.
//
//     closingQuote("=\"a\"\"b\"&C1", 1)   // 6, the quote after b
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

/// Where the quoted piece that opens at `open` (the quote character there) closes; npos
/// when the text ends first.
inline std::size_t closingQuote(std::string_view text, std::size_t open)
{
    const char quote = text[open];
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != quote) continue;
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;  // a doubled quote stands for one
            continue;
        }
        return i;
    }
    return std::string_view::npos;
}

}  // namespace host
