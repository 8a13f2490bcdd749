#include "common/host/package/zip_archive.hpp"

#include "common/errors.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

namespace host {

namespace {

std::string sizeText(std::size_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " Bytes";
}

// Old .xls files and encrypted .xlsx files are compound documents, not ZIP archives; a
// plain "no ZIP archive" would leave the user guessing.
bool isCompoundDocument(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    unsigned char head[8] = {};
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head) return false;
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return std::equal(head, head + 8, signature);
}

std::string openFailure(int code, int systemError, const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "der Name bezeichnet einen Ordner, keine Arbeitsmappe";
    switch (code) {
    case ZIP_ER_NOENT: return "die Datei gibt es nicht";
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return "die Datei lässt sich nicht lesen" +
               (systemError != 0 ? ".\n" + common::systemErrorText(systemError) : std::string());
    case ZIP_ER_MEMORY: return "zu wenig Arbeitsspeicher";
    case ZIP_ER_NOZIP:
        if (isCompoundDocument(path)) return "die Datei ist verschlüsselt oder im alten .xls-Format gespeichert";
        return "die Datei ist kein ZIP-Archiv";
    default: return "das ZIP-Archiv ist beschädigt";
    }
}

}  // namespace

ZipArchive::ZipArchive(const std::string& path, ZipLimits limits) : limits_(limits)
{
    int code = 0;
    errno = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) throw ZipError(openFailure(code, errno, path));
}

ZipArchive::~ZipArchive()
{
    if (archive_) zip_discard(archive_);
}

bool ZipArchive::contains(const std::string& name) const
{
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

ZipPartReader ZipArchive::open(const std::string& name, std::size_t maxSize)
{
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) throw ZipError("der Teil " + name + " fehlt");
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        int code = zip_error_code_zip(zip_get_error(archive_));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            throw ZipError("der Teil " + name + " ist verschlüsselt");
        if (code == ZIP_ER_COMPNOTSUPP)
            throw ZipError("der Teil " + name + " ist mit einem unbekannten Verfahren gepackt");
        throw ZipError("der Teil " + name + " ist beschädigt");
    }
    return ZipPartReader(*this, file, name, maxSize);
}

std::string ZipArchive::read(const std::string& name)
{
    const std::size_t maxSize = std::min(limits_.maxPartSize, limits_.maxHeldPartSize);
    ZipPartReader part = open(name, maxSize);

    // The directory's size is only a hint for the first allocation, never a promise.
    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, name.c_str(), ZIP_FL_NOCASE, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        bytes.reserve(
            static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, std::min<std::size_t>(maxSize, 16u << 20))));

    char chunk[65536];
    while (std::size_t n = part.read(chunk, sizeof chunk)) bytes.append(chunk, n);
    return bytes;
}

ZipPartReader::ZipPartReader(ZipArchive& archive, zip_file* file, std::string name, std::size_t maxSize)
    : archive_(&archive), file_(file), name_(std::move(name)), maxSize_(maxSize)
{
}

ZipPartReader::ZipPartReader(ZipPartReader&& other) noexcept
    : archive_(other.archive_), file_(other.file_), name_(std::move(other.name_)), maxSize_(other.maxSize_),
      inflated_(other.inflated_)
{
    other.file_ = nullptr;
}

ZipPartReader::~ZipPartReader()
{
    if (file_) zip_fclose(file_);
}

std::size_t ZipPartReader::read(char* into, std::size_t size)
{
    if (!file_ || size == 0) return 0;
    zip_int64_t got = zip_fread(file_, into, size);
    if (got < 0) throw ZipError("der Teil " + name_ + " ist beschädigt");
    auto n = static_cast<std::size_t>(got);
    if (inflated_ + n > maxSize_)
        throw ZipError("der Teil " + name_ + " ist entpackt größer als " + sizeText(maxSize_));
    const std::size_t maxTotal = archive_->limits_.maxTotalSize;
    if (archive_->totalRead_ + n > maxTotal)
        throw ZipError("die entpackten Teile sind zusammen größer als " + sizeText(maxTotal));
    inflated_ += n;
    archive_->totalRead_ += n;
    return n;
}

}  // namespace host
