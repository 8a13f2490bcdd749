// Reading the parts of a ZIP archive (the container of .xlsx files) with caps on what they
// inflate to, so that a small hostile file cannot exhaust memory.
//
//     host::ZipArchive zip("/tmp/bill.xlsx", {.maxPartSize = 1 << 20, .maxTotalSize = 8 << 20});
//     if (zip.contains("xl/workbook.xml")) std::string xml = zip.read("xl/workbook.xml");
//     host::ZipPartReader sheet = zip.open("xl/worksheets/sheet1.xml");  // piece by piece
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

struct zip;
struct zip_file;

namespace host {

/// Why the archive or one of its parts cannot be read.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipLimits {
    std::size_t maxPartSize = 256u << 20;    ///< inflated bytes of one part
    std::size_t maxTotalSize = 1024u << 20;  ///< inflated bytes of all parts read together
    /// Inflated bytes of a part that read() holds in memory whole; a part read piece by
    /// piece (open()) holds only its pieces and may reach maxPartSize.
    std::size_t maxHeldPartSize = 256u << 20;
};

class ZipArchive;

/// One part inflated piece by piece, so that a part of hundreds of megabytes never lies in
/// memory whole. Its bytes count against the archive's limits as they inflate, as those
/// of ZipArchive::read do.
///
///     host::ZipPartReader part = zip.open("xl/worksheets/sheet1.xml");
///     char chunk[65536];
///     while (std::size_t n = part.read(chunk, sizeof chunk)) consume(chunk, n);
class ZipPartReader {
public:
    ~ZipPartReader();
    ZipPartReader(ZipPartReader&& other) noexcept;
    ZipPartReader& operator=(ZipPartReader&&) = delete;
    ZipPartReader(const ZipPartReader&) = delete;
    ZipPartReader& operator=(const ZipPartReader&) = delete;

    /// Up to `size` further bytes of the part into `into`; 0 at its end. Throws ZipError
    /// when the part is damaged (a wrong checksum shows at its end) or grows beyond the limits.
    std::size_t read(char* into, std::size_t size);

    const std::string& name() const { return name_; }

private:
    friend class ZipArchive;
    ZipPartReader(ZipArchive& archive, zip_file* file, std::string name, std::size_t maxSize);
    ZipArchive* archive_;
    zip_file* file_;
    std::string name_;
    std::size_t maxSize_;
    std::size_t inflated_ = 0;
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
    /// damaged, encrypted or larger than the limits allow (the smaller of maxPartSize and
    /// maxHeldPartSize for one part).
    std::string read(const std::string& name);
    /// The part opened to be read piece by piece, within the same limits as read(). Throws
    /// ZipError when it is missing, damaged or encrypted.
    ZipPartReader open(const std::string& name) { return open(name, limits_.maxPartSize); }

private:
    friend class ZipPartReader;
    ZipPartReader open(const std::string& name, std::size_t maxSize);
    zip* archive_ = nullptr;
    ZipLimits limits_;
    std::size_t totalRead_ = 0;  ///< inflated bytes handed out so far, against maxTotalSize
};

}  // namespace host
