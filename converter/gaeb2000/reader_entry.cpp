// The frame's entry into the GAEB 2000 reader.
#include "converter/gaeb2000/gaeb2000_reader.hpp"
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaeb2000(WorkbookLayout& layout, ReaderSource& source)
{
    gaeb2000::Gaeb2000Reader reader(layout, source);
    return reader.start();
}

}  // namespace converter
