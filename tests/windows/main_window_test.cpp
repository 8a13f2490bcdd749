// The main window without a run: controls and their defaults, the file field and OK,
// the command line, quitting, the elapsed time, the moving bars, the status line.
#include "qt_test_application.hpp"

#include "converter/windows/check_window.hpp"
#include "converter/windows/moving_bar.hpp"
#include "support/test_support.hpp"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using converter::windows::MainWindow;
using converter::windows::MovingBar;
using windows_test::RecordingMainWindow;

namespace {

// Each test gets a fresh recording main window and its own temporary folder, which is removed
// together with its files when the fixture ends.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows_test::ensureApplication();
        window = std::make_unique<RecordingMainWindow>();
        ASSERT_TRUE(folder.isValid());
    }

    // Looks a child up by object name; a missing child is reported with its name as a non-fatal
    // failure and null is returned.
    template <class T> T* control(const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Creates or overwrites a file in the temporary folder and returns its path; the content only
    // makes the file exist, and calling it twice with the same name gives the same path.
    QString existingFile(const char* name = "bill.d83")
    {
        QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("00\r\n");
        return path;
    }

    // Button1 is the OK button; its enabled state is how these tests read whether the field names
    // an existing file.
    bool okEnabled() { return control<QPushButton>("Button1")->isEnabled(); }

    QTemporaryDir folder;
    std::unique_ptr<RecordingMainWindow> window;
};

TEST_F(MainWindowTest, CaptionSizeAndFrame)
{
    EXPECT_EQ(window->windowTitle(), "Lumvaro");
    // The client area is fixed at 394 by 436 pixels; the layout test relies on 436 as the lower
    // bound for the controls.
    EXPECT_EQ(window->centralWidget()->size(), QSize(394, 436));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the size is fixed";
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(MainWindowTest, ShownCentredWithFocusOnOpen)
{
    window->show();
    QRect screen = window->screen()->availableGeometry();
    // Centring allows up to 2 pixels of rounding in total across x and y.
    EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    // Focus starts on the open button, Button2, not on OK.
    EXPECT_EQ(window->focusWidget(), control<QWidget>("Button2"));
    window->hide();
}

TEST_F(MainWindowTest, CheckWindowShownWithoutBlocking)
{
    auto* check = window->findChild<converter::windows::CheckWindow*>();
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isVisible());
    // showCheckWindow changes visibility directly, so no event loop has to run between the calls.
    window->runDisplay().showCheckWindow(true);
    EXPECT_TRUE(check->isVisible());
    window->runDisplay().showCheckWindow(false);
    EXPECT_FALSE(check->isVisible());
}

