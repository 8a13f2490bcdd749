// Stand-in until the reader lands: it only says that it was called.
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaeb90(WorkbookLayout& layout, const std::string& copyPath)
{
    layout.context().ui.setStatus("readGaeb90: " + copyPath);
    return ReaderEnd::Finish;
}

}  // namespace converter
