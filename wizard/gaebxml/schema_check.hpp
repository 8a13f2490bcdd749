// The official GAEB DA XML schema a bid is checked against before it is moved into place,
// the way a receiving program checks it. The schema files are looked for by the bid's
// namespace (".../DA84/3.3" wants GAEB_DA_XML_84_3.3_*.xsd) in the schema folders; the
// library schema they include must stand beside them.
//
//     std::optional<std::filesystem::path> xsd = wizard::gaebxml::findBidSchema(ns, folders);
//     std::vector<wizard::gaebxml::SchemaError> errors = wizard::gaebxml::validate(xml, *xsd);
//     if (!errors.empty()) errors[0].element;   // "CTR", with the schema's reason
//
// Validation reads nothing from the network and expands no entity of the document.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wizard::gaebxml {

struct SchemaError {
    int line = 0;
    std::string element;  ///< the element the schema refused; empty when none is named
    std::string reason;   ///< the schema validator's words
};

/// The folders schemas are looked for in: $LUMVARO_SCHEMA_DIR (folders separated by ":"),
/// then the installation's data folder "share/lumvaro/schemas" reached from
/// `programFolder` (for /usr/bin: /usr/share/lumvaro/schemas).
std::vector<std::filesystem::path> schemaFolders(const std::filesystem::path& programFolder);

/// The exchange phase and version a GAEB DA XML namespace names: "84" and "3.3" for
/// "http://www.gaeb.de/GAEB_DA_XML/DA84/3.3"; nothing for a namespace without them (the
/// versions before 3.2).
struct SchemaName {
    std::string phase;
    std::string version;
};
std::optional<SchemaName> schemaNameOf(std::string_view namespaceUri);

/// The schema file for a namespace in the folders and their subfolders (one level deep):
/// "GAEB_DA_XML_" + phase + "_" + version + "_*.xsd". Nothing when none is there.
std::optional<std::filesystem::path> findBidSchema(std::string_view namespaceUri,
                                                   const std::vector<std::filesystem::path>& folders);

/// Validates the document `xml` against the schema file. Empty when it is valid. Throws
/// common::EFileError when the schema itself cannot be read.
std::vector<SchemaError> validate(std::string_view xml, const std::filesystem::path& schema);

}  // namespace wizard::gaebxml
