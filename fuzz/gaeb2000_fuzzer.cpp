// Arbitrary bytes as a GAEB 2000 source: the reader runs on them with every option on
// (long texts included), the host in memory. Seeds: tests/fixtures/gaeb2000/.
#include "converter/readers.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::ReaderSetup setup(converter::SourceKind::Gaeb2000, fuzzsupport::options(true));
    converter::ReaderSource source =
        fuzzsupport::bytesSource(converter::SourceKind::Gaeb2000, "source.p83", data, size);
    converter::readGaeb2000(setup.run.layout(), source);
    fuzzsupport::showEveryCell(setup.run.book());
    return 0;
}
