// The frame's entry to the GAEB 90 reader.
#include "converter/gaeb90/gaeb90_reader.hpp"
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaeb90(WorkbookLayout& layout, ReaderSource& source)
{
    gaeb90::Gaeb90Reader reader(layout);
    return reader.run(source);
}

}  // namespace converter
