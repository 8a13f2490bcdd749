// Stand-in until the reader lands: it only says that it was called.
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaebXml(WorkbookLayout& layout, const std::string& sourcePath)
{
    layout.context().ui.setStatus("readGaebXml: " + sourcePath);
    return ReaderEnd::Finish;
}

}  // namespace converter
