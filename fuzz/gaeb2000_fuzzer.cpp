// Arbitrary bytes as a GAEB 2000 source: the reader runs on them with every option on
// (long texts included), the host in memory. Seeds: tests/fixtures/gaeb2000/.
#include "common/host/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/workbook_layout.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Never destroyed: the exit handler that removes the folder runs after static objects
// would have been.
const std::string& privateFolder()
{
    static const std::string* folder = [] {
        auto* pattern = new std::string((std::filesystem::temp_directory_path() / "gaeb2000-fuzz-XXXXXX").string());
        if (!mkdtemp(pattern->data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(privateFolder(), ec);
        });
        return pattern;
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = privateFolder() + "/source.p83";
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        if (!f) return 0;
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    common::RecordingUi ui;
    const common::LocaleSettings locale = common::LocaleSettings::german();
    host::Application app(locale);
    app.addWorkbook();
    converter::ConversionContext ctx(app, ui);
    ctx.options.exportNotes = true;
    ctx.options.onlyShortText = false;
    ctx.options.roundPrices = true;
    ctx.options.useCalcColumns = true;
    ctx.options.createSubtotals = true;
    ctx.locale = locale;
    ctx.priceFormat = locale.priceFormat();
    ctx.quantityFormat = locale.quantityFormat();
    ctx.sourcePath = source;
    converter::WorkbookLayout layout(ctx, converter::LayoutVariant::forKind(converter::SourceKind::Gaeb2000));
    converter::readGaeb2000(layout, source);
    return 0;
}
