// The GAEB 90 bid file (exchange phase 84). A D84 line is a record of exactly 80
// characters and CR LF: the record type in columns 1-2, its fields in 3-74 and the record
// number, counted 000001, 000002, ... without gaps, in 75-80. Text fields go out in the
// OEM code page; amounts are digits with implied decimals and a sign column before them.
//
//     wizard::BidRun run(table, removedLineCount, ui);
//     wizard::D84Writer writer(data, settings, run, out);
//     writer.write("01.02.0010");   // 00 01 02 03 04 08, a 23 (+ 26s) per position, 99
//
// A bid holds records 00, 01, 02, 03, 04 and 08, then per priced position a record 23
// with its texts as records 26, then record 99 with the net and gross totals.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_run.hpp"

#include <ostream>
#include <string>
#include <string_view>

namespace wizard {

class D84Writer {
public:
    D84Writer(const BidData& data, const WriterSettings& settings, const BidRun& run, std::ostream& out);

    /// Writes the whole file for the first position's ordinal number. Throws BidStop.
    void write(const std::string& FirstOz);

    /// The record 00 mask of an ordinal number: "01.02.0010" gives "1122PPPPI".
    static std::string oz_schema(std::string_view position);
    /// The 9-character OZ field: the number without dots, blank-padded ("01020010 ").
    /// Nine characters at most; a longer number is the caller's to refuse.
    static std::string make_posnr(std::string_view posnr);
    /// The record number text, "000007" for 7; the first six digits of a longer number.
    static std::string satzcount(long long satznr);

    /// Net total of the records 23 written so far, in cents.
    long long netTotalCents() const { return netTotalCents_; }

private:
    void writeHeader(const std::string& FirstOz);
    void create23csv(int row);
    void Kurztexte(int row);
    int create26csv(int row);
    void LangText26(std::string_view textzeile0, int row);
    void create99csv(int lastRow);
    void writeTextRecord(std::string_view line);
    /// Columns 1-74 of a record; adds the record number and the line end.
    void writeRecord(const std::string& body);
    std::string ANSI2ASCII4(std::string_view text) const;

    const BidData& data_;
    const WriterSettings& settings_;
    const BidRun& run_;
    std::ostream& out_;
    long long NextRecordNumber = 1;
    long long netTotalCents_ = 0;
};

}  // namespace wizard
