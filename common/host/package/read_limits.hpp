// What a workbook file of either kind may cost to read; the .xlsx and .ods readers share it.
#pragma once

#include <cstddef>

namespace host {

/// Limits that keep a hostile file from exhausting memory. The total is also the memory
/// a read may take for what it builds (the model, the shared strings, the documents it
/// parses whole).
///
/// A sheet passes through as a stream and costs time, not memory, by its size: the
/// converter fills a sheet's 1,048,576 rows with some 300 MB of XML, so one part may be
/// larger than the 256 MiB that a part read whole into memory is still held to.
struct PackageReadLimits {
    std::size_t maxPartSize = 1024u << 20;   ///< uncompressed bytes of one part
    std::size_t maxTotalSize = 1024u << 20;  ///< uncompressed bytes of all parts read
};

}  // namespace host
