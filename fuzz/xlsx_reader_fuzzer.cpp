// Arbitrary bytes as a workbook to open. Bytes that start like a ZIP archive are the file
// itself; any others are the XML of its one sheet, packed with fixed shared strings and
// styles. Every outcome must be a workbook or an EFileError.
#include "common/errors.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "workbook_input.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<fuzzsupport::Part> kFixedParts = {
    {"[Content_Types].xml",
     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)"},
    {"_rels/.rels",
     R"(<Relationships><Relationship Id="rId1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
    {"xl/workbook.xml",
     R"(<workbook xmlns:r="r"><sheets><sheet name="Positionsteil" r:id="rId1"/></sheets><definedNames><definedName name="_xlnm.Print_Titles" localSheetId="0">Positionsteil!$7:$7</definedName></definedNames></workbook>)"},
    {"xl/_rels/workbook.xml.rels",
     R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="x/styles" Target="styles.xml"/></Relationships>)"},
    {"xl/sharedStrings.xml",
     R"(<sst><si><t>01.0010</t></si><si><r><t>Beton </t></r><r><t>C25/30_x000D_</t></r></si></sst>)"},
    {"xl/styles.xml",
     R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="#,###,##0.00"/></numFmts><fonts><font/><font><b/><color rgb="FFFF0000"/></font></fonts><fills><fill/><fill/><fill><patternFill patternType="solid"><fgColor indexed="41"/></patternFill></fill></fills><borders><border/><border><left style="thin"/><bottom style="hair"/></border></borders><cellXfs><xf/><xf numFmtId="164" fontId="1" fillId="2" borderId="1"><alignment horizontal="right"/></xf><xf numFmtId="49"/></cellXfs></styleSheet>)"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::privateFolder("xlsx") + "/book.xlsx";
    if (!fuzzsupport::writeWorkbookInput(path, data, size, kFixedParts, "xl/worksheets/sheet1.xml")) return 0;
    host::Application app;
    try {
        fuzzsupport::showEveryCell(*host::readXlsx(app, path, fuzzsupport::workbookLimits()));
    } catch (const common::EFileError&) {
    }
    return 0;
}
