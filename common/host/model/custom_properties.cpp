#include "common/host/model/custom_properties.hpp"

#include "common/codepage.hpp"
#include "common/host/package/package_reading.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace host {

namespace {

// Both formats bind their own prefixes; the names below the prefix are fixed.
std::string_view localNameOf(std::string_view name)
{
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view attributeByLocalName(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (localNameOf(a.name()) == name) return a.value();
    return {};
}

// Runs `read`; a missing or broken part only means the file says nothing about itself.
template <class F> void readDescriptivePart(F&& read)
{
    try {
        read();
    } catch (const ReadFailure&) {
    } catch (const ZipError&) {
    }
}

}  // namespace

namespace xlsx {

void readCustomProperties(Package& package, Workbook& book)
{
    readDescriptivePart([&] {
        std::string part = "docProps/custom.xml";
        for (const auto& [id, rel] : package.relationships(""))
            if (rel.type == "custom-properties") part = rel.target;
        if (!package.contains(part)) return;
        auto xml = package.xml(part);
        for (pugi::xml_node property = xml->root().first_child(); property; property = property.next_sibling()) {
            if (localNameOf(property.name()) != "property") continue;
            // The value is the one typed child (vt:lpwstr, vt:i4, vt:bool ...), kept as its text.
            std::string name = common::validUtf8(attributeByLocalName(property, "name"));
            if (!name.empty()) book.setCustomProperty(name, common::validUtf8(property.first_child().text().get()));
        }
    });
}

}  // namespace xlsx

namespace ods {

void readUserDefinedProperties(Package& package, Workbook& book)
{
    readDescriptivePart([&] {
        if (!package.contains("meta.xml")) return;
        auto xml = package.xml("meta.xml");
        pugi::xml_node meta;
        for (pugi::xml_node n = xml->root().first_child(); n; n = n.next_sibling())
            if (localNameOf(n.name()) == "meta") meta = n;
        for (pugi::xml_node property = meta.first_child(); property; property = property.next_sibling()) {
            if (localNameOf(property.name()) != "user-defined") continue;
            std::string name = common::validUtf8(attributeByLocalName(property, "name"));
            if (!name.empty()) book.setCustomProperty(name, common::validUtf8(property.text().get()));
        }
    });
}

}  // namespace ods

}  // namespace host
