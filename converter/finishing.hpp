// The finishing of a workbook once a reader has read its whole source: the subtotals'
// total or the removal of the empty subtotals sheet, the notes, faulty-lines and rules
// sheets, the page setup, the column widths, the zoom and the frozen heading rows, and
// the closing message. The three readers finish alike; where they differ, the
// difference is a row of the table FinishingVariant::forKind, not a branch of code.
//
//     converter::Finishing finishing(layout);
//     finishing.run();                                   // steps up to the closing message
//     ui.message(finishing.closingMessage(savedPath));   // after the workbook was saved
#pragma once

#include "converter/workbook_layout.hpp"

#include <string>
#include <vector>

namespace converter {

/// One step of the finishing.
enum class FinishingStep {
    Subtotals,           ///< "Gesamt" row and column formats, or remove "Teilsummen"
    Notes,               ///< fit "Hinweistext"; some readers remove it when it stayed empty
    FaultyLinesMessage,  ///< tell about faulty lines, or remove the empty faulty-lines sheet
    FaultySheetFit,      ///< fit "Fehlerhafte Zeilen"
    RulesSheetFit,       ///< fit "Regelungen"
    PageSetup,           ///< the printed page of "Positionsteil"
    PositionsView,       ///< zoom, widths of A to D, host shown, heading rows frozen
};

/// Steps that run under one guard: a failure shows `title` + class + " : " + text,
/// skips the rest of the group and the finishing goes on with the next group.
struct GuardedSteps {
    const char* title;
    std::vector<FinishingStep> steps;
};

/// How one reader finishes.
struct FinishingVariant {
    SourceKind kind = SourceKind::Gaeb90;
    /// The guarded groups in the order they run.
    std::vector<GuardedSteps> sequence;
    /// Remove "Hinweistext" when no note line was written (the layout's notes row still 1).
    bool removeEmptyNotes = false;
    /// Show "Seitenlayout-Formatierung.." before "Layout-Formatierung..".
    bool announcePageLayout = false;
    /// The busy cursor ends before the page setup instead of at the very end.
    bool normalCursorBeforePageSetup = false;
    int pageZoom = 75;          ///< PageSetup.Zoom
    double widthA = 20;         ///< column A
    double widthALongMask = 0;  ///< column A when the OZ mask has more than 6 characters (0: as widthA)
    double widthB = 100, widthC = 12, widthD = 8;
    /// "Konvertierung abgeschlossen." + two line breaks + "Das Programm wird jetzt beendet."
    const char* closingMessage = "";
    /// The line break the closing message uses ("\r" or "\n").
    const char* lineBreak = "\r";

    static const FinishingVariant& forKind(SourceKind kind);
};

/// Whether columns of these widths (in characters, as a sheet keeps them) print one page
/// wide on landscape A4 at `zoom` per cent, within margins of `marginPoints` on each side.
/// The estimate allows for the font a spreadsheet program substitutes on a machine that
/// lacks the workbook's own, which prints the same columns wider.
bool printsOnePageWide(const std::vector<double>& columnWidths, int zoom, double marginPoints);

/// The finishing of one run's workbook.
class Finishing {
public:
    explicit Finishing(WorkbookLayout& layout);
    Finishing(WorkbookLayout& layout, const FinishingVariant& variant);

    /// Every step up to the closing message, each group under its guard. Failures are
    /// reported through the context's Ui, which notes them; the sequence always ends.
    void run();
    /// The closing message; with a saved workbook one more line names its file. A run that
    /// reported something says how many reports there were ("Konvertierung mit 4
    /// Hinweisen abgeschlossen."), as the batch mode's status 1 says it; a workbook that no
    /// program opened is named with what to do.
    std::string closingMessage(const std::string& savedPath, int reportCount = 0, bool workbookOpened = true) const;
    /// Column A's width on "Positionsteil" for this run (XML: by the OZ mask).
    double widthOfColumnA() const;
    /// The widths of the printed columns A to F, as they will stand once the sheet is shown.
    std::vector<double> printedColumnWidths();

private:
    void perform(FinishingStep step);
    void finishSubtotals();
    void finishNotes();
    void reportFaultyLines();
    void fitSheet(host::Worksheet* sheet);
    void setUpPage();
    void showPositions();
    std::string ozMask() const;
    host::Worksheet& positions();

    WorkbookLayout& layout_;
    ConversionContext& ctx_;
    const FinishingVariant& variant_;
};

}  // namespace converter
