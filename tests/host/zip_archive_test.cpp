// The archive's two ways of reading a part, whole and piece by piece, under the same caps:
// what one part and all parts together inflate to, counted as they inflate.
#include "common/host/package/zip_archive.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

using namespace host;
namespace fs = std::filesystem;

namespace {

fs::path writeZip(const std::map<std::string, std::string>& parts)
{
    fs::path path = testsupport::scratchDir() / "parts.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : parts)
        EXPECT_GE(zip_file_add(archive, name.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0),
                               ZIP_FL_OVERWRITE),
                  0);
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

std::string readPiecewise(ZipPartReader part, std::size_t pieceSize)
{
    std::string bytes, piece(pieceSize, '\0');
    while (std::size_t n = part.read(piece.data(), piece.size())) bytes.append(piece, 0, n);
    return bytes;
}

template <class Read> std::string failureOf(Read&& read)
{
    try {
        read();
    } catch (const ZipError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ZipArchive, APartReadPieceByPieceIsTheWholePart)
{
    std::string sheet;
    for (int i = 0; i < 20000; ++i) sheet += "<row r=\"" + std::to_string(i) + "\"/>";
    fs::path path = writeZip({{"xl/worksheets/sheet1.xml", sheet}});
    ZipArchive zip(path.string(), {});
    EXPECT_EQ(readPiecewise(zip.open("XL/Worksheets/Sheet1.xml"), 7), sheet);  // names without regard to case
    EXPECT_EQ(readPiecewise(zip.open("xl/worksheets/sheet1.xml"), 65536), sheet);
    EXPECT_EQ(zip.read("xl/worksheets/sheet1.xml"), sheet);
    EXPECT_EQ(failureOf([&] { zip.open("xl/missing.xml"); }), "der Teil xl/missing.xml fehlt");

    // Every read counts in full against the archive's total: three whole reads fit a
    // total of exactly three parts, a fourth does not.
    ZipArchive counted(path.string(), {.maxTotalSize = 3 * sheet.size()});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(counted.read("xl/worksheets/sheet1.xml"), sheet);
    EXPECT_NE(failureOf([&] { counted.read("xl/worksheets/sheet1.xml"); }).find("zusammen größer als"),
              std::string::npos);
}

TEST(ZipArchive, APartHeldWholeHasALowerCapThanAPartReadPieceByPiece)
{
    fs::path path = writeZip({{"big.xml", std::string(3000, 'x')}, {"small.xml", std::string(500, 'y')}});
    ZipLimits limits;
    limits.maxPartSize = 4000;
    limits.maxTotalSize = 5000;
    limits.maxHeldPartSize = 1000;
    {
        ZipArchive zip(path.string(), limits);
        EXPECT_EQ(failureOf([&] { zip.read("big.xml"); }), "der Teil big.xml ist entpackt größer als 1000 Bytes");
        ZipArchive again(path.string(), limits);
        EXPECT_EQ(readPiecewise(again.open("big.xml"), 1024).size(), 3000u);
        EXPECT_EQ(again.read("small.xml").size(), 500u);
        // Both ways count against the total.
        EXPECT_EQ(failureOf([&] { readPiecewise(again.open("big.xml"), 1024); }),
                  "die entpackten Teile sind zusammen größer als 5000 Bytes");
    }
    limits.maxPartSize = 2000;
    ZipArchive zip(path.string(), limits);
    EXPECT_EQ(failureOf([&] { readPiecewise(zip.open("big.xml"), 1024); }),
              "der Teil big.xml ist entpackt größer als 2000 Bytes");
}
