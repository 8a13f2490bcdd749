// Arbitrary bytes as a GAEB 2000 source: the reader runs on them with every option on
// (long texts included), the host in memory. Seeds: tests/fixtures/gaeb2000/.
#include "converter/readers.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = fuzzsupport::privateFolder("gaeb2000") + "/source.p83";
    if (!fuzzsupport::writeInput(source, data, size)) return 0;

    fuzzsupport::ReaderSetup setup(fuzzsupport::options(true), source);
    converter::WorkbookLayout layout(setup.ctx, converter::LayoutVariant::forKind(converter::SourceKind::Gaeb2000));
    converter::readGaeb2000(layout, source);
    fuzzsupport::showEveryCell(setup.app.activeWorkbook());
    return 0;
}
