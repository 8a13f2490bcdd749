// The frame's entry to the GAEB 90 reader.
#include "converter/gaeb90/gaeb90_reader.hpp"
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaeb90(WorkbookLayout& layout, const std::string& copyPath)
{
    gaeb90::Gaeb90Reader reader(layout);
    return reader.run(copyPath);
}

}  // namespace converter
