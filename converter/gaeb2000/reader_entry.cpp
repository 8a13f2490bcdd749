// Stand-in until the reader lands: it only says that it was called.
#include "converter/readers.hpp"

namespace converter {

ReaderEnd readGaeb2000(WorkbookLayout& layout, const std::string& sourcePath)
{
    layout.context().ui.setStatus("readGaeb2000: " + sourcePath);
    return ReaderEnd::Finish;
}

}  // namespace converter
