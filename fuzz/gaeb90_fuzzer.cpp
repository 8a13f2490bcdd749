// Arbitrary bytes as a GAEB 90 source: the source check writes its copy, then the
// reader runs on it with every option on, the host in memory, questions answered Yes.
#include "common/host/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A private folder for the source and the check's copy, removed at exit. The name is
// kept on the heap so that it outlives the static destructors that run before atexit
// handlers registered later.
const std::string& privateFolder()
{
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "gaeb90-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        auto* kept = new std::string(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return kept;
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = privateFolder() + "/source.d83";
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        if (!f) return 0;
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    common::RecordingUi ui;
    converter::SourceCheck check(ui);
    converter::SourceCheckResult checked = check.run(source, privateFolder());
    if (!checked.readable() || checked.kind != converter::SourceKind::Gaeb90) return 0;

    const common::LocaleSettings locale = common::LocaleSettings::german();
    host::Application app(locale);
    converter::ConversionContext ctx(app, ui);
    ctx.options.exportNotes = true;
    ctx.options.logFaultyLines = true;
    ctx.options.onlyShortText = true;
    ctx.options.roundPrices = true;
    ctx.options.useCalcColumns = true;
    ctx.options.createSubtotals = true;
    ctx.locale = locale;
    ctx.priceFormat = locale.priceFormat();
    ctx.quantityFormat = locale.quantityFormat();
    ctx.recordCount = checked.recordCount;
    app.addWorkbook();
    converter::WorkbookLayout layout(ctx, converter::LayoutVariant::forKind(converter::SourceKind::Gaeb90));
    converter::readGaeb90(layout, checked.copy->path().string());

    // Every formula the reader wrote must compute without trouble.
    host::Workbook& book = app.activeWorkbook();
    for (int i = 1; i <= book.sheetCount(); ++i) {
        host::Worksheet& sheet = book.sheet(i);
        for (int r = 1; r <= sheet.lastRow(); ++r)
            for (int c = 1; c <= 8; ++c) (void)sheet.displayText(r, c);
    }
    return 0;
}
