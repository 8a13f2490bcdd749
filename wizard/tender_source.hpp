// Where a priced workbook came from: the converter records the source's name, place,
// format and phase in the workbook's custom document properties, and these survive saving
// in Excel and LibreOffice. A bid as GAEB DA XML (X84) is written into that source, so the
// wizard looks for it beside the workbook first and then at its recorded place.
//
//     wizard::RecordedSource source = wizard::recordedSource(book.workbook());
//     if (source.isXmlTender()) tender = wizard::locateTender(source, book.workbookPath());
#pragma once

#include "common/host/model/workbook.hpp"
#include "common/source_properties.hpp"

#include <string>

namespace wizard {

struct RecordedSource {
    std::string fileName;  ///< "Schule.x83"; empty for a workbook the converter did not make
    std::string path;      ///< the absolute path when it was converted
    std::string format;    ///< common::kGaeb90Format, kGaeb2000Format or kGaebXmlFormat
    std::string phase;     ///< "83"

    /// A GAEB DA XML bill of the request phase: the tender an X84 is written into.
    bool isXmlTender() const { return format == common::kGaebXmlFormat && phase == "83"; }
};

RecordedSource recordedSource(const host::Workbook& book);

/// The tender file: the recorded name beside the workbook, else the recorded path; empty
/// when neither is a file.
std::string locateTender(const RecordedSource& source, const std::string& workbookPath);

}  // namespace wizard
