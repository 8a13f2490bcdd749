// What the wizard collects in step 2 and the writers put into the bid file's header.
#pragma once

#include <string>

namespace wizard {

struct BidData {
    std::string TenderName;             ///< "Bezeichnung der Ausschreibung", at most 60 characters
    std::string ClientName;             ///< "Name des Auftraggebers", at most 60 characters
    std::string BidderName;             ///< "Name des Auftragnehmers (Bieter)", at most 60 characters
    std::string CurrencyCode = "Euro";  ///< at most 4 characters
    int VatPercent = 19;                ///< 0 to 30
    int FirstPositionRow = 8;           ///< sheet row of the first position, 2 to 400 in the window
    bool TransferAllTexts = true;       ///< "alle Positionstexte übergeben"
};

/// The two bid files: GAEB 90 for ordinal numbers of at most 9 characters besides their
/// dots, GAEB 2000 for longer ones (`LongOz`).
enum class BidFormat { D84, P84 };

/// The file ending of a format, without the dot: "d84" or "p84".
inline const char* fileEnding(BidFormat format) { return format == BidFormat::P84 ? "p84" : "d84"; }

}  // namespace wizard
