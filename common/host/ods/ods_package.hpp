// The package of an .ods file: a ZIP archive whose parts (content.xml, styles.xml,
// settings.xml) are read and parsed within the limits of one read.
#pragma once

#include "common/host/package/package_reading.hpp"
#include "common/host/package/read_limits.hpp"
#include "common/host/package/zip_archive.hpp"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace host::ods {

using Xml = ParsedPart;

/// The archive, read within the size limits; every parsed part is charged to the budget.
class Package {
public:
    Package(const std::string& path, const PackageReadLimits& limits, MemoryBudget& budget)
        : zip_(path, ZipLimits{limits.maxPartSize, limits.maxTotalSize}), budget_(budget)
    {
    }

    bool contains(const std::string& part) const { return zip_.contains(part); }
    std::string read(const std::string& part) { return zip_.read(part); }

    /// The part parsed as XML. Fails when it is no well-formed XML or empty.
    std::unique_ptr<Xml> xml(const std::string& part);

private:
    ZipArchive zip_;
    MemoryBudget& budget_;
};

}  // namespace host::ods
