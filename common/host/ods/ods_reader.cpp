// Reads an OpenDocument spreadsheet (.ods) as LibreOffice saved it.
//
// A sheet in content.xml is a run of rows and a row a run of cells, each of which may stand
// for many ("table:number-rows-repeated"). LibreOffice closes every sheet with a row that
// stands for all the rows left to the sheet's end, so counts in the millions are normal and
// only cells that hold something become cells of the model.
//
// A cell's look comes from its automatic style, whose data style (a number:number-style and
// its kin) says how many decimals and whether digits are grouped; that becomes the host's
// locale-free format code, so the host shows each figure as LibreOffice did in the user's
// locale. Formulas keep the result LibreOffice stored, as with the .xlsx reader.
//
// The parts of the work live beside this file, as with the .xlsx reader: the package
// (ods_package), the number formats (ods_styles), the tables (ods_sheet_loader) and the
// formulas (ods_formulas). Here content.xml's list of tables ties them together.
#include "common/host/ods/ods_reader.hpp"

#include "common/codepage.hpp"
#include "common/host/model/custom_properties.hpp"
#include "common/host/ods/ods_nodes.hpp"
#include "common/host/ods/ods_package.hpp"
#include "common/host/ods/ods_sheet_loader.hpp"
#include "common/host/ods/ods_styles.hpp"
#include "common/host/package/package_reading.hpp"
#include "common/host/package/zip_archive.hpp"

#include <string>
#include <vector>

namespace host {

using namespace ods;

namespace {

constexpr int kMaxSheets = 4096;

const char* const kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";
const char* const kTemplateType = "application/vnd.oasis.opendocument.spreadsheet-template";

}  // namespace

bool isOdsPackage(const std::string& path)
{
    try {
        // The mimetype part is a few dozen bytes; anything longer is no ODF package.
        ZipArchive zip(path, ZipLimits{256, 256});
        if (!zip.contains("mimetype")) return false;
        std::string type(trimmed(zip.read("mimetype")));
        return type == kSpreadsheetType || type == kTemplateType;
    } catch (const ZipError&) {
        return false;
    }
}

namespace {

/// The sheet that was active when the file was saved, from the view settings; empty when
/// the file does not say.
std::string activeSheetName(Package& package)
{
    if (!package.contains("settings.xml")) return {};
    std::unique_ptr<Xml> settings;
    try {
        settings = package.xml("settings.xml");
    } catch (const ReadFailure&) {
        return {};  // the view settings are no part of the data
    } catch (const ZipError&) {
        return {};
    }
    Names ns(settings->root());
    pugi::xml_node item = settings->root().find_node([&](pugi::xml_node n) {
        return named(n, ns.config, "config-item") && attrText(n, ns.config, "name") == "ActiveTable";
    });
    return common::validUtf8(item.text().get());
}

std::unique_ptr<Workbook> readPackage(Application& app, const std::string& path, const PackageReadLimits& limits)
{
    MemoryBudget budget(limits.maxTotalSize);
    Package package(path, limits, budget);
    if (package.contains("mimetype")) {
        std::string type(trimmed(package.read("mimetype")));
        if (type != kSpreadsheetType && type != kTemplateType)
            fail("die Datei ist kein OpenDocument-Tabellendokument, sondern " + quoted(common::validUtf8(type)));
    }
    // A document saved with a password keeps its parts encrypted inside a plain archive.
    if (package.contains("META-INF/manifest.xml") &&
        package.read("META-INF/manifest.xml").find("encryption-data") != std::string::npos)
        fail("die Datei ist mit einem Kennwort verschlüsselt");
    if (!package.contains("content.xml")) fail("der Teil content.xml fehlt");

    auto content = package.xml("content.xml");
    Names ns(content->root());
    if (!named(content->root(), ns.office, "document-content"))
        fail("der Teil content.xml ist kein OpenDocument-Inhalt");
    pugi::xml_node spreadsheet = child(child(content->root(), ns.office, "body"), ns.office, "spreadsheet");
    if (!spreadsheet) fail("die Datei enthält keine Tabellen");

    std::vector<pugi::xml_node> tables;
    std::vector<std::string> names;
    for (pugi::xml_node t = child(spreadsheet, ns.table, "table"); t; t = t.next_sibling()) {
        if (!named(t, ns.table, "table")) continue;
        if (tables.size() >= static_cast<std::size_t>(kMaxSheets))
            fail("die Arbeitsmappe hat mehr als " + std::to_string(kMaxSheets) + " Tabellenblätter");
        tables.push_back(t);
        names.push_back(common::validUtf8(attrText(t, ns.table, "name")));
    }
    if (tables.empty()) fail("die Arbeitsmappe enthält kein Tabellenblatt");

    auto book = std::make_unique<Workbook>(app, static_cast<int>(tables.size()));
    nameSheets(*book, names);
    StyleBook styles(package, content->root(), ns, *book);
    for (std::size_t i = 0; i < tables.size(); ++i)
        loadTable(book->sheet(static_cast<int>(i) + 1), tables[i], styles, ns, budget);
    if (Worksheet* active = book->findSheet(activeSheetName(package))) book->activateSheet(*active);
    readUserDefinedProperties(package, *book);
    return book;
}

}  // namespace

std::unique_ptr<Workbook> readOds(Application& app, const std::string& path, const PackageReadLimits& limits)
{
    return readingWorkbookFile(path, [&] { return readPackage(app, path, limits); });
}

}  // namespace host
