#include "web/recorded_source.hpp"

#include "common/source_properties.hpp"

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <optional>
#include <sstream>

namespace web {

namespace {

constexpr const char* kCustomPropertiesPart = "docProps/custom.xml";

std::string readPart(zip_t* archive, zip_int64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return {};
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) return {};
    std::string content(stat.size, '\0');
    const zip_int64_t read = zip_fread(file, content.data(), content.size());
    zip_fclose(file);
    return read == static_cast<zip_int64_t>(content.size()) ? content : std::string();
}

// The part with the two properties set; nothing when it does not read as XML.
std::optional<std::string> withClientsSource(const std::string& part, const std::string& clientFileName)
{
    pugi::xml_document document;
    if (part.empty() || !document.load_buffer(part.data(), part.size(), pugi::parse_default | pugi::parse_declaration))
        return std::nullopt;
    for (pugi::xml_node property : document.child("Properties").children("property")) {
        const char* name = property.attribute("name").value();
        pugi::xml_node value = property.child("vt:lpwstr");
        if (std::strcmp(name, common::kSourceFileProperty) == 0) {
            value.text().set(clientFileName.c_str());
        } else if (std::strcmp(name, common::kSourcePathProperty) == 0) {
            // An empty path: the wizard then looks only beside the workbook.
            value.remove_children();
        }
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

}  // namespace

bool recordClientsSource(const std::filesystem::path& workbook, const std::string& clientFileName)
{
    int error = 0;
    zip_t* archive = zip_open(workbook.c_str(), 0, &error);
    if (!archive) return false;
    const zip_int64_t index = zip_name_locate(archive, kCustomPropertiesPart, 0);
    if (index < 0) {
        // A workbook without custom properties names no source, ours neither.
        zip_discard(archive);
        return true;
    }
    const std::optional<std::string> part = withClientsSource(readPart(archive, index), clientFileName);
    zip_source_t* source = part ? zip_source_buffer(archive, part->data(), part->size(), 0) : nullptr;
    if (!source || zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
        if (source) zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    // Writes the archive anew beside the old one and renames it over it; the unchanged
    // parts are copied compressed.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace web
