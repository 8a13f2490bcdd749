#include "common/host/ods_package.hpp"

namespace host::ods {

std::unique_ptr<Xml> Package::xml(const std::string& part)
{
    auto x = std::make_unique<Xml>(budget_);
    x->bytes = zip_.read(part);
    // A parsed node takes some 64 bytes, an attribute 40, however short their text. An
    // element may carry one text node (the blanks between elements, which paragraphs
    // need kept, are such nodes too); a closing tag makes none.
    std::size_t elements = 0, attributes = 0;
    for (std::size_t i = 0; i < x->bytes.size(); ++i) {
        elements += x->bytes[i] == '<' && (i + 1 == x->bytes.size() || x->bytes[i + 1] != '/');
        attributes += x->bytes[i] == '=';
    }
    x->charged = elements * 128 + attributes * 40;
    budget_.use(x->charged);
    pugi::xml_parse_result result = x->doc.load_buffer_inplace(
        x->bytes.data(), x->bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!result)
        fail("der Teil " + part + " ist kein gültiges XML (Fehler bei Byte " + std::to_string(result.offset) + ")");
    if (!x->root()) fail("der Teil " + part + " ist leer");
    return x;
}

}  // namespace host::ods
