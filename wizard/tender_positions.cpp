#include "wizard/tender_positions.hpp"

#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include "common/errors.hpp"
#include "common/positions_sheet.hpp"
#include "common/text.hpp"
#include "common/ui.hpp"

#include <algorithm>

namespace wizard {

namespace {

namespace sheet_layout = common::positions_sheet;

// Only what decides the positions' cells is on. Faulty GAEB 90 lines are logged, since
// without that the reader stops at the first one, where the converter by default reads on.
// The short texts are enough, and the calculation columns and rounding touch only the
// price columns.
constexpr converter::ConversionOptions kReadingOptions = {.exportNotes = false,
                                                          .logFaultyLines = true,
                                                          .onlyShortText = true,
                                                          .roundPrices = false,
                                                          .useCalcColumns = false,
                                                          .createSubtotals = false};

/// Keeps what the check and the reader would have shown, and shows nothing.
class CollectingUi : public common::Ui {
public:
    std::vector<std::string> reports;

    common::Answer message(const std::string& text, common::Icon, common::Buttons buttons) override
    {
        // The one question a reader asks is whether to take over a GAEB 90 bill's
        // contractual rules, which no position needs.
        if (buttons == common::Buttons::YesNo) return common::Answer::No;
        reports.push_back(text);
        return common::Answer::Ok;
    }
};

/// A failure's message: what went wrong with the file, then what the converter said.
common::EFileError failure(const std::string& what, const std::vector<std::string>& reports)
{
    std::string text = what;
    for (std::size_t i = 0; i < reports.size(); ++i) text += (i == 0 ? "\n\n" : "\n") + reports[i];
    return common::EFileError(text);
}

/// Why the source check let no reader start.
common::EFileError refusal(const std::string& path, const converter::SourceCheckResult& checked,
                           const std::vector<std::string>& reports)
{
    // The check's own word on an unreadable file names nothing but the path again.
    if (checked.outcome == converter::CheckOutcome::Unreadable)
        return failure("Die Ausschreibungsdatei " + path + " kann nicht gelesen werden.", {});
    if (checked.outcome == converter::CheckOutcome::PhaseRefused)
        return failure("Die Ausschreibungsdatei " + path + " kann nicht gelesen werden.", reports);
    return failure("Die Datei " + path + " ist keine GAEB-Datei (GAEB 90, GAEB 2000 oder GAEB DA XML).", {});
}

converter::ReaderEnd readOfKind(converter::WorkbookLayout& layout, converter::ReaderSource& source)
{
    switch (source.kind) {
    case converter::SourceKind::Gaeb90: return converter::readGaeb90(layout, source);
    case converter::SourceKind::Gaeb2000: return converter::readGaeb2000(layout, source);
    case converter::SourceKind::GaebXml: return converter::readGaebXml(layout, source);
    case converter::SourceKind::Unknown: break;
    }
    return converter::ReaderEnd::StopAndDiscard;
}

std::optional<double> quantityAt(const host::Worksheet& sheet, int row)
{
    const host::Cell* cell = sheet.cellAt(row, sheet_layout::kQuantityColumn);
    if (!cell) return std::nullopt;
    if (cell->kind == host::CellKind::Number) return cell->number;
    if (cell->kind == host::CellKind::Formula) {
        host::FormulaValue value = sheet.formulaValue(row, sheet_layout::kQuantityColumn);
        if (value.kind == host::FormulaValue::Kind::Number) return value.number;
    }
    return std::nullopt;
}

std::vector<TenderPosition> positionsOf(const host::Worksheet& sheet)
{
    std::vector<TenderPosition> positions;
    for (int row = sheet_layout::kFirstPositionRow; row <= sheet.lastRow(); ++row) {
        const host::Cell* oz = sheet.cellAt(row, sheet_layout::kOzColumn);
        if (!oz || oz->kind != host::CellKind::Text || !readsAsOrdinalNumber(oz->text)) continue;
        positions.push_back({oz->text, quantityAt(sheet, row),
                             std::string(common::trimSpaces(sheet.displayText(row, sheet_layout::kUnitColumn)))});
    }
    return positions;
}

/// The GAEB 90 records the reader logged as faulty and passed over, in one note; nothing
/// when there were none. The converter's finishing would say so at its end.
std::optional<std::string> faultyLinesNote(const converter::WorkbookLayout& layout)
{
    if (!layout.faultySheet() || layout.faultyRow() <= 1) return std::nullopt;
    std::string note = "Es wurden fehlerhafte Sätze in der Ausschreibungsdatei gefunden und übergangen:";
    for (int row = 1; row < layout.faultyRow(); ++row) note += "\n" + layout.faultySheet()->displayText(row, 1);
    return note;
}

}  // namespace

bool readsAsOrdinalNumber(std::string_view text)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto allowed = [&](char c) {
        return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == ' ' || c == '_';
    };
    return std::any_of(text.begin(), text.end(), isDigit) && std::all_of(text.begin(), text.end(), allowed);
}

TenderReading readTenderPositions(const std::string& path, const common::LocaleSettings& locale,
                                  const common::CodePages& codePages)
{
    CollectingUi ui;
    converter::SourceCheck check(ui);
    converter::SourceCheckResult checked = check.run(path);
    if (!checked.readable()) throw refusal(path, checked, ui.reports);

    converter::ReaderSource source = checked.takeReaderSource(path);
    converter::RunSetup setup(locale, ui, checked.kind, kReadingOptions, codePages);
    converter::ReaderEnd end = converter::ReaderEnd::StopAndDiscard;
    try {
        end = readOfKind(setup.layout(), source);
    } catch (const std::exception& e) {
        // A failure no step of the reader caught stops the reading as any other stop does.
        ui.reports.push_back(common::describeError(e));
    }
    // The source's bytes are done with once the reader has returned, whatever it found.
    source.bytes.reset();

    if (end != converter::ReaderEnd::Finish)
        throw failure("Das Lesen der Ausschreibungsdatei " + path + " wurde abgebrochen.", ui.reports);

    const host::Worksheet* sheet = setup.layout().positionsSheet();
    TenderReading reading;
    if (sheet) reading.positions = positionsOf(*sheet);
    if (reading.positions.empty())
        throw failure("Die Ausschreibungsdatei " + path + " enthält keine Position.", ui.reports);
    reading.notes = std::move(ui.reports);
    // What the reader could not read of a position comes as one note each, kept for the end.
    const std::vector<std::string>& positionNotes = setup.layout().positionNotes();
    reading.notes.insert(reading.notes.end(), positionNotes.begin(), positionNotes.end());
    if (std::optional<std::string> note = faultyLinesNote(setup.layout())) reading.notes.push_back(std::move(*note));
    return reading;
}

}  // namespace wizard
