// Arbitrary bytes as a GAEB DA XML source: the reader runs on them with the host in
// memory, every message recorded. Inputs of even length run with every option on, odd
// ones with every option off, so both sets of paths are exercised.
#include "converter/readers.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = fuzzsupport::privateFolder("xml") + "/source.x83";
    if (!fuzzsupport::writeInput(source, data, size)) return 0;

    fuzzsupport::ReaderSetup setup(fuzzsupport::options(size % 2 == 0), source);
    converter::WorkbookLayout layout(setup.ctx, converter::LayoutVariant::forKind(converter::SourceKind::GaebXml));
    converter::readGaebXml(layout, source);
    fuzzsupport::showEveryCell(setup.app.activeWorkbook());
    return 0;
}
