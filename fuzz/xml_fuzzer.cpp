// Arbitrary bytes as a GAEB DA XML source: the reader runs on them with the host in
// memory, every message recorded. Inputs of even length run with every option on, odd
// ones with every option off, so both sets of paths are exercised.
#include "converter/readers.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::ReaderSetup setup(converter::SourceKind::GaebXml, fuzzsupport::options(size % 2 == 0));
    converter::ReaderSource source = fuzzsupport::bytesSource(converter::SourceKind::GaebXml, "source.x83", data, size);
    converter::readGaebXml(setup.run.layout(), source);
    fuzzsupport::showEveryCell(setup.run.book());
    return 0;
}
