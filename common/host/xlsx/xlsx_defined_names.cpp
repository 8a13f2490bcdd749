#include "common/host/xlsx/xlsx_defined_names.hpp"

#include "common/codepage.hpp"
#include "common/host/xlsx/xlsx_nodes.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace host::xlsx {

namespace {

/// "Positionsteil!$7:$7" -> "$7:$7": the areas of a print setting without their sheet.
std::vector<std::string> areasOf(std::string_view value)
{
    std::vector<std::string> areas;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        std::string_view area = value.substr(start, comma - start);
        if (auto bang = area.rfind('!'); bang != std::string_view::npos) area.remove_prefix(bang + 1);
        if (!area.empty()) areas.emplace_back(area);
        start = comma + 1;
    }
    return areas;
}

}  // namespace

void readPrintNames(pugi::xml_node definedNames, Workbook& book)
{
    forEachChild(definedNames, "definedName", [&](pugi::xml_node n) {
        auto sheetIndex = attrInteger(n, "localSheetId");
        if (!sheetIndex || *sheetIndex < 0 || *sheetIndex >= book.sheetCount()) return;
        PageSetup& page = book.sheet(static_cast<int>(*sheetIndex) + 1).pageSetup();
        std::string_view name = attrText(n, "name");
        std::vector<std::string> areas = areasOf(common::validUtf8(n.text().get()));
        if (name == "_xlnm.Print_Titles") {
            for (const auto& area : areas)  // title rows ("$7:$7"), not title columns
                if (area.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos)
                    page.printTitleRows = area;
        } else if (name == "_xlnm.Print_Area" && areas.size() == 1) {
            page.printArea = areas.front();
        }
    });
}

}  // namespace host::xlsx
