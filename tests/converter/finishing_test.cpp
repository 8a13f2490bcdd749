// The finishing on the host, for every row of the readers' differences: subtotal total
// or removal, notes, faulty lines and rules, page setup, widths, zoom, frozen headings,
// closing message, and the guards that let the sequence go on after a failure.
#include "converter/finishing.hpp"
#include "converter/run_setup.hpp"

#include "common/errors.hpp"

#include <gtest/gtest.h>

namespace {

using converter::ConversionOptions;
using converter::Finishing;
using converter::FinishingStep;
using converter::FinishingVariant;
using converter::SourceKind;
using converter::WorkbookLayout;

// One run's workbook, set up as a reader leaves it before the finishing.
struct Bench {
    // Declared before setup, which is built with a reference to it; members are initialised in
    // declaration order, so ui must come first. The tests read its recorded messages, statuses and
    // beeps.
    common::RecordingUi ui;
    converter::RunSetup setup;
    // Bound from setup in the initialiser list, so setup must be declared above app and layout.
    host::Application& app;
    WorkbookLayout* layout;

    // Rebuilds the state a reader leaves before the finishing: positions sheet named, optional
    // sheets created, rules sheet when asked, then text columns, the mask in header row 5 and the
    // headings. The default mask is the GAEB 90 case's mask from the table below.
    Bench(SourceKind kind, ConversionOptions options, const std::string& ozMask = "1122PPPPI", bool rulesWanted = false)
        : setup(common::LocaleSettings::german(), ui, kind, options), app(setup.app()), layout(&setup.layout())
    {
        layout->namePositionsSheet();
        layout->createOptionalSheets();
        // The contractual rules come before record 00, so their sheet comes before the
        // positions sheet is selected.
        if (rulesWanted) layout->createRulesSheet();
        layout->setPhase(83);
        layout->formatTextColumns();
        // The mask written here is where column A's width comes from unless a mask is handed to
        // the layout. In the table, the XML masks "224441" and "2222441" give widths 18 and 23.
        layout->writeHeaderRow(5, "OZ-Maske:", ozMask);
        layout->writeHeadings();
    }

