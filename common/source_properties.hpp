// The custom document properties that name a workbook's source. The converter writes them
// when it saves a workbook; the bid wizard reads them back to find the tender a bid is
// written into. Both programs read and write them by these names, and workbooks saved
// with them are kept by bidders, so the names and values never change.
#pragma once

namespace common {

inline constexpr const char* kSourceFileProperty = "GAEB-Quelldatei";  ///< "Schule.x83"
inline constexpr const char* kSourcePathProperty = "GAEB-Quellpfad";   ///< the absolute path at converting
inline constexpr const char* kSourceFormatProperty = "GAEB-Format";    ///< one of the format values below
inline constexpr const char* kSourcePhaseProperty = "GAEB-Phase";      ///< "81" ... "84"; empty when unknown

inline constexpr const char* kGaeb90Format = "GAEB 90";
inline constexpr const char* kGaeb2000Format = "GAEB 2000";
inline constexpr const char* kGaebXmlFormat = "GAEB DA XML";

}  // namespace common
