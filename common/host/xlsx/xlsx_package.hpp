// The package of an .xlsx file: a ZIP archive of XML parts that find each other through
// relationship parts, parsed within the limits of one read.
//
//     Package package(path, limits, budget);
//     for (const auto& [id, rel] : package.relationships(""))   // the package's own
//         if (rel.type == "officeDocument") workbookPart = rel.target;  // "xl/workbook.xml"
//     auto workbook = package.xml(workbookPart);
//     auto sheet = package.stream("xl/worksheets/sheet1.xml");  // a large part, node by node
#pragma once

#include "common/host/package/package_reading.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "common/host/xlsx/xlsx_xml_stream.hpp"
#include "common/host/package/zip_archive.hpp"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace host::xlsx {

/// A relationship of a part to another.
struct Relationship {
    std::string type;    // the last part of the type URI: "worksheet", "sharedStrings"
    std::string target;  // the part's name inside the archive
};

/// The archive, read within the size limits; every parsed part is charged to the budget.
class Package {
public:
    Package(const std::string& path, const PackageReadLimits& limits, MemoryBudget& budget)
        : zip_(path, ZipLimits{limits.maxPartSize, limits.maxTotalSize}), budget_(budget)
    {
    }

    bool contains(const std::string& part) const { return zip_.contains(part); }

    using Xml = ParsedPart;

    /// The part parsed as XML. Fails when it is no well-formed XML or empty.
    std::unique_ptr<Xml> xml(const std::string& part);

    /// The part as a stream of XML nodes, on its root element: for the parts that grow with
    /// the bill, whose XML would take many times the memory of what is read from them.
    /// Fails as xml() does.
    std::unique_ptr<XmlStream> stream(const std::string& part) { return std::make_unique<XmlStream>(zip_, part); }

    /// The relationships of a part by their ids; empty when the part has none.
    std::map<std::string, Relationship> relationships(const std::string& part);

private:
    ZipArchive zip_;
    MemoryBudget& budget_;
};

}  // namespace host::xlsx