TEST_F(MainWindowTest, ControlsTopToBottomWithTheirTextsAndDefaults)
{
    struct Expected {
        const char* name;
        const char* text;
        bool checked;
    };
    // Of the check boxes only CheckBox2 and CheckBox3 start checked, and of the two radios
    // Vorlage1 starts checked.
    const Expected checkBoxes[] = {
        {"OnlyShortText", "nur Kurztexte exportieren", false},
        {"CheckBox1", "den Hinweistext exportieren", false},
        {"CheckBox2", "fehlerhafte Zeilen protokollieren und filtern", true},
        {"CheckBox3", "berechnete Preise auf 2 Nachkommastellen runden", true},
        {"CheckBox4", "Tabellenblatt mit Zwischensummen erstellen", false},
    };
    for (const auto& e : checkBoxes) {
        auto* box = control<QCheckBox>(e.name);
        EXPECT_EQ(box->text().toStdString(), e.text) << e.name;
        EXPECT_EQ(box->isChecked(), e.checked) << e.name;
    }
    const Expected radios[] = {
        {"Vorlage1", "Vorlage mit Kalkulationsspalten verwenden", true},
        {"Vorlage2", "Vorlage ohne Kalkulationsspalten erwünscht", false},
    };
    for (const auto& e : radios) {
        auto* radio = control<QRadioButton>(e.name);
        EXPECT_EQ(radio->text().toStdString(), e.text) << e.name;
        EXPECT_EQ(radio->isChecked(), e.checked) << e.name;
    }
    EXPECT_EQ(control<QLabel>("Label1")->text(), "GAEB-Datei:");
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(control<QLabel>("StaticText1")->text(), "0 Min : 00 Sek");
    EXPECT_EQ(control<QPushButton>("Button1")->text(), "&OK");
    EXPECT_EQ(control<QPushButton>("Button2")->text(), "Ö&ffnen..");
    EXPECT_EQ(control<QPushButton>("Button3")->text(), "B&eenden");
    EXPECT_FALSE(okEnabled());
    // The status line starts hidden, yet it already holds the running text.
    EXPECT_TRUE(control<QLabel>("Label4")->isHidden());
    EXPECT_EQ(control<QLabel>("Label4")->text(), "Konvertierung läuft. Bitte warten..");

    // What the options say before anyone touches them.
    converter::ConversionOptions defaults;
    // options() reads the controls, so comparing each field with a default-built ConversionOptions
    // proves that the control defaults and the struct defaults agree.
    converter::ConversionOptions o = window->options();
    EXPECT_EQ(o.exportNotes, defaults.exportNotes);
    EXPECT_EQ(o.logFaultyLines, defaults.logFaultyLines);
    EXPECT_EQ(o.onlyShortText, defaults.onlyShortText);
    EXPECT_EQ(o.roundPrices, defaults.roundPrices);
    EXPECT_EQ(o.useCalcColumns, defaults.useCalcColumns);
    EXPECT_EQ(o.createSubtotals, defaults.createSubtotals);

    // Top to bottom in the client area.
    const char* order[] = {"Label1",    "Edit1",     "StaticText1", "OnlyShortText", "CheckBox1",
                           "CheckBox2", "CheckBox3", "CheckBox4",   "Vorlage1", "Vorlage2",
                           "Button1",   "Label4",    "Gauge1",      "ProgressBar1"};
    // Each control's top edge, mapped into the central widget, must lie strictly below the
    // previous one; starting from -1 lets the first control sit at y = 0.
    int lastY = -1;
    for (const char* name : order) {
        auto* w = control<QWidget>(name);
        int y = w->mapTo(window->centralWidget(), QPoint(0, 0)).y();
        EXPECT_GT(y, lastY) << name;
        lastY = y;
    }
    // The last control must end inside the 436-pixel client area.
    EXPECT_LE(lastY + control<QWidget>("ProgressBar1")->height(), 436);
}

TEST_F(MainWindowTest, OptionsFollowTheControls)
{
    control<QCheckBox>("OnlyShortText")->setChecked(true);
    control<QCheckBox>("CheckBox1")->setChecked(true);
    control<QCheckBox>("CheckBox2")->setChecked(false);
    control<QCheckBox>("CheckBox3")->setChecked(false);
    control<QCheckBox>("CheckBox4")->setChecked(true);
    // Checking only Vorlage2 must also clear Vorlage1, since the two radios exclude each other.
    control<QRadioButton>("Vorlage2")->setChecked(true);
    converter::ConversionOptions o = window->options();
    EXPECT_TRUE(o.onlyShortText);
    EXPECT_TRUE(o.exportNotes);
    EXPECT_FALSE(o.logFaultyLines);
    EXPECT_FALSE(o.roundPrices);
    EXPECT_TRUE(o.createSubtotals);
    EXPECT_FALSE(o.useCalcColumns) << "the two templates are one radio group";
    EXPECT_FALSE(control<QRadioButton>("Vorlage1")->isChecked());
}

