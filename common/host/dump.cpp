#include "common/host/dump.hpp"

namespace host {
std::string dumpWorkbook(const Workbook&) { return {}; }
}  // namespace host
