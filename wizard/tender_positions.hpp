// The tender's positions as the converter writes them. Before a bid goes out the wizard
// compares the priced workbook with the tender file it was made from; the tender's ordinal
// numbers, quantities and units come from the converter's own reading of that file, run
// in memory, so both sides carry the same numbers to the last digit.
//
//     wizard::TenderReading tender = wizard::readTenderPositions("/bills/schuppen.d83", locale, codePages);
//     tender.positions[0].oz;        // "01.0010"
//     tender.positions[0].quantity;  // 125.5
//     tender.positions[0].unit;      // "m2"
//     tender.notes;                  // what the reader reported on the way; mostly empty
#pragma once

#include "common/codepage.hpp"
#include "common/locale_settings.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wizard {

/// One position row of "Positionsteil" as the converter writes it.
struct TenderPosition {
    /// Column A exactly: "01.02.0010", GAEB 2000 " 1. 1.   2", GAEB DA XML "2.01.01.0020.A".
    std::string oz;
    /// Column C: its number, or what its formula computes (a bid file derives the quantity
    /// from its prices). Nothing when C is empty, text, or a formula without a number.
    std::optional<double> quantity;
    /// Column D without the blanks around it ("m2  " gives "m2"); empty when D is.
    std::string unit;

    bool operator==(const TenderPosition&) const = default;
};

/// What reading the tender gave.
struct TenderReading {
    /// In the order of the sheet; never empty.
    std::vector<TenderPosition> positions;
    /// Each message the reader would have shown, in its order ("\r" and "\n" both break
    /// lines), and a last one listing the GAEB 90 records it passed over as faulty. Empty
    /// when the file read without a word.
    std::vector<std::string> notes;
};

/// Whether a cell of column A below the headings holds an ordinal number: at least one
/// digit, and nothing but digits, dots, blanks, "_" and the letters of an index
/// ("2.01.01.0020.A"). False for empty text.
///
///     readsAsOrdinalNumber(" 1. 1.   2")  // true
///     readsAsOrdinalNumber("Gesamt")      // false
bool readsAsOrdinalNumber(std::string_view text);

/// Reads the tender at `path` (GAEB 90, GAEB 2000 or GAEB DA XML, told apart by content)
/// as the converter would convert it, with its source check and the reader of the kind it
/// recognises, into a workbook held in memory. Nothing is saved, nothing shown and no
/// file written. Throws common::EFileError with a German message that names the
/// file when the file cannot be read, is none of the three kinds or of a phase that is not
/// read, when the reader stops, or when it wrote no position.
TenderReading readTenderPositions(const std::string& path, const common::LocaleSettings& locale,
                                  const common::CodePages& codePages);

}  // namespace wizard
