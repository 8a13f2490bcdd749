// Arbitrary bytes as a GAEB DA XML source: the reader runs on them with the host in
// memory, every message recorded. Inputs of even length run with every option on, odd
// ones with every option off, so both sets of paths are exercised.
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

/// A private folder for the input file, removed when the fuzzer exits. The folder's
/// owner is a static object, so its removal runs before its name is destroyed.
struct PrivateFolder {
    std::string path;
    PrivateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "xml-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& privateFolder()
{
    static const PrivateFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = privateFolder() + "/source.x83";
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        if (!f) return 0;
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    const bool on = size % 2 == 0;
    const common::LocaleSettings locale = common::LocaleSettings::german();
    host::Application app(locale);
    app.addWorkbook();
    common::RecordingUi ui;
    converter::ConversionContext ctx(app, ui);
    ctx.options.exportNotes = on;
    ctx.options.onlyShortText = false;
    ctx.options.roundPrices = on;
    ctx.options.useCalcColumns = on;
    ctx.options.createSubtotals = on;
    ctx.locale = locale;
    ctx.sourcePath = source;
    ctx.priceFormat = locale.priceFormat();
    ctx.quantityFormat = locale.quantityFormat();
    converter::WorkbookLayout layout(ctx, converter::LayoutVariant::forKind(converter::SourceKind::GaebXml));
    converter::readGaebXml(layout, source);
    return 0;
}