    // Looked up on each call, so it follows whatever workbook is active after the finishing.
    host::Workbook& book() { return app.activeWorkbook(); }
    host::Worksheet& positions() { return book().sheet("Positionsteil"); }
    // Collects sheet names by 1-based index, which gives them in tab order. The tests use it both
    // to see which sheets survived and in what order.
    std::vector<std::string> tabs()
    {
        std::vector<std::string> names;
        for (int i = 1; i <= book().sheetCount(); ++i) names.push_back(book().sheet(i).name());
        return names;
    }
    // A fresh Finishing is built on the bench's layout and run once; tests that only need
    // closingMessage or widthOfColumnA build their own without running.
    void finish() { Finishing(*layout).run(); }
};

// Switches on notes, faulty-line logging and subtotals so every optional sheet exists before the
// finishing; useCalcColumns keeps its default.
ConversionOptions allOptions()
{
    ConversionOptions o;
    o.exportNotes = true;
    o.logFaultyLines = true;
    o.createSubtotals = true;
    return o;
}

// Yields nullopt both when the column has no settings at all and when its stored width is unset. A
// true result therefore means some width was set, which the tests read as "fitted".
std::optional<double> widthOf(const host::Worksheet& sheet, int column)
{
    const host::ColumnSettings* c = sheet.columnSettings(column);
    return c ? c->width : std::nullopt;
}

// ---- the table of differences ---------------------------------------------------------

struct KindCase {
    // Used only as the suffix of the generated test name.
    const char* name;
    SourceKind kind;
    std::string ozMask;
    int pageZoom;
    // Expected widths of columns 1 to 4 on the positions sheet; columns 5 and 6 are checked
    // directly in the test.
    double widthA, widthB, widthC, widthD;
    // Expected text of closingMessage with an empty path; only GAEB 2000 breaks lines with "\n",
    // the others with "\r".
    std::string closing;
};

class FinishingPerKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(FinishingPerKind, PageSetupWidthsViewAndClosingMessage)
{
    const KindCase& k = GetParam();
    // Both values of useCalcColumns must give the same page setup and widths. Only the screen zoom
    // checked below differs.
    for (bool calcColumns : {true, false}) {
        ConversionOptions options;
        options.useCalcColumns = calcColumns;
        Bench b(k.kind, options, k.ozMask);
        b.finish();
        // gtest evaluates the streamed text only when the check fails, so front() is reached only
        // when there is a message to show.
        EXPECT_TRUE(b.ui.messages.empty()) << b.ui.messages.front().text;

        host::Worksheet& s = b.positions();
        const host::PageSetup& page = s.pageSetup();
        // Columns A to F of every reader are wider than a landscape page at the reader's
        // zoom, so the print is fitted to one page across.
        EXPECT_EQ(FinishingVariant::forKind(k.kind).pageZoom, k.pageZoom);
        // With fitting to one page across, the page zoom is left unset rather than set to the
        // reader's zoom.
        EXPECT_FALSE(page.zoom);
        EXPECT_EQ(page.fitToPages, (host::FitToPages{1, 0}));
        EXPECT_EQ(page.paperSize, host::xl::PaperA4);
        EXPECT_EQ(page.orientation, host::xl::Landscape);
        // Row 7 repeats on every printed page, and the freeze split below sits at row 7 as well.
        // Data starting at row 8, where the subtotal areas in these tests begin, scrolls beneath
        // it.
        EXPECT_EQ(page.printTitleRows, "$7:$7");
        EXPECT_EQ(page.printArea, "$A:$F");
        EXPECT_TRUE(page.centerHorizontally);
        for (auto margin : {page.leftMargin, page.rightMargin, page.topMargin, page.bottomMargin}) {
            ASSERT_TRUE(margin);
            // 72 points per inch divided by 2.54 centimetres per inch gives about 28.35 points.
            EXPECT_NEAR(*margin, 72.0 / 2.54, 1e-9);  // one centimetre in points
        }
        EXPECT_EQ(page.headerMargin, 0.0);
        EXPECT_EQ(page.footerMargin, 0.0);

        EXPECT_EQ(widthOf(s, 1), k.widthA);
        EXPECT_EQ(widthOf(s, 2), k.widthB);
        EXPECT_EQ(widthOf(s, 3), k.widthC);
        EXPECT_EQ(widthOf(s, 4), k.widthD);
        // Column 5 keeps the width the headings gave it; the finishing does not touch it.
        EXPECT_EQ(widthOf(s, 5), 10);  // from the headings, untouched
        // Only GAEB 90 widens column 6, to 12; the same widths appear in the one-page-across cases
        // further down.
        EXPECT_EQ(widthOf(s, 6), k.kind == SourceKind::Gaeb90 ? 12 : 10);

        // The positions sheet is shown with its heading rows frozen.
        EXPECT_EQ(&b.book().activeSheet(), &s);
        // This is the screen zoom of the window view, separate from the print zoom: 80 with calc
        // columns, 85 without.
        EXPECT_EQ(s.view().zoom, calcColumns ? 80 : 85);
        EXPECT_EQ(s.view().splitRow, 7);
        EXPECT_EQ(s.view().splitColumn, 0);
        EXPECT_TRUE(s.view().freezePanes);
        EXPECT_EQ(b.app.windowState, host::xl::Maximized);
        // With the options at their defaults, no optional sheet is left beside the positions
        // sheet.
        EXPECT_EQ(b.tabs(), std::vector<std::string>{"Positionsteil"});
        // A clean run must leave the setup without any reported error.
        EXPECT_FALSE(b.setup.errorsReported());
        EXPECT_EQ(b.ui.statuses.back(), "Konvertierung abgeschlossen..");

        Finishing f(*b.layout);
        // An empty path adds nothing after the closing text; with a path one more line is added,
        // as the test further down shows.
        EXPECT_EQ(f.closingMessage(""), k.closing);
    }
}

// The name lambda turns each case's name into the test name. The two XML cases differ only in mask
// and column A width, 18 for the six-digit mask and 23 for the seven-digit one.
INSTANTIATE_TEST_SUITE_P(Readers, FinishingPerKind,
                         ::testing::Values(KindCase{"Gaeb90", SourceKind::Gaeb90, "1122PPPPI", 75, 20, 100, 12, 8,
                                                    "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet."},
                                           KindCase{"Gaeb2000", SourceKind::Gaeb2000, "2241", 65, 20, 150, 12, 8,
                                                    "Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet."},
                                           KindCase{"XmlShortMask", SourceKind::GaebXml, "224441", 65, 18, 146, 10, 8,
                                                    "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet."},
                                           KindCase{
                                               "XmlLongMask", SourceKind::GaebXml, "2222441", 65, 23, 146, 10, 8,
                                               "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet."}),
                         [](const auto& info) { return std::string(info.param.name); });

// The zoom stays where the columns fit across a landscape A4 page, with room for a wider
// substitute font; otherwise the print is fitted to the page width.
TEST(Finishing, ZoomIsKeptOnlyWhereColumnsAToFFitOnePageAcross)
{
    // Passed as the third argument, the same one-centimetre value the page margins are checked
    // against above.
    const double centimetre = 72.0 / 2.54;
    struct Case {
        std::vector<double> widths;
        int zoom;
        bool fits;
    } cases[] = {
        {{20, 60, 12, 8, 10, 12}, 75, true},   {{20, 100, 12, 8, 10, 12}, 75, false},  // GAEB 90's columns
        {{20, 150, 12, 8, 10, 10}, 65, false},                                         // GAEB 2000's columns
        {{20, 150, 12, 8, 10, 10}, 45, true},  {{}, 400, true},
    };
    for (const Case& c : cases) {
        // Labels a failure with the case's zoom; zoom 75 appears twice, so a failure there still
        // needs the widths to tell the cases apart.
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(converter::printsOnePageWide(c.widths, c.zoom, centimetre), c.fits);
    }
}

TEST(Finishing, XmlMaskHandedOverWinsOverTheHeaderCell)
{
    // The header cell gets "21" here; the mask set on the layout afterwards must be the one that
    // decides column A.
    Bench b(SourceKind::GaebXml, {}, "21");
    b.layout->setOzMask("2222441");
    // 23 is the width the seven-digit mask "2222441" gives in the table, so the header cell's "21"
    // played no part.
    EXPECT_EQ(Finishing(*b.layout).widthOfColumnA(), 23);
}

TEST(Finishing, ClosingMessageNamesTheSavedWorkbookOnOneMoreLine)
{
    Bench b90(SourceKind::Gaeb90, {});
    // With a path, one more break of the reader's kind follows the closing text, then the sentence
    // naming the saved workbook.
    EXPECT_EQ(Finishing(*b90.layout).closingMessage("/bills/a.xlsx"),
              "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet.\r"
              "Die Arbeitsmappe ist gespeichert: /bills/a.xlsx");
    Bench b2000(SourceKind::Gaeb2000, {});
    EXPECT_EQ(Finishing(*b2000.layout).closingMessage("/bills/a.xlsx"),
              "Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet.\n"
              "Die Arbeitsmappe ist gespeichert: /bills/a.xlsx");
}

TEST(Finishing, ClosingMessageCountsTheReportsAndSaysWhenNoProgramOpenedTheWorkbook)
{
    Bench xml(SourceKind::GaebXml, {});
    const Finishing f(*xml.layout);
    // A count turns the first sentence into one that names it, with "Hinweis" for 1 and
    // "Hinweisen" for 4 below.
    EXPECT_EQ(f.closingMessage("/bills/a.xlsx", 1), "Konvertierung mit 1 Hinweis abgeschlossen.\r\r"
                                                    "Das Programm wird jetzt beendet.\r"
                                                    "Die Arbeitsmappe ist gespeichert: /bills/a.xlsx");
    // Passing false appends two breaks and a paragraph saying the workbook was not opened and
    // asking the user to open it.
    EXPECT_EQ(f.closingMessage("/bills/a.xlsx", 4, false),
              "Konvertierung mit 4 Hinweisen abgeschlossen.\r\rDas Programm wird jetzt beendet.\r"
              "Die Arbeitsmappe ist gespeichert: /bills/a.xlsx\r\r"
              "Sie wurde nicht geöffnet, weil kein Programm für Arbeitsmappen (.xlsx) eingerichtet ist. "
              "Öffnen Sie sie bitte in Ihrer Tabellenkalkulation.");
}

TEST(Finishing, PageLayoutIsAnnouncedByGaeb2000AndXmlOnly)
{
    for (SourceKind kind : {SourceKind::Gaeb90, SourceKind::Gaeb2000, SourceKind::GaebXml}) {
        Bench b(kind, {});
        b.finish();
        const auto& s = b.ui.statuses;
        // Statuses are recorded in order, so a plain search tells whether the page-layout step
        // announced itself at all.
        const bool announced = std::find(s.begin(), s.end(), "Seitenlayout-Formatierung..") != s.end();
        EXPECT_EQ(announced, kind != SourceKind::Gaeb90);
        EXPECT_NE(std::find(s.begin(), s.end(), "Layout-Formatierung.."), s.end());
        // The sheet's name is given in German quotation marks inside the status text.
        EXPECT_NE(std::find(s.begin(), s.end(), "Formatiere das Tabellenblatt „Positionsteil“.."), s.end());
    }
}

// ---- subtotals --------------------------------------------------------------------------

class SubtotalsPerKind : public ::testing::TestWithParam<SourceKind> {};

TEST_P(SubtotalsPerKind, ThreeAreasGetTheTotalTwoRowsBelow)
{
    ConversionOptions options;
    options.createSubtotals = true;
    Bench b(GetParam(), options);
    // The three areas cover positions rows 8 to 12, 13 to 20 and 21 to 25; each takes the next row
    // of the subtotals sheet.
    b.layout->writeSubtotal("LV-Gruppe 01 - Rohbau", 8, 12);
    b.layout->writeSubtotal("LV-Gruppe 02 - Ausbau", 13, 20);
    b.layout->writeSubtotal("LV-Gruppe 03 - Außenanlagen", 21, 25);
    // Row 1 holds the headings and the areas took rows 2, 3 and 4, so 5 is the next free row. The
    // total goes to row 6, leaving row 5 empty.
    ASSERT_EQ(b.layout->subtotalRow(), 5);
    b.finish();
    EXPECT_TRUE(b.ui.messages.empty());

    host::Worksheet& t = b.book().sheet("Teilsummen");
    EXPECT_EQ(t.cells(4, 1).text(), "LV-Gruppe 03 - Außenanlagen");
    EXPECT_EQ(t.cells(5, 1).text(), "");  // one empty row before the total
    EXPECT_EQ(t.cells(5, 2).text(), "");
    EXPECT_EQ(t.cells(6, 1).text(), "Gesamt");
    // The sum covers exactly the three area rows and is rounded to two decimals.
    EXPECT_EQ(t.cells(6, 2).formula(), "=ROUND(SUM($B$2:$B$4),2)");
    // Rows 2 to 6, areas, gap and total, are blue; the heading row 1 and row 7 after the total are
    // not.
    for (int row = 2; row <= 6; ++row) EXPECT_EQ(t.effectiveStyle(row, 1).fontColor, host::xl::ColorBlue) << row;
    EXPECT_NE(t.effectiveStyle(1, 1).fontColor, host::xl::ColorBlue);
    EXPECT_NE(t.effectiveStyle(7, 1).fontColor, host::xl::ColorBlue);
    EXPECT_EQ(widthOf(t, 2), 15);
    EXPECT_TRUE(widthOf(t, 1));  // fitted
    EXPECT_EQ(t.effectiveStyle(3, 2).horizontalAlignment, host::xl::HAlignRight);
    // The amounts take the number format of the positions sheet's first data row, column 5.
    EXPECT_EQ(t.effectiveStyle(3, 2).numberFormat, b.positions().effectiveStyle(8, 5).numberFormat);
    EXPECT_EQ(t.effectiveStyle(1, 1).horizontalAlignment, host::xl::HAlignCenter);
    EXPECT_EQ(t.effectiveStyle(1, 2).horizontalAlignment, host::xl::HAlignCenter);
    // After formatting, the selection rests on A2, the first area.
    EXPECT_EQ(t.selectedRow(), 2);
    EXPECT_EQ(t.selectedColumn(), 1);
}

// The sheet exists beforehand because createSubtotals is on; with no area written it must go.
TEST_P(SubtotalsPerKind, NoAreaRemovesTheSheetWithoutAPrompt)
{
    ConversionOptions options;
    options.createSubtotals = true;
    Bench b(GetParam(), options);
    ASSERT_NE(b.book().findSheet("Teilsummen"), nullptr);
    b.finish();
    EXPECT_EQ(b.book().findSheet("Teilsummen"), nullptr);
    // The layout's pointer is cleared along with the sheet, so later steps do not reach a deleted
    // sheet.
    EXPECT_EQ(b.layout->subtotalsSheet(), nullptr);
    EXPECT_TRUE(b.ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Readers, SubtotalsPerKind,
                         ::testing::Values(SourceKind::Gaeb90, SourceKind::Gaeb2000, SourceKind::GaebXml));

// ---- notes ------------------------------------------------------------------------------

struct NotesCase {
    SourceKind kind;
    // Whether the notes sheet is still there after finishing with no note written.
    bool emptyNotesKept;
};

class NotesPerKind : public ::testing::TestWithParam<NotesCase> {};

// Only GAEB 90 leaves an empty notes sheet in place; the other readers remove it without a
// message.
TEST_P(NotesPerKind, EmptyNotesSheetIsKeptOnlyByGaeb90)
{
    ConversionOptions options;
    options.exportNotes = true;
    Bench b(GetParam().kind, options);
    b.finish();
    EXPECT_EQ(b.book().findSheet("Hinweistext") != nullptr, GetParam().emptyNotesKept);
    EXPECT_TRUE(b.ui.messages.empty());
}

TEST_P(NotesPerKind, NotesAreFittedAndKept)
{
    ConversionOptions options;
    options.exportNotes = true;
    Bench b(GetParam().kind, options);
    // One note is enough to keep the sheet for every reader and to have its column fitted and A1
    // selected.
    b.layout->appendNote("Vorbemerkungen zur Baustelle, eine recht lange Zeile");
    b.finish();
    host::Worksheet* notes = b.book().findSheet("Hinweistext");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(widthOf(*notes, 1));
    EXPECT_EQ(notes->selectedRow(), 1);
    const auto& s = b.ui.statuses;
    EXPECT_NE(std::find(s.begin(), s.end(), "Formatiere das Tabellenblatt „Hinweistext“.."), s.end());
}

INSTANTIATE_TEST_SUITE_P(Readers, NotesPerKind,
                         ::testing::Values(NotesCase{SourceKind::Gaeb90, true}, NotesCase{SourceKind::Gaeb2000, false},
                                           NotesCase{SourceKind::GaebXml, false}));

// ---- GAEB 90: faulty lines and rules -----------------------------------------------------

TEST(FinishingGaeb90, FaultyLinesAreReportedWithABeepAndKept)
{
    Bench b(SourceKind::Gaeb90, allOptions());
    // The line text is only stored as written; what counts is that the faulty-lines sheet is no
    // longer empty.
    b.layout->appendFaultyLine("05 a record type this program does not read            000012");
    b.finish();
    // One beep and one warning come with faulty lines, and the setup then counts errors as
    // reported.
    EXPECT_EQ(b.ui.beeps, 1);
    ASSERT_EQ(b.ui.messages.size(), 1u);
    // The closing message after it says that the program ends; this one warns.
    EXPECT_EQ(b.ui.messages[0].text, "Es wurden fehlerhafte Sätze in der Quelldatei gefunden.\r"
                                     "Sie sind in der Tabelle „Fehlerhafte Zeilen“ aufgelistet.");
    EXPECT_EQ(b.ui.messages[0].icon, common::Icon::Warning);
    EXPECT_TRUE(b.setup.errorsReported());
    host::Worksheet* faulty = b.book().findSheet("Fehlerhafte Zeilen");
    ASSERT_NE(faulty, nullptr);
    EXPECT_TRUE(widthOf(*faulty, 1));
}

TEST(FinishingGaeb90, NoFaultyLineRemovesTheSheet)
{
    // With logging on but nothing faulty, the sheet is removed and neither beep nor message
    // follows.
    Bench b(SourceKind::Gaeb90, allOptions());
    b.finish();
    EXPECT_EQ(b.book().findSheet("Fehlerhafte Zeilen"), nullptr);
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_EQ(b.ui.beeps, 0);
}

TEST(FinishingGaeb90, WithoutLoggingNothingIsRemovedAndNothingShown)
{
    ConversionOptions options;
    options.logFaultyLines = false;
    // With logging off the positions sheet is the only tab and no message appears.
    Bench b(SourceKind::Gaeb90, options);
    b.finish();
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_EQ(b.tabs(), std::vector<std::string>{"Positionsteil"});
}

TEST(FinishingGaeb90, AllSheetsInTheirTabOrderAfterTheFinishing)
{
    // The last argument creates the rules sheet, so all five sheets exist before the finishing.
    Bench b(SourceKind::Gaeb90, allOptions(), "1122PPPPI", true);
    b.layout->appendRule("Es gelten die Zusätzlichen Vertragsbedingungen.");
    b.layout->appendFaultyLine("05 faulty");
    b.layout->appendNote("Hinweis");
    b.layout->writeSubtotal("LV-Gruppe 01 - Rohbau", 8, 9);
    b.finish();
    // The positions sheet ends up last, after the rules, faulty-lines, notes and subtotals sheets
    // in that order.
    EXPECT_EQ(b.tabs(), (std::vector<std::string>{"Regelungen", "Fehlerhafte Zeilen", "Hinweistext", "Teilsummen",
                                                  "Positionsteil"}));
    host::Worksheet& rules = b.book().sheet("Regelungen");
    EXPECT_TRUE(widthOf(rules, 1));
    EXPECT_EQ(rules.selectedRow(), 1);
}

TEST(FinishingGaeb2000AndXml, HaveNoFaultyLinesStep)
{
    // Even with logging on, these readers have no faulty-lines sheet before or after, and never
    // beep or warn.
    for (SourceKind kind : {SourceKind::Gaeb2000, SourceKind::GaebXml}) {
        Bench b(kind, allOptions());
        EXPECT_EQ(b.book().findSheet("Fehlerhafte Zeilen"), nullptr);
        b.finish();
        EXPECT_EQ(b.ui.beeps, 0);
        EXPECT_TRUE(b.ui.messages.empty());
    }
}

// ---- guards ------------------------------------------------------------------------------

TEST(FinishingGuards, AFailureSkipsTheRestOfItsGroupAndTheSequenceGoesOn)
{
    ConversionOptions options;
    options.createSubtotals = true;
    options.exportNotes = true;
    Bench b(SourceKind::Gaeb2000, options);
    // The notes sheet is removed when empty; make that removal fail by leaving it the
    // workbook's last sheet.
    b.layout->removeSheet(b.layout->subtotalsSheet());
    b.layout->removeSheet(b.layout->positionsSheet());
    ASSERT_EQ(b.book().sheetCount(), 1);

    b.finish();
    // GAEB 2000 guards notes and subtotals as one step, then the page setup and the view
    // fail for want of "Positionsteil"; each failure is reported under its own title.
    ASSERT_EQ(b.ui.messages.size(), 3u);
    // rfind with position 0 succeeds only at the start, so this checks that the message begins
    // with the group's title. That group holds both notes and subtotals.
    EXPECT_EQ(b.ui.messages[0].text.rfind("GAEB2000-Modul „gaeb2k_run“, 1. Seiten-Layout\n\n", 0), 0u)
        << b.ui.messages[0].text;
    // Without the positions sheet, the layout group and the second page-layout group each fail and
    // report once.
    EXPECT_EQ(b.ui.messages[1].text.rfind("GAEB2000-Modul, Layout-Formatierung\n\n", 0), 0u);
    EXPECT_EQ(b.ui.messages[2].text.rfind("GAEB2000-Modul „gaeb2k_run“, 2. Seiten-Layout\n\n", 0), 0u);
    EXPECT_TRUE(b.setup.errorsReported());
    // The last status still announces completion, so the sequence ran to its end despite three
    // failures.
    EXPECT_EQ(b.ui.statuses.back(), "Konvertierung abgeschlossen..");
}

TEST(FinishingGuards, TitlesPerReader)
{
    // Collects each guarded group's title in sequence order; each title ends with two line breaks,
    // and the error text follows it in the message.
    auto titles = [](SourceKind kind) {
        std::vector<std::string> t;
        for (const auto& g : FinishingVariant::forKind(kind).sequence) t.push_back(g.title);
        return t;
    };
    // GAEB 90 runs five guarded groups, GAEB 2000 three and XML four.
    EXPECT_EQ(titles(SourceKind::Gaeb90),
              (std::vector<std::string>{"Prozedur „gaeblesen“, Abschnitt „checkbox4“\n\n",
                                        "Prozedur „gaeblesen“, Löschen von leeren Tabellen\n\n",
                                        "Prozedur „gaeblesen“, 1. Seiten-Layout\n\n",
                                        "GAEB90-Modul, Layout-Formatierung\n\n",
                                        "Prozedur „gaeblesen“, 2. Seiten-Layout\n\n"}));
    EXPECT_EQ(titles(SourceKind::Gaeb2000),
              (std::vector<std::string>{"GAEB2000-Modul „gaeb2k_run“, 1. Seiten-Layout\n\n",
                                        "GAEB2000-Modul, Layout-Formatierung\n\n",
                                        "GAEB2000-Modul „gaeb2k_run“, 2. Seiten-Layout\n\n"}));
    EXPECT_EQ(
        titles(SourceKind::GaebXml),
        (std::vector<std::string>{"XML-Modul, Formatierung der Teilsummentabelle\n\n",
                                  "XML-Modul, Formatierung der Hinweistexttabelle\n\n",
                                  "GAEB-XML, Layout-Formatierung\n\n", "XML-Modul, Seitenlayout-Formatierung\n\n"}));
    // GAEB 2000 fits the notes before it totals the subtotals.
    EXPECT_EQ(FinishingVariant::forKind(SourceKind::Gaeb2000).sequence[0].steps,
              (std::vector<FinishingStep>{FinishingStep::Notes, FinishingStep::Subtotals}));
}

}  // namespace
