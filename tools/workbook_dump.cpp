// Prints the text form of an .xlsx or .xlsm workbook (see common/host/model/dump.hpp), so two
// conversions can be compared with diff.
//
//     workbook_dump bill.xlsx > bill.txt
#include "common/errors.hpp"
#include "common/host/model/dump.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: workbook_dump DATEI.xlsx\n");
        return 2;
    }
    try {
        host::Application app(common::LocaleSettings::fromEnvironment());
        auto book = host::readXlsx(app, argv[1]);
        std::string text = host::dumpWorkbook(*book);
        std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", common::describeError(e).c_str());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