TEST_F(MainWindowTest, HintsStayOnScreenSixSeconds)
{
    struct Hint {
        const char* name;
        const char* text;
    };
    const Hint hints[] = {
        {"CheckBox1", "erstellt eine zusätzliche Tabelle mit dem gesamten Hinweistext"},
        {"CheckBox2", "wenn aktiv, dann wird eine zusätzliche Tabelle erstellt,\n"
                      "in der die defekten Zeilen aufgelistet werden"},
        {"CheckBox3", "die Funktion „RUNDEN“ der Tabellenkalkulation für die berechneten Preise verwenden"},
        {"CheckBox4", "erstellt eine Tabelle mit den  Bereichsummen"},
        {"Vorlage1", "die Spalten „Basispreis“ und „Faktor“ für die Berechnung des "
                          "Einzepreises benutzen"},
        {"Vorlage2", "keine Kalkulationsspalten erstellen"},
        {"Button2", "die zu konvertierende Datei wählen"},
    };
    for (const auto& h : hints) {
        auto* w = control<QWidget>(h.name);
        EXPECT_EQ(w->toolTip().toStdString(), h.text) << h.name;
        // toolTipDuration is in milliseconds, so 6000 keeps each hint up for six seconds.
        EXPECT_EQ(w->toolTipDuration(), 6000) << h.name;
    }
    // OnlyShortText is the one control checked here that has no hint.
    EXPECT_TRUE(control<QWidget>("OnlyShortText")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, MenuHelpAndInfoWithHints)
{
    QList<QAction*> actions = window->menuBar()->actions();
    // Exactly two top-level menu entries, each with its own tooltip.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Hilfe");
    EXPECT_EQ(actions[0]->toolTip(), "PDF-Hilfe");
    EXPECT_EQ(actions[1]->text(), "?");
    EXPECT_EQ(actions[1]->toolTip(), "Programminfo");
}

TEST_F(MainWindowTest, HelpOpensTheGuideBesideTheProgram)
{
    // The guide is looked for beside the executable, not in the working directory.
    EXPECT_EQ(MainWindow::helpFilePath(), QCoreApplication::applicationDirPath() + "/lumvadoc.pdf");
    windows_test::OpenedUrls opened;
    window->openManual();
    // The result depends on whether the guide exists beside the test binary: if so it is opened
    // once as a local file URL and no message appears; if not, nothing is opened and one message
    // names the missing file.
    if (QFile::exists(MainWindow::helpFilePath())) {
        ASSERT_EQ(opened.urls().size(), 1u);
        EXPECT_EQ(opened.urls()[0], QUrl::fromLocalFile(MainWindow::helpFilePath()));
        EXPECT_TRUE(window->shown.empty());
    } else {
        EXPECT_TRUE(opened.urls().empty());
        ASSERT_EQ(window->shown.size(), 1u);
        EXPECT_NE(window->shown[0].text.find("lumvadoc.pdf"), std::string::npos);
    }
}

TEST_F(MainWindowTest, HelpWithoutAProgramForPdfFilesSaysSoAndNamesTheGuide)
{
    // The guide stands where the help menu looks first; put there for the test when the
    // build has not.
    const QString guide = MainWindow::helpFilePath();
    // Only a guide that this test created is removed again, so a guide already in place is left as
    // it was; the content is just a PDF header line.
    const bool placedHere = !QFile::exists(guide);
    if (placedHere) testsupport::writeFile(guide.toStdString(), "%PDF-1.4\n");
    // With programForDocuments false, the recording window's openDocument reports failure without
    // calling the base class, as on a desktop with no program for PDF files.
    window->programForDocuments = false;
    window->openManual();
    if (placedHere) QFile::remove(guide);

    ASSERT_EQ(window->shown.size(), 1u);
    // Parts are separated by \r, which the message box turns into line breaks, and the path uses
    // native separators; the \r\r leaves an empty line before the advice.
    EXPECT_EQ(window->shown[0].text,
              "Es wurde kein Programm für PDF-Dateien gefunden, das die Hilfedatei öffnen kann:\r" +
                  QDir::toNativeSeparators(guide).toStdString() +
                  "\r\rInstallieren Sie ein Programm zum Anzeigen von PDF-Dateien, oder öffnen Sie die Datei mit "
                  "einem vorhandenen.");
}

TEST_F(MainWindowTest, OkOnlyForAnExistingFile)
{
    auto* edit = control<QLineEdit>("Edit1");
    struct Case {
        const char* what;
        QString text;
        bool enabled;
    };
    // The cases run in order against the same field, so each result must depend on the current
    // text alone: an existing file enables OK, a missing file, a folder and an empty field disable
    // it, and an existing file enables it again.
    const Case cases[] = {
        {"existing file", existingFile(), true}, {"missing file", folder.filePath("missing.d83"), false},
        {"a folder", folder.path(), false},      {"existing file again", existingFile(), true},
        {"empty field", QString(), false},
    };
    for (const auto& c : cases) {
        edit->setText(c.text);
        EXPECT_EQ(okEnabled(), c.enabled) << c.what;
    }
}

TEST_F(MainWindowTest, TheStatusLineSaysWhyOkIsDisabled)
{
    auto* edit = control<QLineEdit>("Edit1");
    auto* label = control<QLabel>("Label4");
    // Only a missing file or a folder gets a reason in the status line; an existing file and an
    // empty field both hide it.
    const struct {
        QString text;
        const char* status;  ///< nothing: the status line is hidden
    } cases[] = {
        {folder.filePath("missing.d83"), "Die Datei gibt es nicht."},
        {folder.path(), "Der Name bezeichnet einen Ordner, keine Datei."},
        {existingFile(), nullptr},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        edit->setText(c.text);
        EXPECT_EQ(label->isHidden(), c.status == nullptr) << c.text.toStdString();
        if (c.status) {
            EXPECT_EQ(label->text().toStdString(), c.status);
        }
    }
}

TEST_F(MainWindowTest, CommandLineFillsTheFieldAndStartsNothing)
{
    QString path = existingFile();
    // The list follows argv: the first entry is the program name, the second the file path.
    window->takeCommandLine({"lumvaro", path});
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), path);
    EXPECT_TRUE(okEnabled());
    // Taking the command line only fills the field: no conversion starts, no message is shown and
    // the program does not end.
    EXPECT_FALSE(window->running());
    EXPECT_FALSE(window->programEnded());
    EXPECT_TRUE(window->shown.empty());
    EXPECT_TRUE(control<QLabel>("Label4")->isHidden());
}

