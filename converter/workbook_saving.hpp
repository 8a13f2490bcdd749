// Where a finished workbook goes, decided here alone for the window, batch mode and the
// web service. The host kept it open unsaved; here it is saved as a file, by default
// beside the source with the source's name and the ending ".xlsx". An existing file is
// never overwritten: the next free name "NAME (2).xlsx", "NAME (3).xlsx" ... is taken.
//
//     workbookTarget("/bills/school.d83", "")                // "/bills/school.xlsx"
//     saveWorkbookAsNewFile(book, "/bills/school.xlsx")     // "/bills/school (2).xlsx" when taken
//
// Before it is saved, the workbook is told where it came from (recordSource): the source's
// name, place, format and phase go into its custom document properties, which Excel and
// LibreOffice keep, so the bid wizard can later find the tender a bid is written into.
#pragma once

#include "converter/conversion.hpp"

#include "common/host/model/workbook.hpp"

#include <string>

namespace converter {

/// How a workbook is named after its source.
enum class WorkbookNaming {
    ReplaceEnding,  ///< "school.d83" gives "school.xlsx" (".xlsx" added when there is no ending)
    KeepEnding,     ///< "school.d83" gives "school.d83.xlsx": for two sources of one name
                    ///< with different endings that go into the same folder
};

/// Where the workbook of `sourcePath` goes: `outputPath` when it names a file; inside it
/// when it names a folder (or ends with "/"); beside the source when it is empty. The
/// next free name is taken from there on when saving.
///
///     workbookTarget("/bills/a.d83", "")        // "/bills/a.xlsx"
///     workbookTarget("/bills/a.d83", "/out/")   // "/out/a.xlsx"
///     workbookTarget("/bills/a.d83", "/out/", WorkbookNaming::KeepEnding)   // "/out/a.d83.xlsx"
std::string workbookTarget(const std::string& sourcePath, const std::string& outputPath,
                           WorkbookNaming naming = WorkbookNaming::ReplaceEnding);

/// `target` itself when no file of that name exists, else "STEM (2).EXT", "STEM (3).EXT" ...
/// the first name that is free. Throws EFileError when no free name is found.
std::string nextFreePath(const std::string& target);

/// Records the source in the workbook's custom properties (common/source_properties.hpp). `phase` is the phase the reader
/// read (0 when it knows none); then the two digits of the file's ending stand for it
/// ("x83" gives 83), else the phase stays empty.
void recordSource(host::Workbook& book, const std::string& sourcePath, SourceKind kind, int phase);

/// Saves the workbook under the first free name from `target` on and returns that name.
/// The name is claimed exclusively before writing, so two runs never pick the same one;
/// when saving fails the claim is given up again and EFileError (or the host's error)
/// is thrown.
std::string saveWorkbookAsNewFile(host::Workbook& book, const std::string& target);

}  // namespace converter
