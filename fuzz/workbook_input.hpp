// What the two workbook fuzz targets share: the input as a workbook file to open, and
// the limits both readers run under. Bytes that start like a ZIP archive are the file
// itself; any others are the one part the target is after, packed with fixed parts that
// make the rest of a valid package.
#pragma once

#include "common/host/xlsx/xlsx_reader.hpp"
#include "fuzz_support.hpp"

#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzzsupport {

/// A package part: its name and its content.
using Part = std::pair<const char*, std::string_view>;

/// Writes the input to `path` as the file, or as the part `varied` among `fixed`; false
/// when the file cannot be written.
inline bool writeWorkbookInput(const std::string& path, const std::uint8_t* data, std::size_t size,
                               const std::vector<Part>& fixed, const char* varied)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, 4) == "PK\x03\x04") return writeInput(path, data, size);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    std::vector<Part> parts = fixed;
    parts.emplace_back(varied, bytes);
    for (const auto& [name, content] : parts)
        zip_file_add(archive, name, zip_source_buffer(archive, content.data(), content.size(), 0), ZIP_FL_OVERWRITE);
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

/// Limits small enough that a fuzz run stays fast, large enough for every seed.
inline host::PackageReadLimits workbookLimits()
{
    host::PackageReadLimits limits;
    limits.maxPartSize = 4u << 20;
    limits.maxTotalSize = 64u << 20;
    return limits;
}

}  // namespace fuzzsupport
