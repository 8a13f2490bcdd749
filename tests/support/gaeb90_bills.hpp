// The least GAEB 90 bills the frame tests convert, written as a real file would have them:
// 80-character lines with their line numbers, each ended by CR LF, and closing record 99.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

/// A record line: type and body to column 74, the line number in columns 75-80.
inline std::string gaeb90Line(std::string typeAndBody, int number)
{
    typeAndBody.resize(74, ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", number);
    return typeAndBody + digits + "\r\n";
}

/// Record 00 of `phase` (mask 1122PPPP0), record 01 and record 99; no position.
inline std::string gaeb90Bill(const std::string& phase = "83")
{
    std::string record00 = "00        " + phase + "L";
    record00.resize(62, ' ');
    return gaeb90Line(record00 + "1122PPPP090 ", 1) + gaeb90Line("01Testbill", 2) + gaeb90Line("99", 3);
}

/// The same bill with one position and its short text, which the reader turns into a
/// workbook.
inline std::string gaeb90BillWithAPosition(const std::string& phase = "83")
{
    std::string record00 = "00        " + phase + "L";
    record00.resize(62, ' ');
    return gaeb90Line(record00 + "1122PPPP090 ", 1) + gaeb90Line("01Testbill", 2) +
           gaeb90Line("2101010010 NNN         00000125500m2", 3) + gaeb90Line("25Wand streichen", 4) +
           gaeb90Line("99", 5);
}

}  // namespace testsupport
