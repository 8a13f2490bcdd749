// Arbitrary bytes as a GAEB 90 source: the source check reads and checks them, then the
// reader runs on its bytes with every option on, the host in memory, questions answered Yes.
#include "converter/readers.hpp"
#include "converter/source_check.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = fuzzsupport::privateFolder("gaeb90");
    const std::string source = folder + "/source.d83";
    if (!fuzzsupport::writeInput(source, data, size)) return 0;

    common::RecordingUi checkUi;
    converter::SourceCheck check(checkUi);
    converter::SourceCheckResult checked = check.run(source);
    if (!checked.readable() || checked.kind != converter::SourceKind::Gaeb90) return 0;

    fuzzsupport::ReaderSetup setup(converter::SourceKind::Gaeb90, fuzzsupport::options(true, true));
    converter::ReaderSource reader = checked.takeReaderSource(source);
    converter::readGaeb90(setup.run.layout(), reader);
    fuzzsupport::showEveryCell(setup.run.book());
    return 0;
}
