// The frame's entry into the GAEB DA XML reader.
#include "converter/gaebxml/gaebxml_reader.hpp"
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaebXml(WorkbookLayout& layout, ReaderSource& source)
{
    gaebxml::GaebXmlReader reader(layout, source);
    return reader.start();
}

}  // namespace converter
