// Why the XML reader refused a document, in the words of this system: pugixml names its
// reasons in English ("Start-end tags mismatch"), and an estimator reads German.
//
//     pugi::xml_parse_result result = doc.load_file(path);
//     if (!result) throw common::EXmlError("... " + common::xmlProblem(result));
//     // "Start- und End-Tag passen nicht zusammen (bei Byte 1234).
//     //  Technische Angabe: Start-end tags mismatch"
#pragma once

#include <pugixml.hpp>

#include <string>

namespace common {

/// The reason in German with the byte where reading stopped, and pugixml's own words after
/// "Technische Angabe:".
std::string xmlProblem(const pugi::xml_parse_result& result);

}  // namespace common
