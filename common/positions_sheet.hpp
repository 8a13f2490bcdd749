// The positions sheet "Positionsteil" as the converter writes it and the bid wizard reads
// it back: where its columns are, where the positions begin, and the labels the converter
// writes into column B that are no text of the bill.
//
//     sheet.cellAt(row, positions_sheet::kUnitPriceColumn);   // column E
//     positions_sheet::kindOfLabel("*** Alternativposition, Typ ANN");   // Alternative
#pragma once

#include <string_view>

namespace common::positions_sheet {

inline constexpr const char* kSheetName = "Positionsteil";

inline constexpr int kOzColumn = 1;         ///< A: the ordinal number (OZ), text
inline constexpr int kTextColumn = 2;       ///< B: position and area texts, kind labels
inline constexpr int kQuantityColumn = 3;   ///< C: the quantity
inline constexpr int kUnitColumn = 4;       ///< D: the unit
inline constexpr int kUnitPriceColumn = 5;  ///< E: the unit price (E-Preis)
inline constexpr int kTotalColumn = 6;      ///< F: the total (G-Preis)
inline constexpr int kBasePriceColumn = 7;  ///< G: the base price (Basispreis), with calculation columns
inline constexpr int kFactorColumn = 8;     ///< H: the factor (Faktor), with calculation columns

/// The header block above the heading row holds a label in A and its value in B. Its rows
/// 1 to 5 are the project, the bill, the client and, last, the OZ mask ("OZ-Maske:"), which
/// the finishing reads back for the width of column A.
inline constexpr int kOzMaskRow = 5;

inline constexpr int kHeadingRow = 7;        ///< "Ordnungszahl", "Positionstext", ...
inline constexpr int kFirstPositionRow = 8;  ///< where a converted bill's rows begin

/// What a position offers, as its kind label in column B says.
enum class PositionKind {
    Normal,
    Basic,                    ///< Grundposition: an alternative may replace it
    Alternative,              ///< Wahl- or Alternativposition: priced, never summed
    ProvisionalWithTotal,     ///< Bedarfsposition mit G-Preis
    ProvisionalWithoutTotal,  ///< Bedarfsposition ohne G-Preis: priced, never summed
    Leading,                  ///< Leitende Position
};

/// Whether a position of this kind carries a total that the bid's sum counts.
constexpr bool carriesTotal(PositionKind kind)
{
    return kind != PositionKind::Alternative && kind != PositionKind::ProvisionalWithoutTotal;
}

/// Whether a position of this kind may stay unpriced: the client decides later whether
/// it is wanted at all.
constexpr bool isOptional(PositionKind kind)
{
    return kind == PositionKind::Alternative || kind == PositionKind::ProvisionalWithTotal ||
           kind == PositionKind::ProvisionalWithoutTotal;
}

/// The kind a label in column B names; Normal for any other text. Every reader's labels
/// begin with "*** ": GAEB 90 and GAEB 2000 "*** Alternativposition, Typ ANN", GAEB DA XML
/// "*** Normalposition (Alternative)" and "*** Bedarfsposition ohne G-Preis".
PositionKind kindOfLabel(std::string_view label);

/// Whether a cell of column B is a kind label the converter wrote ("*** Normalposition"
/// and the like), not text of the bill.
bool isKindLabel(std::string_view text);

/// Whether a cell of column B is an area's title ("LV-Gruppe", "LV-Bereich",
/// "Unterbereich"): it ends the texts of the position above it.
bool isAreaTitle(std::string_view text);

/// The German name of a kind, as a finding names it: "Alternativposition".
const char* kindName(PositionKind kind);

}  // namespace common::positions_sheet
