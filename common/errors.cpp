#include "common/errors.hpp"

namespace common {

std::string describeError(const std::exception& e)
{
    if (auto* own = dynamic_cast<const Error*>(&e)) return std::string(own->className()) + " : " + own->what();
    return std::string("Exception : ") + e.what();
}

std::string guardedMessage(const std::string& title, const std::exception& e) { return title + describeError(e); }

}  // namespace common
