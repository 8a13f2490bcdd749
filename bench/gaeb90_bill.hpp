// Large GAEB 90 tender bills (phase 83) for the benchmarks: groups of two levels, each
// position with its record 21, a short text, long text lines, now and then a record 20
// note, a sub-description and a unit price; every record line 80 columns, CR LF, CP850.
//
//     std::string bill = gaeb90bench::tenderBill(10000);   // 10,000 positions
#pragma once

#include <cstdio>
#include <string>

namespace gaeb90bench {

// Each subgroup holds up to 25 positions and each group up to 50 subgroups; the loops below stop
// as soon as `positions` are written, so the last group and its last subgroup may be short.
inline constexpr int kPositionsPerSubgroup = 25;
inline constexpr int kSubgroupsPerGroup = 50;

/// One record line: the record padded to 74 columns and its record number.
inline void appendRecord(std::string& out, const std::string& record, long& number)
{
    // Cutting with substr and then resizing gives exactly 74 columns: a longer record is truncated
    // and a shorter one padded with blanks, so that with the six-digit number and CR LF every line
    // is 82 bytes.
    std::string line = record.substr(0, 74);
    line.resize(74, ' ');
    char num[8];
    // The counter is raised before formatting, so the first record is numbered 000001; the modulo
    // keeps the number to six digits, so the millionth record prints 000000.
    std::snprintf(num, sizeof num, "%06ld", ++number % 1000000);
    out += line;
    out += num;
    out += "\r\n";
}

inline std::string digits(long value, int width)
{
    std::string s = std::to_string(value);
    // Pads with leading zeros up to `width` and keeps a longer value whole: digits(7, 2) gives
    // "07", and digits(123, 2) gives "123".
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

/// A bill of `positions` positions, mask 1122PPPPI.
inline std::string tenderBill(long positions)
{
    std::string out;
    // An estimate of 82-byte lines, eight per position, plus room for the header and group
    // records; the string still grows past it when a bill needs more.
    out.reserve(static_cast<std::size_t>(positions) * 82 * 8 + 4096);
    long n = 0;
    appendRecord(out, "00        83L" + std::string(49, ' ') + "1122PPPPI90 ", n);
    appendRecord(out,
                 "01Leistungsverzeichnis Gro\x99"
                 "bauvorhaben      01.12.26",
                 n);
    appendRecord(out, "02Neubau Verwaltungsgeb\x84ude mit Tiefgarage", n);
    appendRecord(out, "03Stadt Musterstadt, Hochbauamt", n);
    appendRecord(out, "08EUR   Euro", n);
    long written = 0;
    for (int group = 1; written < positions; ++group) {
        const std::string g = digits(group, 2);
        appendRecord(out, "11" + g + "       N", n);
        appendRecord(out, "12Bauabschnitt " + std::to_string(group) + " Rohbau und Ausbau", n);
        for (int sub = 1; sub <= kSubgroupsPerGroup && written < positions; ++sub) {
            const std::string s = digits(sub, 2);
            appendRecord(out, "11" + g + s + "     N", n);
            appendRecord(out, "12Gewerk " + std::to_string(sub) + " Mauer- und Betonarbeiten", n);
            appendRecord(out, "26   Vorbemerkung: Alle Arbeiten nach VOB/C und den Pl\x84nen.", n);
            for (int p = 1; p <= kPositionsPerSubgroup && written < positions; ++p) {
                ++written;
                // Group 1, subgroup 3, p = 2 gives "01" + "03" + "0020" = "01030020".
                const std::string oz = g + s + digits(p * 10, 4);
                // Thirteen is tested first, so position 221, a multiple of both 13 and 17, gets
                // NEN.
                const char* kind = written % 13 == 0 ? "NEN" : (written % 17 == 0 ? "ANN" : "NNN");
                // Eleven digits: written = 12345 gives 12345 % 9973 + 1 = 2373, so "00002373", and
                // 12345 % 1000 = 345, so the field is "00002373345".
                const std::string quantity = digits(written % 9973 + 1, 8) + digits(written % 1000, 3);
                appendRecord(
                    out,
                    "21" + oz + " " + kind + std::string(9, ' ') + quantity + (written % 2 ? "m\xfd  " : "m\xfc  "), n);
                appendRecord(out,
                             "25Mauerwerk der Au\x9e"
                             "enw\x84nde, Position " +
                                 std::to_string(written),
                             n);
                appendRecord(out, "26   Mauerwerk aus Kalksandsteinen DIN 106, Wanddicke 17,5 cm,", n);
                appendRecord(out, "26   Steinfestigkeitsklasse 12, Rohdichteklasse 2,0,", n);
                appendRecord(out, "26   Mauerm\x94rtel MG IIa, H\x94he bis 3,00 m, Ausf\x81hrung", n);
                appendRecord(out, "26   nach Angabe der Bauleitung.", n);
                // Every tenth position gets a note, every twentieth a sub-description and every
                // third a price, so position 60 carries all three.
                if (written % 10 == 0) {
                    appendRecord(out, "20", n);
                    appendRecord(out, "26   Hinweis: Sichtmauerwerk gesondert abstimmen.", n);
                }
                if (written % 20 == 0) appendRecord(out, "2401 00000012500m\xfd  ", n);
                if (written % 3 == 0) appendRecord(out, "23" + oz + "  " + digits(written % 500 + 10, 6) + "50000", n);
            }
            // Closes the subgroup, and the record after the inner loop closes the group, before
            // the next group starts.
            appendRecord(out, "31" + g + s, n);
        }
        appendRecord(out, "31" + g, n);
    }
    appendRecord(out, "99", n);
    return out;
}

}  // namespace gaeb90bench
