// The GAEB 2000 bid file (exchange phase 84), for ordinal numbers too long for GAEB 90.
// A P84 file is keyword text in the ANSI code page, lines ended by CR LF: sections open
// with "#begin[Name]" and close with "#end[Name]", and each field is "[Key]value[end]".
//
//     wizard::P84Writer(writing).write();   // header, LVInfo with the mask, one LVBereich
//
// The file holds a fixed header, an LVInfo section whose LVGlied sections give the
// level lengths of the first position's number, and one area around all positions:
// number, unit price and total of each position of the bid, and its texts when they go
// too. A position without a total (an alternative, "ohne G-Preis", no quantity) has no
// [GB] line.
#pragma once

#include "wizard/bid_writer.hpp"

#include <array>
#include <string>
#include <string_view>

namespace wizard {

/// The level lengths of an ordinal number: up to seven area levels and the position.
struct OzLevels {
    std::array<int, 7> levelLengths{};  ///< 0 where the number has no such level
    int positionLength = 0;
};

/// A currency as a bid names it: its code and its name. The wizard's entry "Euro" is
/// EUR and Euro; an entry the table does not know stands for both.
struct Currency {
    std::string code;
    std::string name;
};
Currency currencyOf(std::string_view entry);

class P84Writer {
public:
    explicit P84Writer(const BidWriting& writing);

    /// Writes the whole file. Throws BidStop.
    void write();

    /// "01.02.03.0010" gives levels 2, 2, 2 and position length 4.
    static OzLevels ozLevels(std::string_view oz);
    /// A value as a field may hold it: "[" and "]" written as "&#91;" and "&#93;", so that
    /// a text holding "[end]" cannot end its field early.
    static std::string escapeBrackets(std::string_view text);

private:
    void writeHeader();
    void writePosition(const BidLine& line);
    void writeTexts(const BidPosition& position);
    /// An amount of `units` of 10^-decimals: at least `integerDigits` digits before the
    /// locale's decimal separator, the sign in front.
    std::string amount(long long units, int integerDigits, int decimals) const;
    void line(std::string_view text);
    void field(std::string_view key, std::string_view value);

    const BidWriting& w_;
};

}  // namespace wizard