TEST_F(MainWindowTest, CommandLineWithoutAFile)
{
    window->takeCommandLine({"lumvaro", folder.filePath("missing.d83")});
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), folder.filePath("missing.d83"));
    EXPECT_FALSE(okEnabled());

    // A command line with only the program name leaves the field empty; a second window keeps the
    // first window's text from affecting the result.
    auto other = std::make_unique<RecordingMainWindow>();
    other->takeCommandLine({"lumvaro"});
    EXPECT_EQ(other->findChild<QLineEdit*>("Edit1")->text(), "");
}

TEST_F(MainWindowTest, QuitEndsTheProgramWithoutAskingWithAndWithoutAFile)
{
    // Runs once with a file in the field and once without, each on a fresh window so that the
    // ended state of one run cannot carry into the other.
    for (bool withFile : {true, false}) {
        RecordingMainWindow w;
        if (withFile) w.takeCommandLine({"lumvaro", existingFile()});
        bool requested = false;
        // The connection has w as its sender, so Qt drops it when w is destroyed at the end of the
        // iteration.
        QObject::connect(&w, &MainWindow::endRequested, [&] { requested = true; });
        ASSERT_NE(w.spreadsheetHost(), nullptr);
        w.quitProgram();
        EXPECT_TRUE(requested) << withFile;
        EXPECT_TRUE(w.programEnded()) << withFile;
        // Quitting releases the spreadsheet host, so spreadsheetHost() returns null afterwards.
        EXPECT_EQ(w.spreadsheetHost(), nullptr) << "the host is released";
        EXPECT_TRUE(w.shown.empty()) << "no spreadsheet program runs outside, so no question";
    }
}

TEST_F(MainWindowTest, HostStartsWithOneSingleSheetWorkbook)
{
    host::Application* app = window->spreadsheetHost();
    ASSERT_NE(app, nullptr);
    // A new window already owns a host holding one workbook of one sheet, kept minimized, and
    // creating it shows no message.
    EXPECT_EQ(app->workbookCount(), 1);
    EXPECT_EQ(app->activeWorkbook().sheetCount(), 1);
    EXPECT_EQ(app->windowState, host::xl::Minimized);
    EXPECT_TRUE(window->shown.empty());
}

