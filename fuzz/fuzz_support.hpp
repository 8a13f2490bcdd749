// What the fuzz targets share: a private folder for the input file, writing the input
// there, a reader's run set up as the frame sets it up, and reading every cell back.
#pragma once

#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/conversion.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

/// A private folder, removed at exit. The name is kept on the heap and never destroyed,
/// so the exit handler still finds it after the static objects are gone.
inline const std::string& privateFolder(const char* stem)
{
    static const std::string* folder = [stem] {
        auto* name =
            new std::string((std::filesystem::temp_directory_path() / (std::string(stem) + "-fuzz-XXXXXX")).string());
        if (!mkdtemp(name->data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return name;
    }();
    return *folder;
}

/// Writes the fuzzer's input to `path`; false when the file cannot be written.
inline bool writeInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (size > 0) std::fwrite(data, 1, size, f);
    return std::fclose(f) == 0;
}

/// Every option on or off; long texts are read unless `onlyShortText`.
inline converter::ConversionOptions options(bool on, bool onlyShortText = false)
{
    return converter::ConversionOptions::allSetTo(on, onlyShortText);
}

/// A reader's run as the frame sets it up, on a host of its own with German conventions.
struct ReaderSetup {
    common::RecordingUi ui;
    converter::RunSetup run;

    ReaderSetup(converter::SourceKind kind, const converter::ConversionOptions& options)
        : run(common::LocaleSettings::german(), ui, kind, options)
    {
    }
};

/// The fuzzer's input as the source check hands a GAEB 2000 or XML file to its reader.
inline converter::ReaderSource bytesSource(converter::SourceKind kind, const std::string& path,
                                           const std::uint8_t* data, std::size_t size)
{
    converter::ReaderSource source;
    source.kind = kind;
    source.path = path;
    source.bytes = std::string(reinterpret_cast<const char*>(data), size);
    return source;
}

/// Shows every cell, so that every formula written is computed.
inline void showEveryCell(host::Workbook& book)
{
    for (int i = 1; i <= book.sheetCount(); ++i) {
        host::Worksheet& sheet = book.sheet(i);
        for (int r = 1; r <= sheet.lastRow(); ++r)
            for (int c = 1; c <= sheet.lastColumn(); ++c) (void)sheet.displayText(r, c);
    }
}

}  // namespace fuzzsupport
