// Reading the parts of a ZIP archive (the container of .xlsx files) with caps on what they
// inflate to, so that a small hostile file cannot exhaust memory.
//
//     host::ZipArchive zip("/tmp/bill.xlsx", {.maxPartSize = 1 << 20, .maxTotalSize = 8 << 20});
//     if (zip.contains("xl/workbook.xml")) std::string xml = zip.read("xl/workbook.xml");
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

struct zip;

namespace host {

/// Why the archive or one of its parts cannot be read.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipLimits {
    std::size_t maxPartSize = 256u << 20;    ///< inflated bytes of one part
    std::size_t maxTotalSize = 1024u << 20;  ///< inflated bytes of all parts read together
};

/// An archive opened for reading. Part names compare without regard to case, as the
/// package format of .xlsx files wants. Every failure is a ZipError with a German reason
/// ("die Datei ist kein ZIP-Archiv") that the caller puts into its own message.
class ZipArchive {
public:
    ZipArchive(const std::string& path, ZipLimits limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// Whether the archive holds a part of this name ("xl/workbook.xml", no leading "/").
    bool contains(const std::string& name) const;
    /// The inflated bytes of a part. The bytes are counted as they inflate; the sizes the
    /// archive's directory claims are not trusted. Throws ZipError when the part is missing,
    /// damaged, encrypted or larger than the limits allow.
    std::string read(const std::string& name);

    /// Inflated bytes handed out so far.
    std::size_t totalRead() const { return totalRead_; }

private:
    zip* archive_ = nullptr;
    ZipLimits limits_;
    std::size_t totalRead_ = 0;
};

}  // namespace host
