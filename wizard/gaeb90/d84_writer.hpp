// The GAEB 90 bid file (exchange phase 84). A D84 line is a record of exactly 80
// characters and CR LF: the record type in columns 1-2, its fields in 3-74 and the record
// number, counted 000001, 000002, ... without gaps, in 75-80. Text fields go out in the
// OEM code page; amounts are digits with implied decimals and a sign column before them.
//
//     wizard::D84Writer(writing).write();   // 00 01 02 03 04 08, a 23 (+ 26s) per position, 99
//
// A bid holds records 00, 01, 02, 03, 04 and 08, then per position of the bid a record 23
// with its texts as records 26, then record 99 with the net and gross totals. A position
// without a total (an alternative, "ohne G-Preis", no quantity) leaves its total blank.
#pragma once

#include "wizard/bid_writer.hpp"

#include <string>
#include <string_view>

namespace wizard {

class D84Writer {
public:
    explicit D84Writer(const BidWriting& writing);

    /// Writes the whole file. Throws BidStop.
    void write();

    /// The record 00 mask of an ordinal number: "01.02.0010" gives "1122PPPPI".
    static std::string ozMask(std::string_view oz);
    /// The 9-character OZ field: the number without dots, blank-padded ("01020010 ").
    /// Nine characters at most; a longer number is the check's to refuse.
    static std::string ozField(std::string_view oz);
    /// The record number text, "000007" for 7; the first six digits of a longer number.
    static std::string recordNumberText(long long number);

private:
    void writeHeader();
    void writePriceRecord(const BidLine& line);
    void writeTexts(const BidPosition& position);
    void writeTextLines(std::string_view text);
    void writeClosingRecord();
    void writeTextRecord(std::string_view line);
    /// Columns 1-74 of a record; adds the record number and the line end.
    void writeRecord(const std::string& body);
    std::string toOem(std::string_view text) const;

    const BidWriting& w_;
    long long nextRecordNumber_ = 1;
};

}  // namespace wizard
