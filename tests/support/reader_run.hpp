// One reader's run as the frame sets it up: a host with one new single-sheet workbook,
// the context with options and locale, and the layout of the reader's kind. The reader
// suites build on it and add their own fixtures and views.
#pragma once

#include "common/host/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/workbook_layout.hpp"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

/// Every option on or off together.
inline converter::ConversionOptions allOptions(bool on)
{
    converter::ConversionOptions o;
    o.exportNotes = on;
    o.logFaultyLines = on;
    o.onlyShortText = on;
    o.roundPrices = on;
    o.useCalcColumns = on;
    o.createSubtotals = on;
    return o;
}

struct ReaderRun {
    std::unique_ptr<host::Application> app;
    common::RecordingUi ui;
    std::unique_ptr<converter::ConversionContext> ctx;
    std::unique_ptr<converter::WorkbookLayout> layout;

    /// The host, context and layout for a reader of `kind`, before the reader runs.
    void prepare(converter::SourceKind kind, const converter::ConversionOptions& options,
                 const common::LocaleSettings& locale, const std::string& sourcePath = {})
    {
        app = std::make_unique<host::Application>(locale);
        app->sheetsInNewWorkbook = 1;
        app->addWorkbook();
        ctx = std::make_unique<converter::ConversionContext>(*app, ui);
        ctx->options = options;
        ctx->setLocale(locale);
        ctx->sourcePath = sourcePath;
        layout = std::make_unique<converter::WorkbookLayout>(*ctx, converter::LayoutVariant::forKind(kind));
    }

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
