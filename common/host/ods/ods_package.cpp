#include "common/host/ods/ods_package.hpp"

namespace host::ods {

std::unique_ptr<Xml> Package::xml(const std::string& part)
{
    // A parsed element takes some 128 bytes with its one text node (the blanks between
    // elements, which paragraphs need kept, are such nodes too); a closing tag makes none.
    return parsePart(zip_, part, budget_, {128, 0, 40}, pugi::parse_default | pugi::parse_ws_pcdata);
}

}  // namespace host::ods
