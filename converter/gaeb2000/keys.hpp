// The markers and keys the reader looks for in every area and position, each made ready
// for search once: a bill of 100,000 positions looks for them millions of times.
//
//     std::string unit = takeKey(positionLines_, keys::unit);   // "[ME]"
#pragma once

#include "converter/gaeb2000/line_list.hpp"

namespace converter::gaeb2000::keys {

inline const LineList::Needle positionBegin{"#begin[Position]"};
inline const LineList::Needle noteBegin{"#begin[Hinweis]"};
inline const LineList::Needle descriptionBegin{"#begin[Beschreibung]"};
inline const LineList::Needle descriptionEnd{"#end[Beschreibung]"};
inline const LineList::Needle subDescriptionBegin{"#begin[UnterBeschr]"};
inline const LineList::Needle richText{"{\\rtf"};

inline const LineList::Needle ordinalNumber{"[OZ]"};
inline const LineList::Needle quantity{"[Menge]"};
inline const LineList::Needle unit{"[ME]"};
inline const LineList::Needle standardTextNumber{"[StLNr]"};
inline const LineList::Needle textBlockLongText{"[LangtextTB]"};
inline const LineList::Needle unitPrice{"[EP]"};
inline const LineList::Needle totalPrice{"[GB]"};
inline const LineList::Needle positionKind{"[Bedarf]"};
inline const LineList::Needle shortText{"[Kurztext]"};
inline const LineList::Needle subNumber{"[UbNr]"};

}  // namespace converter::gaeb2000::keys
