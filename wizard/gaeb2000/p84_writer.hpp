// The GAEB 2000 bid file (exchange phase 84), for ordinal numbers too long for GAEB 90.
// A P84 file is keyword text in the ANSI code page, lines ended by CR LF: sections open
// with "#begin[Name]" and close with "#end[Name]", and each field is "[Key]value[end]".
//
//     wizard::BidRun run(table, removedLineCount, ui);
//     wizard::P84Writer writer(data, settings, run, out);
//     writer.write("01.02.03.0010");   // header, LVInfo with the mask, one LVBereich
//
// The file holds a fixed header, an LVInfo section whose LVGlied sections give the
// level lengths of the first position's number, and one area around all positions:
// number, unit price and total of each priced row, and its texts when they go too.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_run.hpp"

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace wizard {

/// The level lengths of an ordinal number: up to seven area levels and the position.
struct OzLevels {
    std::array<int, 7> LevelLengths{};  ///< 0 where the number has no such level
    int PositionLength = 0;
};

class P84Writer {
public:
    P84Writer(const BidData& data, const WriterSettings& settings, const BidRun& run, std::ostream& out);

    /// Writes the whole file for the first position's ordinal number. Throws BidStop.
    void write(const std::string& FirstOz);

    /// "01.02.03.0010" gives levels 2, 2, 2 and position length 4.
    static OzLevels oz_schema(std::string_view oz);
    /// The number without its dots.
    static std::string make_posnr(std::string_view posnr);
    /// A value as a field may hold it: "[" and "]" written as "&#91;" and "&#93;", so that
    /// a text holding "[end]" cannot end its field early.
    static std::string escapeBrackets(std::string_view text);

private:
    void writeHeader(const std::string& FirstOz);
    void createPosition(int row);
    void createKurztexte(int row, std::string& longTextStart);
    int createLangtexte(int row, std::string text);
    void line(std::string_view text);
    void field(std::string_view key, std::string_view value);

    const BidData& data_;
    const WriterSettings& settings_;
    const BidRun& run_;
    std::ostream& out_;
};

}  // namespace wizard
