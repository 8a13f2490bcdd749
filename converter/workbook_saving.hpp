// Where a finished workbook goes. The host kept it open unsaved; here it is saved as a
// file, by default beside the source with the source's name and the ending ".xlsx". An
// existing file is never overwritten: the next free name "NAME (2).xlsx",
// "NAME (3).xlsx" ... is taken.
//
//     defaultWorkbookPath("/bills/school.d83")            // "/bills/school.xlsx"
//     saveWorkbookAsNewFile(book, "/bills/school.xlsx")   // "/bills/school (2).xlsx" when taken
#pragma once

#include "common/host/workbook.hpp"

#include <string>

namespace converter {

/// The source's path with its ending replaced by ".xlsx" (added when it has none).
std::string defaultWorkbookPath(const std::string& sourcePath);

/// `target` itself when no file of that name exists, else "STEM (2).EXT", "STEM (3).EXT" ...
/// the first name that is free. Throws EFileError when no free name is found.
std::string nextFreePath(const std::string& target);

/// Saves the workbook under the first free name from `target` on and returns that name.
/// The name is claimed exclusively before writing, so two runs never pick the same one;
/// when saving fails the claim is given up again and EFileError (or the host's error)
/// is thrown.
std::string saveWorkbookAsNewFile(host::Workbook& book, const std::string& target);

}  // namespace converter
