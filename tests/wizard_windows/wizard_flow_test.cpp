// The wizard driven through its steps on workbooks made in the test: opening, the first
// row's check, the entries, the bid file's name, the moves between the steps, and whole
// runs that complete or stop. The findings window has its own tests.
#include "wizard_test_support.hpp"

#include "support/test_support.hpp"

#include "common/errors.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"

#include "wizard/windows/create_step.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"
#include "wizard/windows/project_step.hpp"
#include "wizard/windows/save_step.hpp"

#include <QLabel>

#include <cerrno>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

using namespace wizardwindows_test;
using wizard::BidFormat;
using wizard::windows::CreateStep;
namespace fs = std::filesystem;

namespace {

// Three sheet rows from row 8 on: a priced position, a continuation row holding only a text, and a
// second priced position. 12,5 × 10 gives 125,00 and 3 × 20 gives 60,00, so 185,00 net in all.
const std::vector<PositionRow> kBid = {
    {"01.02.0010", "Mauerwerk", 12.5, "m2", 10.0},
    {"", "aus Kalksandstein", 0, "", 0},
    {"01.02.0020", "Putz", 3.0, "m2", 20.0},
};

// Each test gets a fresh scratch folder and one wizard. Tests that loop over cases build their own
// RecordingWizard per case, so the messages, dialogs and steps of one case are not counted in the
// next.
class WizardFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RecordingWizard's ApplicationFirst base has already created the application by the time
        // the member wizard exists, so this call finds the instance and returns at once.
        ensureApplication();
        folder = testsupport::scratchDir();
    }

    /// Step 1 with the workbook at `workbook` opened.
    void openSaved(const std::string& workbook)
    {
        // The scripted open dialog returns this path, so the open button loads the workbook
        // without a real file dialog.
        wizard.workbookToOpen = QString::fromStdString(workbook);
        wizard.start();
        wizard.openStep().openButton->click();
    }
    /// Step 1 with `rows` saved and opened.
    void open(const std::vector<PositionRow>& rows) { openSaved(savePricedWorkbook(folder / "angebot.xlsx", rows)); }
    /// The row field set, and the quiet time over.
    void checkRow(int row)
    {
        wizard.projectStep().firstRowSpin->setValue(row);
        // Stopping the timer keeps a delayed check from firing later. The direct call below runs
        // the check now instead of waiting out the quiet time.
        wizard.projectStep().rowCheckTimer->stop();
        wizard.checkRowEntry();
    }
    void enterNames()
    {
        wizard.projectStep().tenderNameEdit->setText(QStringLiteral("Kita Neubau"));
        wizard.projectStep().clientNameEdit->setText(QStringLiteral("Stadt Musterhausen"));
        wizard.projectStep().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
        // Asked for only when the bid may go out as X84; filled in either way.
        wizard.projectStep().streetEdit->setText(QStringLiteral("Hauptstraße 1"));
        wizard.projectStep().postcodeEdit->setText(QStringLiteral("12345"));
        wizard.projectStep().cityEdit->setText(QStringLiteral("Musterstadt"));
    }
    /// From step 1 with the workbook at `workbook` to step 3 with the first row at 8 and the
    /// names entered.
    void toStepThreeFrom(const std::string& workbook)
    {
        // Step 3 is reached only when step 2 passes, that is with a passing first row and the
        // required names. Row 8 is where savePricedWorkbook puts the first position.
        openSaved(workbook);
        wizard.openStep().nextButton->click();
        checkRow(8);
        enterNames();
        wizard.projectStep().nextButton->click();
    }
    void toStepThree(const std::vector<PositionRow>& rows)
    {
        toStepThreeFrom(savePricedWorkbook(folder / "angebot.xlsx", rows));
    }
    /// `kBid` saved as kita.xlsx with the custom properties by which the converter records
    /// the workbook's source ("GAEB-Quelldatei", "GAEB-Format" ...).
    std::string saveWithSource(std::initializer_list<std::pair<const char*, const char*>> sourceProperties)
    {
        // The priced workbook is saved first, then reopened in a separate host application, given
        // the properties and saved over itself. The wizard therefore reads the properties from the
        // file.
        const std::string workbook = savePricedWorkbook(folder / "kita.xlsx", kBid);
        host::Application app;
        host::Workbook& book = host::openWorkbook(app, workbook);
        for (const auto& [name, value] : sourceProperties) book.setCustomProperty(name, value);
        host::saveWorkbookAs(book, workbook);
        return workbook;
    }
    QString bidPath(const char* name) { return QString::fromStdString((folder / name).string()); }
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : wizard.shown) texts.push_back(m.text);
        return texts;
    }

    fs::path folder;
    RecordingWizard wizard;
};