TEST_F(MainWindowTest, ElapsedTime)
{
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    // Milliseconds are cut down to whole seconds, never rounded, so 9,999 ms shows 09 Sek, and
    // minutes are not capped at 59, so 3,600,000 ms reads 60 Min; for 187,000 ms, 187 s gives 187
    // / 60 = 3 minutes and 187 % 60 = 7 seconds, padded to 07.
    const Case cases[] = {
        {0, "0 Min : 00 Sek"},      {999, "0 Min : 00 Sek"},     {9'000, "0 Min : 09 Sek"},
        {9'999, "0 Min : 09 Sek"},  {59'000, "0 Min : 59 Sek"},  {60'000, "1 Min : 00 Sek"},
        {70'000, "1 Min : 10 Sek"}, {187'000, "3 Min : 07 Sek"}, {3'600'000, "60 Min : 00 Sek"},
    };
    auto* text = control<QLabel>("StaticText1");
    for (const auto& c : cases) {
        window->runDisplay().showElapsedTime(c.ms);
        EXPECT_EQ(text->text().toStdString(), c.text) << c.ms;
    }
}

TEST_F(MainWindowTest, MovingBarsRunAgainstEachOther)
{
    auto* gauge1 = control<MovingBar>("Gauge1");
    auto* gauge2 = control<MovingBar>("Gauge2");
    EXPECT_EQ(gauge1->value(), 0);
    EXPECT_TRUE(gauge1->isHidden());
    // Gauge1 starts hidden at 0 and Gauge2 at the shared maximum of 190, so the two bars start at
    // opposite ends.
    EXPECT_EQ(gauge2->value(), 190);
    EXPECT_EQ(gauge1->maximum(), 190);
    EXPECT_EQ(gauge2->maximum(), 190);
    // Gauge1 climbs by 20 and stops at its end, then starts again; Gauge2 the other way.
    const int expected1[] = {20, 40, 60, 80, 100, 120, 140, 160, 180, 190, 0, 20};
    const int expected2[] = {170, 150, 130, 110, 90, 70, 50, 30, 10, 0, 190, 170};
    for (int step = 0; step < 12; ++step) {
        window->runDisplay().moveBars();
        EXPECT_EQ(gauge1->value(), expected1[step]) << step;
        EXPECT_EQ(gauge2->value(), expected2[step]) << step;
    }
}

TEST_F(MainWindowTest, StatusIsCentredInItsPanel)
{
    auto* label = control<QLabel>("Label4");
    auto* panel = control<QWidget>("Panel1");
    for (const char* status : {"Layout-Formatierung..", "Formatiere das Tabellenblatt „Positionsteil“..", "x"}) {
        window->runDisplay().setStatus(status);
        EXPECT_EQ(label->text().toStdString(), status);
        // The label is sized to its text and placed at half the panel's free width, using integer
        // division; this must hold for a short text, a long one and a single character.
        EXPECT_EQ(label->x(), (panel->width() - label->width()) / 2) << status;
        EXPECT_EQ(label->width(), label->sizeHint().width()) << status;
    }
}

TEST_F(MainWindowTest, ProgressFollowsTheRun)
{
    auto* bar = control<QProgressBar>("ProgressBar1");
    EXPECT_FALSE(bar->isHidden());
    window->runDisplay().setProgressMaximum(10);
    window->runDisplay().stepProgress();
    window->runDisplay().stepProgress();
    // Two steps after setting the maximum give 2, so the bar counts up from zero.
    EXPECT_EQ(bar->value(), 2);
    // Stepping at the maximum leaves the value at 10.
    window->runDisplay().setProgress(10);
    window->runDisplay().stepProgress();
    EXPECT_EQ(bar->value(), 10) << "never beyond the maximum";
}

TEST_F(MainWindowTest, EmptyFieldStartsNoRun)
{
    // With an empty field, startConversion starts no run, leaves the source path empty and shows
    // no message.
    window->startConversion();
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(window->sourcePath().empty());
    EXPECT_TRUE(window->shown.empty());
}

}  // namespace
