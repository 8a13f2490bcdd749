// One reader's run as the frame sets it up: a host with one new single-sheet workbook,
// the context with options and locale, and the layout of the reader's kind. The reader
// suites build on it and add their own fixtures and views.
#pragma once

#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

/// Every option on or off together.
inline converter::ConversionOptions allOptions(bool on)
{
    return converter::ConversionOptions::allSetTo(on, on);
}

/// What the source check would hand the reader of `kind` for the file: its bytes, or
/// nothing when it cannot be read (the reader then reports that it cannot load it).
inline converter::ReaderSource fileSource(converter::SourceKind kind, const std::filesystem::path& path)
{
    converter::ReaderSource source;
    source.kind = kind;
    source.path = path.string();
    std::ifstream in(path, std::ios::binary);
    if (in) source.bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return source;
}

/// GAEB 90 bytes handed to the reader as if the source check had accepted `phase`.
inline converter::ReaderSource gaeb90Source(std::string bytes, int phase)
{
    converter::ReaderSource source;
    source.kind = converter::SourceKind::Gaeb90;
    source.path = "source.d83";
    source.bytes = std::move(bytes);
    source.phase = phase;
    return source;
}

struct ReaderRun {
    common::RecordingUi ui;
    std::unique_ptr<converter::RunSetup> setup;
    host::Application* app = nullptr;
    converter::ConversionContext* ctx = nullptr;
    converter::WorkbookLayout* layout = nullptr;
    /// The file as the reader was told its name.
    std::string sourcePath;

    /// The host, context and layout for a reader of `kind`, before the reader runs.
    void prepare(converter::SourceKind kind, const converter::ConversionOptions& options,
                 const common::LocaleSettings& locale, const std::string& path = {})
    {
        setup = std::make_unique<converter::RunSetup>(locale, ui, kind, options);
        app = &setup->app();
        ctx = &setup->context();
        layout = &setup->layout();
        sourcePath = path;
    }

    /// Whether the reader showed a failure.
    bool errorsReported() const { return setup->errorsReported(); }

    host::Workbook& book() { return app->activeWorkbook(); }
    host::Worksheet& sheet(const char* name) { return book().sheet(name); }
    host::Worksheet& positions() { return sheet(converter::kPositionsSheet); }

    /// The cell as stored: its text, its number written with "." ("12.5"), or its
    /// formula; empty for an empty cell.
    std::string storedCell(const char* sheetName, int row, int column)
    {
        const host::Cell* c = sheet(sheetName).cellAt(row, column);
        if (!c) return {};
        switch (c->kind) {
        case host::CellKind::Empty: return {};
        case host::CellKind::Number: return common::LocaleSettings::english().floatToStr(c->number);
        case host::CellKind::Text:
        case host::CellKind::Formula: return c->text;
        }
        return {};
    }
    std::string pos(int row, int column) { return storedCell(converter::kPositionsSheet, row, column); }

    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }
    std::vector<std::string> sheetNames()
    {
        std::vector<std::string> names;
        for (int i = 1; i <= book().sheetCount(); ++i) names.push_back(book().sheet(i).name());
        return names;
    }
};

}  // namespace testsupport
