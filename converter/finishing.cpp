#include "converter/finishing.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"

#include <string_view>

namespace converter {

namespace {

using Step = FinishingStep;

// One centimetre, as the page margins take it.
constexpr double kMarginInches = 0.393700787401575;
using common::positions_sheet::kHeadingRow;
constexpr int kZoomWithCalcColumns = 80;
constexpr int kZoomWithoutCalcColumns = 85;
// An OZ mask longer than this needs the wider column A (XML).
constexpr std::size_t kLongMaskCharacters = 6;
// A column's width counts characters of the workbook's font (Calibri 11: 7 pixels each,
// plus 5 pixels of padding per column, at 96 pixels per inch).
constexpr double kPixelsPerCharacter = 7;
constexpr double kPaddingPixels = 5;
constexpr double kPointsPerPixel = 0.75;
// Where Calibri is missing, LibreOffice prints with DejaVu Sans, whose digits are about
// a quarter wider; a page that fits only in Calibri would lose its price columns there.
constexpr double kSubstituteFontReserve = 1.25;
constexpr double kA4LongSidePoints = 841.89;
constexpr double kDefaultColumnWidth = 8.43;

// How each reader's workbook is finished: the guarded groups of steps with their titles,
// the column widths and the closing message.
const FinishingVariant kFinishings[] = {
    {
        .kind = SourceKind::Gaeb90,
        .sequence =
            {
                {"Prozedur „gaeblesen“, Abschnitt „checkbox4“\n\n", {Step::Subtotals}},
                {"Prozedur „gaeblesen“, Löschen von leeren Tabellen\n\n", {Step::FaultyLinesMessage}},
                {"Prozedur „gaeblesen“, 1. Seiten-Layout\n\n",
                 {Step::Notes, Step::FaultySheetFit, Step::RulesSheetFit}},
                {"GAEB90-Modul, Layout-Formatierung\n\n", {Step::PageSetup}},
                {"Prozedur „gaeblesen“, 2. Seiten-Layout\n\n", {Step::PositionsView}},
            },
        .removeEmptyNotes = false,
        .announcePageLayout = false,
        .normalCursorBeforePageSetup = false,
        .pageZoom = 75,
        .widthA = 20,
        .widthB = 100,
        .widthC = 12,
        .widthD = 8,
        .closingMessage = "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet.",
        .lineBreak = "\r",
    },
    {
        .kind = SourceKind::Gaeb2000,
        .sequence =
            {
                {"GAEB2000-Modul „gaeb2k_run“, 1. Seiten-Layout\n\n", {Step::Notes, Step::Subtotals}},
                {"GAEB2000-Modul, Layout-Formatierung\n\n", {Step::PageSetup}},
                {"GAEB2000-Modul „gaeb2k_run“, 2. Seiten-Layout\n\n", {Step::PositionsView}},
            },
        .removeEmptyNotes = true,
        .announcePageLayout = true,
        .normalCursorBeforePageSetup = true,
        .pageZoom = 65,
        .widthA = 20,
        .widthB = 150,
        .widthC = 12,
        .widthD = 8,
        .closingMessage = "Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet.",
        .lineBreak = "\n",
    },
    {
        .kind = SourceKind::GaebXml,
        .sequence =
            {
                {"XML-Modul, Formatierung der Teilsummentabelle\n\n", {Step::Subtotals}},
                {"XML-Modul, Formatierung der Hinweistexttabelle\n\n", {Step::Notes}},
                {"GAEB-XML, Layout-Formatierung\n\n", {Step::PageSetup}},
                {"XML-Modul, Seitenlayout-Formatierung\n\n", {Step::PositionsView}},
            },
        .removeEmptyNotes = true,
        .announcePageLayout = true,
        .normalCursorBeforePageSetup = true,
        .pageZoom = 65,
        .widthA = 18,
        .widthALongMask = 23,
        .widthB = 146,
        .widthC = 10,
        .widthD = 8,
        .closingMessage = "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet.",
        .lineBreak = "\r",
    },
};

}  // namespace

const FinishingVariant& FinishingVariant::forKind(SourceKind kind)
{
    for (const FinishingVariant& v : kFinishings)
        if (v.kind == kind) return v;
    return kFinishings[0];  // GAEB 90's, as a run of unknown kind has always been finished
}

Finishing::Finishing(WorkbookLayout& layout) : Finishing(layout, FinishingVariant::forKind(layout.variant().kind)) {}

Finishing::Finishing(WorkbookLayout& layout, const FinishingVariant& variant)
    : layout_(layout), ctx_(layout.context()), variant_(variant)
{
}

void Finishing::run()
{
    for (const GuardedSteps& group : variant_.sequence) {
        try {
            for (FinishingStep step : group.steps) perform(step);
        } catch (const std::exception& e) {
            ctx_.reportFailure(group.title, e);
        }
    }
    ctx_.ui.setBusy(false);
    ctx_.ui.setStatus("Konvertierung abgeschlossen..");
}

std::string Finishing::closingMessage(const std::string& savedPath, int reportCount, bool workbookOpened) const
{
    std::string text = variant_.closingMessage;
    if (reportCount > 0) {
        const std::string_view done = "Konvertierung abgeschlossen.";
        const std::string counted = "Konvertierung mit " + std::to_string(reportCount) +
                                    (reportCount == 1 ? " Hinweis" : " Hinweisen") + " abgeschlossen.";
        if (text.rfind(done, 0) == 0) text.replace(0, done.size(), counted);
    }
    if (savedPath.empty()) return text;
    const std::string lineBreak = variant_.lineBreak;
    text += lineBreak + "Die Arbeitsmappe ist gespeichert: " + savedPath;
    if (!workbookOpened)
        text += lineBreak + lineBreak +
                "Sie wurde nicht geöffnet, weil kein Programm für Arbeitsmappen (.xlsx) eingerichtet ist. "
                "Öffnen Sie sie bitte in Ihrer Tabellenkalkulation.";
    return text;
}

void Finishing::perform(FinishingStep step)
{
    switch (step) {
    case Step::Subtotals: finishSubtotals(); break;
    case Step::Notes: finishNotes(); break;
    case Step::FaultyLinesMessage: reportFaultyLines(); break;
    case Step::FaultySheetFit:
        if (layout_.options().logFaultyLines && layout_.faultyRow() > 1) fitSheet(layout_.faultySheet());
        break;
    case Step::RulesSheetFit: fitSheet(layout_.rulesSheet()); break;
    case Step::PageSetup: setUpPage(); break;
    case Step::PositionsView: showPositions(); break;
    }
}

void Finishing::finishSubtotals()
{
    if (!layout_.options().createSubtotals || !layout_.subtotalsSheet()) return;
    host::Worksheet& s = *layout_.subtotalsSheet();
    const int row = layout_.subtotalRow();
    if (row <= 2) {
        // No area was written: the sheet goes without a prompt.
        layout_.removeSheet(layout_.subtotalsSheet());
        return;
    }
    s.select();
    // One empty row between the last area and the total.
    s.cells(row + 1, 1).setValue("Gesamt");
    s.cells(row + 1, 2).setFormula("=ROUND(SUM($B$2:$B$" + std::to_string(row - 1) + "),2)");
    for (int r = 2; r <= row + 1; ++r) s.cells(r, 1).setFontColor(host::xl::ColorBlue);
    s.columns("A:A").autoFit();
    s.range("B:B").setHorizontalAlignment(host::xl::HAlignRight);
    s.columns("B:B").setColumnWidth(15);
    s.range("B:B").setNumberFormat(ctx_.priceFormat);
    s.range("A1:B1").setHorizontalAlignment(host::xl::HAlignCenter);
    s.cells(2, 1).select();
}

void Finishing::finishNotes()
{
    if (!layout_.options().exportNotes || !layout_.notesSheet()) return;
    ctx_.ui.setStatus("Formatiere das Tabellenblatt „Hinweistext“..");
    fitSheet(layout_.notesSheet());
    if (variant_.removeEmptyNotes && layout_.notesRow() == 1) layout_.removeSheet(layout_.notesSheet());
}

void Finishing::reportFaultyLines()
{
    if (layout_.faultyRow() > 1) {
        // The closing message that follows says that the program ends; this one says what
        // was found and where.
        ctx_.ui.beep();
        ctx_.ui.message("Es wurden fehlerhafte Sätze in der Quelldatei gefunden.\r"
                        "Sie sind in der Tabelle „Fehlerhafte Zeilen“ aufgelistet.",
                        common::Icon::Warning);
    } else if (layout_.faultySheet()) {
        layout_.removeSheet(layout_.faultySheet());
    }
}

void Finishing::fitSheet(host::Worksheet* sheet)
{
    if (!sheet) return;
    sheet->select();
    sheet->usedRange().autoFit();
    sheet->cells(1, 1).select();
}

void Finishing::setUpPage()
{
    if (variant_.normalCursorBeforePageSetup) ctx_.ui.setBusy(false);
    host::Worksheet& s = positions();
    s.select();
    if (variant_.announcePageLayout) ctx_.ui.setStatus("Seitenlayout-Formatierung..");
    ctx_.ui.setStatus("Layout-Formatierung..");
    host::PageSetup& page = s.pageSetup();
    const double margin = host::Application::inchesToPoints(kMarginInches);
    // The prices must print beside their positions: the zoom stays where columns A to F
    // fit one landscape page across, and otherwise the print is fitted to that width.
    page.paperSize = host::xl::PaperA4;
    if (printsOnePageWide(printedColumnWidths(), variant_.pageZoom, margin)) {
        page.zoom = variant_.pageZoom;
    } else {
        page.zoom.reset();
        page.fitToPages = host::FitToPages{1, 0};
    }
    page.orientation = host::xl::Landscape;
    page.printTitleRows = "$7:$7";
    page.printArea = "$A:$F";
    page.centerHorizontally = true;
    page.leftMargin = margin;
    page.rightMargin = margin;
    page.topMargin = margin;
    page.bottomMargin = margin;
    page.headerMargin = host::Application::inchesToPoints(0);
    page.footerMargin = host::Application::inchesToPoints(0);
}

bool printsOnePageWide(const std::vector<double>& columnWidths, int zoom, double marginPoints)
{
    double pixels = 0;
    for (double width : columnWidths) pixels += width * kPixelsPerCharacter + kPaddingPixels;
    const double printed = pixels * kPointsPerPixel * zoom / 100.0 * kSubstituteFontReserve;
    return printed <= kA4LongSidePoints - 2 * marginPoints;
}

host::Worksheet& Finishing::positions()
{
    if (layout_.positionsSheet()) return *layout_.positionsSheet();
    // A reader that stopped before naming its sheet: the host reports the missing sheet.
    return ctx_.app.activeWorkbook().sheet(kPositionsSheet);
}

std::string Finishing::ozMask() const
{
    if (!layout_.ozMask().empty()) return layout_.ozMask();
    // A reader that did not hand the mask over still wrote it into the header block.
    if (layout_.positionsSheet()) return layout_.headerValue(common::positions_sheet::kOzMaskRow);
    return {};
}

std::vector<double> Finishing::printedColumnWidths()
{
    // A to D get their widths only after the page setup; E and F have theirs from the layout.
    std::vector<double> widths = {widthOfColumnA(), variant_.widthB, variant_.widthC, variant_.widthD};
    for (int column : {5, 6}) {
        const host::ColumnSettings* settings = positions().columnSettings(column);
        widths.push_back(settings && settings->width ? *settings->width : kDefaultColumnWidth);
    }
    return widths;
}

double Finishing::widthOfColumnA() const
{
    if (variant_.widthALongMask > 0 && common::codePointCount(ozMask()) > kLongMaskCharacters)
        return variant_.widthALongMask;
    return variant_.widthA;
}

void Finishing::showPositions()
{
    ctx_.ui.setStatus("Formatiere das Tabellenblatt „Positionsteil“..");
    host::Worksheet& s = positions();
    ctx_.app.activeWindow().zoom = layout_.options().useCalcColumns ? kZoomWithCalcColumns : kZoomWithoutCalcColumns;
    s.columns("A:A").setColumnWidth(widthOfColumnA());
    s.columns("B:B").setColumnWidth(variant_.widthB);
    s.columns("C:C").setColumnWidth(variant_.widthC);
    s.columns("D:D").setColumnWidth(variant_.widthD);
    ctx_.app.windowState = host::xl::Maximized;
    ctx_.ui.pumpMessages();
    host::SheetView& view = ctx_.app.activeWindow();
    view.splitColumn = 0;
    view.splitRow = kHeadingRow;
    view.freezePanes = true;
    ctx_.ui.pumpMessages();
}

}  // namespace converter
