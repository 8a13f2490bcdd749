/*
 * Resolves relationship targets to archive part names and parses parts as XML, charging each parse
 * to the package's memory budget. relationships() finds the .rels part beside a part and parses it
 * through xml(). It resolves each target against the owning part's folder, so the names can go
 * straight back to contains(), xml() or stream().
 */
#include "common/host/xlsx/xlsx_package.hpp"

#include "common/host/xlsx/xlsx_nodes.hpp"

#include <vector>

namespace host::xlsx {

namespace {

/// "xl/" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; "/xl/x.xml" is absolute.
std::string resolvePartName(std::string_view baseFolder, std::string_view target)
{
    // A leading slash means the archive root; any other target is relative to the owning part's
    // folder.
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                  : std::string(baseFolder) + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= reads the segment after the last slash too; "xl/" + "../docProps/app.xml" gives
    // "docProps/app.xml", and ".." at the root is ignored.
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : "/") + p;
    return name;
}

std::string folderOf(const std::string& partName)
{
    auto slash = partName.rfind('/');
    // The folder keeps its slash; the package's own name "" has folder "", so its relationships
    // are in "_rels/.rels".
    return slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
}

}  // namespace

std::unique_ptr<Package::Xml> Package::xml(const std::string& part)
{
    // A parsed node takes some 64 bytes, an attribute 40, however short their text.
    // Whitespace alone is a cell's text too (" " in <t xml:space="preserve"> </t>).
    return parsePart(zip_, part, budget_, {64, 64, 40}, pugi::parse_default | pugi::parse_ws_pcdata_single);
}

std::map<std::string, Relationship> Package::relationships(const std::string& part)
{
    std::string folder = folderOf(part);
    std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    std::map<std::string, Relationship> rels;
    if (!contains(relsName)) return rels;
    auto x = xml(relsName);
    forEachChild(x->root(), "Relationship", [&](pugi::xml_node r) {
        // External targets name no part of the archive, so they are skipped.
        if (attrText(r, "TargetMode") == "External") return;
        std::string_view type = attrText(r, "Type");
        if (auto slash = type.rfind('/'); slash != std::string_view::npos) type.remove_prefix(slash + 1);
        // With a repeated Id, the last entry wins.
        rels[std::string(attrText(r, "Id"))] =
            Relationship{std::string(type), resolvePartName(folder, attrText(r, "Target"))};
    });
    return rels;
}

}  // namespace host::xlsx