TEST_F(WizardFlow, OpeningAWorkbookEnablesWeiterAndShowsThePreview)
{
    open(kBid);
    EXPECT_TRUE(wizard.shown.empty());
    EXPECT_EQ(wizard.openStep().workbookPathEdit->text(), wizard.workbookToOpen);
    EXPECT_TRUE(wizard.openStep().nextButton->isEnabled());
    ASSERT_NE(wizard.preview(), nullptr);
    EXPECT_TRUE(wizard.preview()->isVisible());

    // Sheet rows with their own numbers, columns A to F with the texts as displayed.
    const QAbstractItemModel& model = *wizard.preview()->view()->model();
    // Columns A to F hold number, text, quantity, unit, unit price and total. The model counts
    // from zero, so sheet row 8 is model row 7, while the vertical header gives the sheet's own
    // number.
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "A");
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "F");
    EXPECT_EQ(model.headerData(7, Qt::Vertical).toInt(), 8);
    // Row 7 holds the headings and the first position follows in row 8.
    EXPECT_EQ(model.index(6, 0).data().toString(), "Ordnungszahl");
    EXPECT_EQ(model.index(7, 0).data().toString(), "01.02.0010");
    // The German locale of savePricedWorkbook shows the unit price 10 as "10,00" and the total
    // ROUND(12,5 × 10; 2) as "125,00".
    EXPECT_EQ(model.index(7, 4).data().toString(), "10,00");
    EXPECT_EQ(model.index(7, 5).data().toString(), "125,00");
    // Numbers are right-aligned. The mask drops the vertical part of the alignment before
    // comparing.
    EXPECT_EQ(model.index(7, 5).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // The preview marks the default first row, 8, before step 2 has been visited.
    EXPECT_EQ(wizard.preview()->markedRow(), 8);
}

