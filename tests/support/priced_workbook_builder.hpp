// A priced workbook as the converter lays it out and a bidder fills it: the sheet
// "Positionsteil" with its headings in row 7 and the positions from row 8, each priced
// position with its total formula. The wizard's window tests and the pictures of its
// windows start from it.
//
//     host::Application app(common::LocaleSettings::german());
//     host::Workbook& book = app.addWorkbook();
//     testsupport::fillPricedSheet(book, {{"01.0010", "Mauerwerk", 86.5, "m2", 54.2}});
//     host::saveWorkbookAs(book, "angebot.xlsx");
#pragma once

#include "common/host/model/workbook.hpp"
#include "common/positions_sheet.hpp"

#include <string>
#include <vector>

namespace testsupport {

/// A row of the sheet: ordinal number, text, quantity, unit, unit price. A row without
/// quantity holds only its texts (an area, a further text line).
struct PricedRow {
    std::string oz;
    std::string text;
    double quantity = 0;
    std::string unit;
    double price = 0;
};

/// Names the workbook's first sheet "Positionsteil" and fills it: A:B as text, so that
/// "01.02.0010" stays an ordinal number, the converter's number formats of C and E:F,
/// the headings, and the rows from row 8 with the total =ROUND(Cn*En,2). Returns the sheet.
inline host::Worksheet& fillPricedSheet(host::Workbook& book, const std::vector<PricedRow>& rows)
{
    namespace layout = common::positions_sheet;
    host::Worksheet& sheet = book.sheet(1);
    sheet.setName(layout::kSheetName);
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("C:C").setNumberFormat("#.##0,000");
    sheet.range("E:F").setNumberFormat("#.##0,00");
    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"};
    for (int column = layout::kOzColumn; column <= layout::kTotalColumn; ++column)
        sheet.cells(layout::kHeadingRow, column).setValue(headings[column - 1]);
    int row = layout::kFirstPositionRow;
    for (const PricedRow& position : rows) {
        if (!position.oz.empty()) sheet.cells(row, layout::kOzColumn).setValue(position.oz);
        sheet.cells(row, layout::kTextColumn).setValue(position.text);
        if (position.quantity != 0) {
            sheet.cells(row, layout::kQuantityColumn).setValue(position.quantity);
            sheet.cells(row, layout::kUnitColumn).setValue(position.unit);
            sheet.cells(row, layout::kUnitPriceColumn).setValue(position.price);
            const std::string n = std::to_string(row);
            sheet.cells(row, layout::kTotalColumn).setFormula("=ROUND(C" + n + "*E" + n + ",2)");
        }
        ++row;
    }
    return sheet;
}

}  // namespace testsupport
