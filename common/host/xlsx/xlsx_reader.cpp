// Reads an Office Open XML workbook (.xlsx, .xlsm) as Excel, LibreOffice or this host saved
// it. The package is a ZIP archive of XML parts; the parts we need are found through the
// relationship parts, not by fixed names, because every program names them its own way.
//
// Values come as their writers stored them: a formula keeps both its text and the result the
// saving program computed, so the workbook shows the figures the user saw there even where
// this host does not compute the formula itself.
//
// The parts of the work live beside this file: the package (xlsx_package), the cell formats
// (xlsx_styles), the sheets (xlsx_sheet_loader) with their shared formulas
// (xlsx_shared_formulas), and the print settings kept as defined names (xlsx_defined_names).
// Here the workbook part ties them together.
//
// The sheets and the shared strings grow with the bill; they are read as streams
// (xlsx_xml_stream), so that a read holds the model it builds and not the XML it came
// from. The small parts are read whole.
#include "common/host/xlsx/xlsx_reader.hpp"

#include "common/codepage.hpp"
#include "common/host/model/custom_properties.hpp"
#include "common/host/package/package_reading.hpp"
#include "common/host/xlsx/xlsx_defined_names.hpp"
#include "common/host/xlsx/xlsx_nodes.hpp"
#include "common/host/xlsx/xlsx_package.hpp"
#include "common/host/xlsx/xlsx_sheet_loader.hpp"
#include "common/host/xlsx/xlsx_styles.hpp"

#include <string>
#include <vector>

namespace host {

namespace {

using namespace xlsx;

// The spreadsheet allows as many sheets as memory holds; a hostile file must not.
constexpr int kMaxSheets = 4096;

struct SheetEntry {
    std::string name;
    std::string part;  // empty for a sheet without cells (a chart sheet)
};

std::string contentTypeOf(pugi::xml_node types, const std::string& part)
{
    for (pugi::xml_node o = types.first_child(); o; o = o.next_sibling())
        if (localName(o.name()) == "Override" && sameName(attrText(o, "PartName"), "/" + part))
            return std::string(attrText(o, "ContentType"));
    return {};
}

std::unique_ptr<Workbook> readPackage(Application& app, const std::string& path, const PackageReadLimits& limits)
{
    MemoryBudget budget(limits.maxTotalSize);
    Package package(path, limits, budget);
    if (!package.contains("[Content_Types].xml"))
        fail("der Teil [Content_Types].xml fehlt, die Datei ist keine Arbeitsmappe im Format .xlsx");
    auto types = package.xml("[Content_Types].xml");

    std::string workbookPart;
    for (const auto& [id, rel] : package.relationships(""))
        if (rel.type == "officeDocument") workbookPart = rel.target;
    if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
    std::string contentType = contentTypeOf(types->root(), workbookPart);
    if (contentType.find("binary") != std::string::npos)
        fail("die Arbeitsmappe ist im Binärformat (.xlsb) gespeichert");
    if (!contentType.empty() && contentType.find("spreadsheetml") == std::string::npos &&
        contentType.find("ms-excel") == std::string::npos)
        fail("die Datei ist keine Arbeitsmappe im Format .xlsx");
    if (!package.contains(workbookPart)) fail("der Teil " + workbookPart + " fehlt");
    auto workbookXml = package.xml(workbookPart);
    pugi::xml_node workbook = workbookXml->root();
    if (localName(workbook.name()) != "workbook") fail("der Teil " + workbookPart + " ist keine Arbeitsmappe");
    auto rels = package.relationships(workbookPart);

    std::vector<SheetEntry> sheets;
    forEachChild(child(workbook, "sheets"), "sheet", [&](pugi::xml_node s) {
        if (sheets.size() >= static_cast<std::size_t>(kMaxSheets))
            fail("die Arbeitsmappe hat mehr als " + std::to_string(kMaxSheets) + " Tabellenblätter");
        SheetEntry entry{common::validUtf8(attrText(s, "name")), {}};
        auto rel = rels.find(std::string(attrText(s, "id")));
        if (rel == rels.end()) fail("zum Tabellenblatt " + quoted(entry.name) + " fehlt der Teil mit seinen Zellen");
        if (rel->second.type == "worksheet") {
            entry.part = rel->second.target;
            if (!package.contains(entry.part)) fail("der Teil " + entry.part + " fehlt");
        }
        sheets.push_back(std::move(entry));
    });
    if (sheets.empty()) fail("die Arbeitsmappe enthält kein Tabellenblatt");

    std::string sharedStringsPart, stylesPart, themePart;
    for (const auto& [id, rel] : rels) {
        if (rel.type == "sharedStrings") sharedStringsPart = rel.target;
        if (rel.type == "styles") stylesPart = rel.target;
        if (rel.type == "theme") themePart = rel.target;
    }
    // A large bill saved by a spreadsheet program keeps every text of its cells here, so
    // the strings are read as a stream as the sheets are.
    std::vector<std::string> sharedStrings;
    if (!sharedStringsPart.empty() && package.contains(sharedStringsPart)) {
        auto sst = package.stream(sharedStringsPart);
        for (int depth = sst->depth(); sst->nextChild(depth);) {
            if (sst->name() != "si") continue;
            sharedStrings.push_back(stringItemText(*sst, budget));
            budget.use(sizeof(std::string) + sharedStrings.back().size());
        }
        sst->finish();
    }
    std::vector<CellStyle> xfStyles;
    std::vector<std::uint32_t> themeColors;
    if (!themePart.empty() && package.contains(themePart))
        themeColors = readThemeColors(package.xml(themePart)->root());
    if (!stylesPart.empty() && package.contains(stylesPart))
        xfStyles = readStyles(package.xml(stylesPart)->root(), themeColors);

    bool recalculatedOnLoad = attrFlag(child(workbook, "calcPr"), "fullCalcOnLoad", false);
    long long activeTab = attrInteger(child(child(workbook, "bookViews"), "workbookView"), "activeTab").value_or(0);

    auto book = std::make_unique<Workbook>(app, static_cast<int>(sheets.size()));
    std::vector<std::string> names;
    for (const SheetEntry& sheet : sheets) names.push_back(sheet.name);
    nameSheets(*book, names);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].part.empty()) continue;  // a chart sheet keeps its tab, without cells
        auto xml = package.stream(sheets[i].part);
        if (xml->name() != "worksheet") fail("der Teil " + sheets[i].part + " ist kein Tabellenblatt");
        loadSheet(book->sheet(static_cast<int>(i) + 1), *xml, sharedStrings, xfStyles, recalculatedOnLoad, budget);
    }
    if (activeTab >= 0 && activeTab < book->sheetCount())
        book->activateSheet(book->sheet(static_cast<int>(activeTab) + 1));
    readPrintNames(child(workbook, "definedNames"), *book);
    readCustomProperties(package, *book);
    return book;
}

}  // namespace

std::unique_ptr<Workbook> readXlsx(Application& app, const std::string& path, const PackageReadLimits& limits)
{
    return readingWorkbookFile(path, [&] { return readPackage(app, path, limits); });
}

}  // namespace host
