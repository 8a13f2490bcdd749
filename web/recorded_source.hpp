// The source a converted workbook names, set to what the client knows. The converter
// records the file it read, which on the server is our stored copy in the run's folder;
// the bid wizard later looks for the tender beside the workbook by that name, so the
// workbook handed out must name the client's own file, and no path of ours.
//
//     web::recordClientsSource("/tmp/lumvaro-web-x/arbeitsmappe.xlsx", "Kita.d83");
#pragma once

#include <filesystem>
#include <string>

namespace web {

/// Rewrites the custom properties part of the saved .xlsx in place: the source's file name
/// becomes `clientFileName`, its path empty. Only that part is written anew; the sheets are
/// copied as they are, not compressed a second time. False when the workbook could not be
/// changed.
bool recordClientsSource(const std::filesystem::path& workbook, const std::string& clientFileName);

}  // namespace web