TEST_F(WizardFlow, AFileThatCannotBeOpenedIsReportedAndStepOneStays)
{
    struct Case {
        const char* name;
        std::string content;  // empty: a workbook without the sheet "Positionsteil"
    };
    // The two kinds of file that cannot serve: a text file under an .xlsx name, and a real
    // workbook lacking the sheet.
    const Case cases[] = {{"kein.xlsx", "keine Arbeitsmappe"}, {"ohne.xlsx", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wizard per case, so each case counts exactly one message of its own.
        RecordingWizard fresh;
        const fs::path path = folder / c.name;
        if (c.content.empty()) {
            host::Application app(common::LocaleSettings::german());
            host::saveWorkbookAs(app.addWorkbook(), path.string());
        } else {
            testsupport::writeFile(path, c.content);
        }
        fresh.workbookToOpen = QString::fromStdString(path.string());
        fresh.start();
        fresh.openStep().openButton->click();
        ASSERT_EQ(fresh.shown.size(), 1u);
        // The message opens with a fixed sentence and a blank line, and somewhere carries a
        // technical line starting with "E".
        EXPECT_TRUE(fresh.shown[0].text.starts_with("Die Arbeitsmappe kann nicht geöffnet werden.\n\n"))
            << fresh.shown[0].text;
        EXPECT_NE(fresh.shown[0].text.find("\nTechnische Angabe: E"), std::string::npos);
        EXPECT_FALSE(fresh.openStep().nextButton->isEnabled());
        EXPECT_EQ(fresh.preview(), nullptr);
        EXPECT_EQ(fresh.currentStep(), &fresh.openStep());
        // Hidden so this case's window does not stay visible while the next case runs.
        fresh.openStep().hide();
    }
}

TEST_F(WizardFlow, QuitInStepOneEndsWithoutAQuestion)
{
    // No workbook is opened. Quitting step 1 requests the end once, and no box asks first.
    wizard.start();
    wizard.openStep().quitButton->click();
    EXPECT_TRUE(wizard.shown.empty());
    EXPECT_EQ(wizard.endRequests, 1);
    EXPECT_TRUE(wizard.programEnded());
}

TEST_F(WizardFlow, FirstRowCheckDecidesWeiterAndTheFormat)
{
    // Sheet rows 8 to 11: a four-part number, a three-part number, a bare letter and no number at
    // all.
    open({{"01.02.03.0010", "lang", 1, "St", 1},
          {"01.02.0010", "kurz", 1, "St", 1},
          {"A", "Buchstabe", 0, "", 0},
          {"", "leer", 0, "", 0}});
    // Arriving in step 2 runs the check for the default row 8 at once.
    wizard.openStep().nextButton->click();
    EXPECT_TRUE(wizard.projectStep().nextButton->isEnabled()) << "row 8 is checked on arrival";

    struct Case {
        int row;
        bool passes;
        bool longOz;
    };
    // In this order: from a long number to a short one selects D84 again.
    const Case cases[] = {{8, true, true}, {9, true, false}, {10, false, false}, {11, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        checkRow(c.row);
        EXPECT_EQ(wizard.projectStep().nextButton->isEnabled(), c.passes);
        // Rows 10 and 11 fail, so the format is not checked there. The preview marks every row
        // set, passing or not.
        if (c.passes) {
            EXPECT_EQ(wizard.hasLongOz(), c.longOz);
        }
        EXPECT_EQ(wizard.preview()->markedRow(), c.row);
    }
    EXPECT_TRUE(wizard.shown.empty());
}

TEST_F(WizardFlow, MissingEntriesAreListedAndStepTwoStays)
{
    open(kBid);
    wizard.openStep().nextButton->click();
    checkRow(8);
    // The client name is left empty and the currency cleared, while the tender and bidder names
    // are given.
    wizard.projectStep().tenderNameEdit->setText(QStringLiteral("Kita"));
    wizard.projectStep().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
    wizard.projectStep().currencyEdit->clear();
    wizard.projectStep().nextButton->click();
    ASSERT_EQ(wizard.shown.size(), 1u);
    // The list names exactly the two missing entries, padded with spaces as the box shows them.
    EXPECT_EQ(wizard.shown[0].text, "          Es fehlen folgende Angaben:          \n\n"
                                    "          - Name des Auftraggebers\n"
                                    "          - Kurzbezeichnung der Währung\n");
    EXPECT_EQ(wizard.currentStep(), &wizard.projectStep());
}

TEST_F(WizardFlow, WeiterFillsStepThreeAndNamesTheFormatInTheSaveDialog)
{
    struct Case {
        const char* oz;
        bool notice;
        const char* filter;
        const char* suffix;
    };
    // 01.02.0010 has eight digits and keeps D84 without a notice. 01.02.03.0010 has ten, above the
    // nine named in the notice, so it brings the P84 notice, filter and suffix.
    const Case cases[] = {
        {"01.02.0010", false, "Angebotsabgabedatei (*.d84)", "d84"},
        {"01.02.03.0010", true, "Angebotsabgabedatei (*.p84)", "p84"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oz);
        RecordingWizard fresh;
        // Each case overwrites format.xlsx with a single position at row 8.
        fresh.workbookToOpen =
            QString::fromStdString(savePricedWorkbook(folder / "format.xlsx", {{c.oz, "Position", 1, "St", 2}}));
        fresh.start();
        fresh.openStep().openButton->click();
        fresh.openStep().nextButton->click();
        fresh.projectStep().firstRowSpin->setValue(8);
        fresh.checkRowEntry();
        fresh.projectStep().tenderNameEdit->setText(QStringLiteral("Kita Neubau"));
        fresh.projectStep().clientNameEdit->setText(QStringLiteral("Stadt"));
        fresh.projectStep().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
        fresh.projectStep().nextButton->click();

        ASSERT_EQ(fresh.shown.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(fresh.shown[0].text, "Da die Länge der Positionsnummer 9 Stellen überschreitet,\n\n"
                                           "wird eine P84-Datei im GAEB2000-Format erstellt.");
        }
        auto& step3 = fresh.saveStep();
        EXPECT_EQ(fresh.currentStep(), &step3);
        EXPECT_EQ(step3.tenderNameField->text(), "Kita Neubau");
        EXPECT_EQ(step3.clientNameField->text(), "Stadt");
        EXPECT_EQ(step3.bidderNameField->text(), "Bau GmbH");
        // Step 3 lists the columns the wizard reads: A to D one each, and the prices in E and F
        // together.
        const char* list[][2] = {{"Positionsnummern", "A"},
                                 {"Positionstexte", "B"},
                                 {"Mengen", "C"},
                                 {"Mengeneinheiten", "D"},
                                 {"Preise", "E und F"}};
        ASSERT_EQ(step3.columnList->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(step3.columnList->item(row, 0)->text(), QString::fromUtf8(list[row][0]));
            EXPECT_EQ(step3.columnList->item(row, 1)->text(), QString::fromUtf8(list[row][1]));
        }

        // bidFileToChoose is empty here, so the save dialog acts as cancelled. The dialog's setup
        // is still recorded, no file is made and Weiter stays off.
        step3.saveAsButton->click();  // cancelled: nothing changes
        ASSERT_EQ(fresh.saveDialogs.size(), 1u);
        EXPECT_EQ(fresh.saveDialogs[0].title, "Datei speichern");
        EXPECT_EQ(fresh.saveDialogs[0].filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(fresh.saveDialogs[0].defaultSuffix, QString::fromUtf8(c.suffix));
        EXPECT_TRUE(step3.saveAsButton->isEnabled());
        EXPECT_FALSE(step3.nextButton->isEnabled());
        // Hidden so the windows of one case do not stay on screen into the next.
        step3.hide();
        fresh.preview()->hide();
    }
}

TEST_F(WizardFlow, MovesKeepTheWindowsInOnePlace)
{
    open(kBid);
    // Weiter carries step 1's position to step 2, and Zurück carries step 2's position back to
    // step 1. Only the current step is visible.
    wizard.openStep().move(120, 90);
    wizard.openStep().nextButton->click();
    EXPECT_EQ(wizard.projectStep().pos(), QPoint(120, 90));
    EXPECT_TRUE(wizard.projectStep().isVisible());
    EXPECT_FALSE(wizard.openStep().isVisible());

    wizard.projectStep().move(60, 40);
    wizard.projectStep().backButton->click();
    EXPECT_EQ(wizard.openStep().pos(), QPoint(60, 40));
    EXPECT_TRUE(wizard.openStep().isVisible());
    EXPECT_FALSE(wizard.projectStep().isVisible());

    wizard.openStep().nextButton->click();
    checkRow(8);
    enterNames();
    wizard.projectStep().nextButton->click();
    // The last position, 60/40, holds from step 2 to 3 and back again.
    EXPECT_EQ(wizard.saveStep().pos(), QPoint(60, 40));
    wizard.saveStep().backButton->click();
    EXPECT_EQ(wizard.currentStep(), &wizard.projectStep());
    EXPECT_EQ(wizard.projectStep().pos(), QPoint(60, 40));
    // Going back from step 3 keeps the earlier row check, so no new check is needed to go on.
    EXPECT_TRUE(wizard.projectStep().nextButton->isEnabled()) << "the checked row still holds";
}

TEST_F(WizardFlow, TheBidFileIsCreatedEmptyAndGoesWhenGoingBack)
{
    toStepThree(kBid);
    auto& step3 = wizard.saveStep();
    wizard.bidFileToChoose = bidPath("angebot.d84");
    // Choosing the name creates the bid file at once, empty, before any content is written. Save
    // As then turns off and Weiter on.
    step3.saveAsButton->click();
    EXPECT_TRUE(wizard.shown.empty());
    EXPECT_EQ(step3.bidFileEdit->text(), wizard.bidFileToChoose);
    EXPECT_FALSE(step3.saveAsButton->isEnabled());
    EXPECT_TRUE(step3.nextButton->isEnabled());
    ASSERT_TRUE(fs::exists(folder / "angebot.d84"));

    EXPECT_EQ(fs::file_size(folder / "angebot.d84"), 0u);

    // Zurück deletes that empty file and clears the field and the output path, so step 3 starts
    // over.
    step3.backButton->click();
    EXPECT_EQ(wizard.currentStep(), &wizard.projectStep());
    EXPECT_FALSE(fs::exists(folder / "angebot.d84")) << "no empty bid file is left to be sent";
    EXPECT_TRUE(step3.bidFileEdit->text().isEmpty());
    EXPECT_TRUE(step3.saveAsButton->isEnabled());
    EXPECT_FALSE(step3.nextButton->isEnabled());
    EXPECT_TRUE(wizard.outputPath().empty());
}

TEST_F(WizardFlow, ABidFileThatCannotBeCreatedIsReported)
{
    toStepThree(kBid);
    // The folder "fehlt" does not exist in the scratch folder, so creating the file fails with
    // ENOENT.
    wizard.bidFileToChoose = bidPath("fehlt/angebot.d84");
    wizard.saveStep().saveAsButton->click();
    ASSERT_EQ(wizard.shown.size(), 1u);
    // The message is the path, " kann nicht erstellt werden!", a carriage return, then the
    // system's text for the error.
    EXPECT_EQ(wizard.shown[0].text, wizard.bidFileToChoose.toStdString() + " kann nicht erstellt werden!\r" +
                                        common::systemErrorText(ENOENT));
    // The expected system text is the German one for a missing file or folder.
    EXPECT_NE(wizard.shown[0].text.find("existiert nicht"), std::string::npos);
    // Step 3 stays as it was, so another name can be chosen.
    EXPECT_TRUE(wizard.saveStep().saveAsButton->isEnabled());
    EXPECT_FALSE(wizard.saveStep().nextButton->isEnabled());
    EXPECT_EQ(wizard.currentStep(), &wizard.saveStep());
}

TEST_F(WizardFlow, AWholeRunWritesTheBidFileOfTheFormat)
{
    struct Case {
        const char* firstOz;
        const char* secondOz;
        BidFormat format;
        const char* fileName;
        const char* fileStart;
    };
    // A D84 file starts with its fixed first record and a P84 file with the GAEB begin tag. The
    // numbers' length selects the format, as in step 2's check.
    const Case cases[] = {
        {"01.02.0010", "01.02.0020", BidFormat::D84, "angebot.d84", "00        84L"},
        {"01.02.03.0010", "01.02.03.0020", BidFormat::P84, "angebot.p84", "#begin[GAEB]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        RecordingWizard fresh;
        // Runs steps 1 to 3 with the scripted entries and stops at the create step of the format
        // the numbers select.
        auto& step4 = readyToCreate(
            fresh,
            savePricedWorkbook(folder / "lauf.xlsx",
                               {{c.firstOz, "Mauerwerk", 12.5, "m2", 10.0}, {c.secondOz, "Putz", 3.0, "m2", 20.0}}),
            bidPath(c.fileName));
        ASSERT_EQ(fresh.currentStep(), &step4);
        ASSERT_EQ(fresh.chosenFormat(), c.format);
        step4.createButton->click();

        const std::string bid = testsupport::readFile(folder / c.fileName);
        EXPECT_TRUE(bid.starts_with(c.fileStart)) << bid.substr(0, 40);
        // Only P84 shows a message, the notice from step 2.
        EXPECT_EQ(fresh.shown.size(), c.format == BidFormat::P84 ? 1u : 0u) << "only the P84 notice";
        EXPECT_TRUE(fresh.reviews.empty()) << "a clean sheet goes through without the findings window";
        EXPECT_EQ(step4.rowCaption->text(), "fertig");
        EXPECT_TRUE(step4.rowText->text().isEmpty());
        EXPECT_EQ(step4.doneGauge->value(), 100);
        EXPECT_EQ(step4.leftGauge->value(), 0);
        // What the bid carries, in place of the bare "fertig": 12,5 × 10 + 3 × 20 net.
        EXPECT_TRUE(step4.resultText->isVisibleTo(&step4));
        // Net 12,5 × 10 + 3 × 20 = 185,00, VAT 19 % of that is 35,15, and gross is 220,15. Both
        // positions carry a price.
        EXPECT_EQ(step4.resultText->text(),
                  QString::fromStdString("Angebotsdatei geschrieben: " + (folder / c.fileName).string() +
                                         "\n2 Positionen, davon 2 bepreist\nNettosumme: 185,00 Euro\n"
                                         "Mehrwertsteuer 19 %: 35,15 Euro\nBruttosumme: 220,15 Euro"));
        // The window grows by resultHeight to make room for the result text, while the width stays
        // 392.
        EXPECT_EQ(step4.size(), QSize(392, CreateStep::clientHeight + CreateStep::resultHeight));
        EXPECT_FALSE(step4.createButton->isEnabled());
        EXPECT_TRUE(step4.closeButton->isEnabled());
        EXPECT_EQ(step4.windowTitle(), step4.caption());
        // Finishing does not end the program. Only Schließen requests the end.
        EXPECT_EQ(fresh.endRequests, 0);

        step4.closeButton->click();
        EXPECT_EQ(fresh.endRequests, 1);
        step4.hide();
    }
}

TEST_F(WizardFlow, AWorkbookFromAnXmlTenderOffersX84AndWritesItIntoTheTender)
{
    // The tender sets two levels of length 2 and an item length of 4. Its two items carry the same
    // quantities and units as kBid's priced rows.
    const char* tenderXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.3"><Award><DP>83</DP><BoQ ID="B"><BoQInfo>
<BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn><BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>
<BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn></BoQInfo><BoQBody><BoQCtgy ID="A" RNoPart="1"><BoQBody>
<BoQCtgy ID="AB" RNoPart="2"><BoQBody><Itemlist><Item ID="I1" RNoPart="10"><Qty>12.5</Qty><QU>m2</QU></Item>
<Item ID="I2" RNoPart="20"><Qty>3</Qty><QU>m2</QU></Item></Itemlist></BoQBody></BoQCtgy></BoQBody></BoQCtgy>
</BoQBody></BoQ></Award></GAEB>
)";
    // The tender lies beside the workbook in the scratch folder.
    const fs::path tender = folder / "kita.x83";
    testsupport::writeFile(tender, tenderXml);
    // The workbook names its source as the converter records it.
    toStepThreeFrom(saveWithSource({{"GAEB-Quelldatei", "kita.x83"},
                                    {"GAEB-Quellpfad", "/anderswo/kita.x83"},
                                    {"GAEB-Format", "GAEB DA XML"},
                                    {"GAEB-Phase", "83"}}));
    // The recorded source path "/anderswo/kita.x83" does not exist. The test expects the wizard to
    // propose the file of the same name in the workbook's folder instead.
    EXPECT_TRUE(wizard.offersX84());
    EXPECT_TRUE(wizard.projectStep().addressShown()) << "an X84 names the bidder with the address";

    wizard.bidFileToChoose = bidPath("kita.x84");
    wizard.tenderToChoose = QString::fromStdString(tender.string());
    wizard.saveStep().saveAsButton->click();
    ASSERT_EQ(wizard.saveDialogs.size(), 1u);
    // With X84 offered, the save dialog lists X84 first and D84 as the alternative.
    EXPECT_EQ(wizard.saveDialogs[0].filter, "Angebotsabgabedatei (*.x84);;Angebotsabgabedatei (*.d84)");
    EXPECT_EQ(wizard.saveDialogs[0].defaultSuffix, "x84");
    ASSERT_EQ(wizard.tenderProposals.size(), 1u);
    EXPECT_EQ(wizard.tenderProposals[0], QString::fromStdString(tender.string())) << "found beside the workbook";
    EXPECT_EQ(wizard.saveStep().tenderFileField->text(), "Ausschreibung: kita.x83");
    EXPECT_EQ(wizard.chosenFormat(), BidFormat::X84);

    wizard.saveStep().nextButton->click();
    auto& step4 = wizard.createStep(BidFormat::X84);
    ASSERT_EQ(wizard.currentStep(), &step4);
    step4.createButton->click();
    const std::string bid = testsupport::readFile(folder / "kita.x84");
    EXPECT_NE(bid.find("<DP>84</DP>"), std::string::npos) << (wizard.shown.empty() ? "" : wizard.shown[0].text);
    // The XML carries the unit price 10 and the total 125 with a decimal point, and the street
    // from step 2's entries.
    EXPECT_NE(bid.find("<UP>10.000</UP>"), std::string::npos);
    EXPECT_NE(bid.find("<IT>125.00</IT>"), std::string::npos);
    EXPECT_NE(bid.find("<Street>Hauptstraße 1</Street>"), std::string::npos);
    // Comparing the tender before and after shows it is left unchanged on disk.
    EXPECT_EQ(testsupport::readFile(tender), tenderXml) << "the tender is only read";
    step4.closeButton->click();
    step4.hide();
}

TEST_F(WizardFlow, TheBiddersAddressIsAskedForAnX84AndRememberedForTheNextBid)
{
    // A workbook of a GAEB 90 tender: no address in step 2.
    openSaved(savePricedWorkbook(folder / "angebot.xlsx", kBid));
    EXPECT_FALSE(wizard.projectStep().addressShown());
    EXPECT_FALSE(wizard.projectStep().streetEdit->isVisible());

    // One from an XML tender: the address shows, taken from the last bid, and the window
    // grows by it.
    wizard.remembered.bidderName = "Bau GmbH";
    wizard.remembered.bidderStreet = "Alte Straße 2";
    wizard.remembered.bidderPostcode = "54321";
    wizard.remembered.bidderCity = "Altstadt";
    // The height is measured while the address is still hidden.
    const int height = wizard.projectStep().height();
    toStepThreeFrom(saveWithSource({{"GAEB-Quelldatei", "kita.x83"}, {"GAEB-Format", "GAEB DA XML"}, {"GAEB-Phase", "83"}}));
    EXPECT_TRUE(wizard.projectStep().addressShown());
    EXPECT_EQ(wizard.projectStep().height(), height + wizard::windows::ProjectStep::addressHeight);
    // A street longer than the X84 takes stays whole in the field and is refused below.
    wizard.projectStep().streetEdit->setText(QString(41, QLatin1Char('x')));
    EXPECT_EQ(wizard.projectStep().streetEdit->text().size(), 41);

    // Without a city the X84 is refused in step 3, saying what is missing.
    wizard.projectStep().cityEdit->clear();
    // The click checks the X84 entries before any dialog. With two problems it shows the list,
    // opens no tender dialog and creates no file.
    wizard.bidFileToChoose = bidPath("kita.x84");
    wizard.saveStep().saveAsButton->click();
    ASSERT_FALSE(wizard.shown.empty());
    EXPECT_NE(wizard.shown.back().text.find("- Ort (--bidder-city)"), std::string::npos) << wizard.shown.back().text;
    EXPECT_NE(
        wizard.shown.back().text.find("Straße und Hausnummer (--bidder-street): höchstens 40 Zeichen, eingegeben 41"),
        std::string::npos)
        << wizard.shown.back().text;
    // No tender was proposed, so the tender dialog never opened.
    EXPECT_TRUE(wizard.tenderProposals.empty());
    EXPECT_FALSE(fs::exists(folder / "kita.x84"));
    EXPECT_FALSE(wizard.saveStep().nextButton->isEnabled());
    wizard.saveStep().hide();
}

TEST_F(WizardFlow, CancellingTheTenderKeepsStepThreeWithoutABidFile)
{
    // The recorded tender fehlt.x83 does not exist, and tenderToChoose is empty, so the tender
    // dialog is cancelled.
    toStepThreeFrom(
        saveWithSource({{"GAEB-Quelldatei", "fehlt.x83"}, {"GAEB-Format", "GAEB DA XML"}, {"GAEB-Phase", "83"}}));
    wizard.bidFileToChoose = bidPath("kita.x84");
    wizard.saveStep().saveAsButton->click();
    ASSERT_EQ(wizard.tenderProposals.size(), 1u);
    EXPECT_TRUE(wizard.tenderProposals[0].endsWith("fehlt.x83")) << "the recorded name, though not found";
    EXPECT_FALSE(wizard.saveStep().nextButton->isEnabled());
    // Cancelling the tender leaves no bid file, though a bid path was chosen.
    EXPECT_FALSE(fs::exists(folder / "kita.x84"));
    wizard.saveStep().hide();
}

TEST_F(WizardFlow, AStoppedRunEndsTheProgramFromStepOne)
{
    // Row 9 has a quantity and prices but no ordinal number: the check's error.
    toStepThree({{"01.02.0010", "Mauerwerk", 12.5, "m2", 10.0}, {"", "ohne Nummer", 2.0, "m", 5.0}});
    wizard.bidFileToChoose = bidPath("angebot.d84");
    // Creating the empty bid file, going on, and then creating the bid runs the check on the
    // sheet.
    wizard.saveStep().saveAsButton->click();
    wizard.saveStep().nextButton->click();
    wizard.createStep(BidFormat::D84).createButton->click();

    // No hand is queued, so the timer set in reviewFindings presses Zurück on the window.
    ASSERT_EQ(wizard.reviews.size(), 1u) << "the findings window came first";
    ASSERT_EQ(wizard.reviews[0].size(), 1u);
    EXPECT_TRUE(wizard.reviews[0][0].isError());
    EXPECT_EQ(wizard.reviews[0][0].sheetRow, 9);
    ASSERT_EQ(wizard.shown.size(), 1u);
    EXPECT_EQ(wizard.shown[0].icon, common::Icon::Error);
    EXPECT_TRUE(wizard.shown[0].text.starts_with("Die Angebotsprüfung hat Fehler gefunden (zuerst Zeile 9: Fehler: "))
        << wizard.shown[0].text;
    EXPECT_TRUE(wizard.shown[0].text.ends_with("Programmabbruch!")) << wizard.shown[0].text;
    // Nothing is left under the chosen name, neither the empty placeholder nor a partial bid.
    EXPECT_FALSE(fs::exists(folder / "angebot.d84")) << "neither a truncated nor an empty bid under the name";
    // markedRow is recorded at the moment the box is shown.
    EXPECT_EQ(wizard.shown[0].markedRow, 9) << "the preview shows the row while the message is up";
    // Stopping returns to step 1, hides steps 2 to 4, turns off Erstellen and requests the end
    // once.
    EXPECT_EQ(wizard.currentStep(), &wizard.openStep());
    EXPECT_TRUE(wizard.openStep().isVisible());
    for (QWidget* step : {static_cast<QWidget*>(&wizard.projectStep()), static_cast<QWidget*>(&wizard.saveStep()),
                          static_cast<QWidget*>(&wizard.createStep(BidFormat::D84))})
        EXPECT_FALSE(step->isVisible());
    EXPECT_FALSE(wizard.createStep(BidFormat::D84).createButton->isEnabled());
    EXPECT_EQ(wizard.endRequests, 1);
}

}  // namespace
