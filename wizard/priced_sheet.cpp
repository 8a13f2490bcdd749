#include "wizard/priced_sheet.hpp"

#include "wizard/tender_positions.hpp"

#include "common/text.hpp"

#include <algorithm>

namespace wizard {

namespace sheet_layout = common::positions_sheet;

namespace {

std::string cellText(const host::Worksheet& sheet, int row, int column)
{
    const host::Cell* cell = sheet.cellAt(row, column);
    if (!cell || cell->kind == host::CellKind::Empty) return {};
    if (cell->kind == host::CellKind::Text) return cell->text;
    return sheet.displayText(row, column);
}

bool holdsSomething(const CellNumber& cell) { return !cell.isEmpty(); }

// The texts that stand below the last position of a sorted sheet; empty for any other
// sheet. A sorted sheet stands its positions directly one under the other and every text
// row below the last of them: attached there, all texts would go to the last position.
std::vector<StrayRow> textsSortedAway(const host::Worksheet& sheet, const std::vector<BidPosition>& positions)
{
    std::vector<StrayRow> texts;
    if (positions.size() < 2) return texts;
    for (std::size_t i = 0; i + 1 < positions.size(); ++i)
        if (positions[i + 1].sheetRow != positions[i].sheetRow + 1) return texts;
    // Area titles are reported too: in a sorted sheet none of them stands where it belongs.
    for (int row = positions.back().sheetRow + 1; row <= sheet.lastRow(); ++row) {
        const std::string text = cellText(sheet, row, sheet_layout::kTextColumn);
        std::string_view line = common::trimSpaceAndControls(text);
        if (!line.empty() && !sheet_layout::isKindLabel(line))
            texts.push_back({StrayRow::Kind::TextUnderNoPosition, row, std::string(line)});
    }
    return texts;
}

}  // namespace

bool looksLikeOz(std::string_view text) { return readsAsOrdinalNumber(text); }

CellNumber readCellNumber(const host::Worksheet& sheet, int row, int column)
{
    CellNumber result;
    const host::Cell* cell = sheet.cellAt(row, column);
    if (!cell) return result;
    auto asText = [&](const std::string& text) {
        std::string_view trimmed = common::trimSpaceAndControls(text);
        if (trimmed.empty()) return;
        result.state = CellNumber::State::Text;
        result.text = std::string(trimmed);
    };
    switch (cell->kind) {
    case host::CellKind::Empty: break;
    case host::CellKind::Number:
        result.state = CellNumber::State::Number;
        result.value = cell->number;
        break;
    case host::CellKind::Text: asText(cell->text); break;
    case host::CellKind::Formula: {
        host::FormulaValue value = sheet.formulaValue(row, column);
        if (value.kind == host::FormulaValue::Kind::Number) {
            result.state = CellNumber::State::Number;
            result.value = value.number;
        } else if (value.kind == host::FormulaValue::Kind::Error) {
            result.state = CellNumber::State::Error;
            result.text = value.error;
        } else {
            asText(sheet.displayText(row, column));
            // A formula the host cannot compute, saved without its result, is no empty
            // cell: its price is unknown.
            if (result.isEmpty()) {
                result.state = CellNumber::State::Error;
                result.text = cell->text.starts_with('=') ? cell->text : "=" + cell->text;
            }
        }
        break;
    }
    }
    return result;
}

PricedSheet readPricedSheet(const host::Worksheet& sheet, int firstRow, const std::function<void(int row)>& progress)
{
    PricedSheet result;
    result.firstRow = firstRow;
    // The position whose texts the next text rows are; none above the first position, after
    // an area title, and after a row of another kind (the header block, the headings).
    BidPosition* current = nullptr;
    const int lastRow = sheet.lastRow();
    // Room for every row with an ordinal number from the first row on, taken once: a large
    // bill's positions are not moved again and again as the list grows.
    std::size_t numbered = 0;
    for (int row = std::max(firstRow, 1); row <= lastRow; ++row) {
        const host::Cell* cell = sheet.cellAt(row, sheet_layout::kOzColumn);
        numbered += cell && cell->kind != host::CellKind::Empty;
    }
    result.positions.reserve(numbered);
    for (int row = 1; row <= lastRow; ++row) {
        if (progress) progress(row);
        const std::string oz(common::trimSpacesRight(cellText(sheet, row, sheet_layout::kOzColumn)));
        const std::string text = cellText(sheet, row, sheet_layout::kTextColumn);
        CellNumber quantity = readCellNumber(sheet, row, sheet_layout::kQuantityColumn);
        std::string unit(common::trimSpaceAndControls(cellText(sheet, row, sheet_layout::kUnitColumn)));
        CellNumber unitPrice = readCellNumber(sheet, row, sheet_layout::kUnitPriceColumn);
        CellNumber total = readCellNumber(sheet, row, sheet_layout::kTotalColumn);

        if (common::trimSpaceAndControls(oz).empty()) {
            if (holdsSomething(quantity) && !unit.empty() && holdsSomething(unitPrice) && row >= firstRow) {
                result.strayRows.push_back({StrayRow::Kind::PricedWithoutOz, row, text});
                current = nullptr;
                continue;
            }
            if (sheet_layout::isAreaTitle(text)) {
                current = nullptr;
                continue;
            }
            std::string_view line = common::trimSpaceAndControls(text);
            if (line.empty() || sheet_layout::isKindLabel(line)) continue;
            if (current) {
                current->textRows.emplace_back(line);
                current->textSheetRows.push_back(row);
            }
            continue;
        }

        const bool isPosition = looksLikeOz(oz) && (holdsSomething(quantity) || !unit.empty() ||
                                                   holdsSomething(unitPrice) || holdsSomething(total) ||
                                                   sheet_layout::isKindLabel(text));
        if (!isPosition) {
            if (row < firstRow) result.headerRows.push_back({std::string(common::trimSpaceAndControls(oz)), text});
            current = nullptr;
            continue;
        }
        BidPosition position;
        position.sheetRow = row;
        position.oz = oz;
        if (sheet_layout::isKindLabel(text)) {
            position.kind = sheet_layout::kindOfLabel(text);
            position.kindLabel = std::string(common::trimSpaceAndControls(text));
        } else {
            position.shortText = std::string(common::trimSpaceAndControls(text));
        }
        position.quantity = std::move(quantity);
        position.unit = std::move(unit);
        position.unitPrice = std::move(unitPrice);
        position.total = std::move(total);
        std::vector<BidPosition>& list = row < firstRow ? result.aboveFirstRow : result.positions;
        list.push_back(std::move(position));
        current = &list.back();
    }

    std::vector<StrayRow> sortedAway = textsSortedAway(sheet, result.positions);
    if (!sortedAway.empty()) {
        result.positions.back().textRows.clear();
        result.positions.back().textSheetRows.clear();
        result.strayRows.insert(result.strayRows.end(), sortedAway.begin(), sortedAway.end());
    }
    return result;
}

}  // namespace wizard
