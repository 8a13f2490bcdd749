// Pressing OK: runs that return to idle, runs that end the program, the path cut, and
// what the window shows at the end: the workbook opened before the closing message, the
// save dialog when the workbook cannot be saved beside the source, no workbook without a bill.
#include "qt_test_application.hpp"

#include "converter/windows/moving_bar.hpp"
#include "support/gaeb90_bills.hpp"
#include "support/test_support.hpp"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using converter::windows::MovingBar;
using windows_test::RecordingMainWindow;

namespace {

class ConversionRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows_test::ensureApplication();
        window = std::make_unique<RecordingMainWindow>();
        folder = testsupport::scratchDir();
    }

    template <class T> T* control(const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void pressOk(const fs::path& file)
    {
        control<QLineEdit>("Edit1")->setText(QString::fromStdString(file.string()));
        window->startConversion();
    }

    /// Idle: every control usable again, OK as the file field says, no clock running; the
    /// status line says why nothing was converted, or is hidden.
    void expectIdle(const char* status = nullptr)
    {
        EXPECT_FALSE(window->running());
        EXPECT_FALSE(window->programEnded());
        for (const char* name : {"Button2", "Button3", "DateiBox", "Textoptionen", "Tabellenoptionen"})
            EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;
        for (QAction* a : window->menuBar()->actions()) EXPECT_TRUE(a->isEnabled());
        auto* label = control<QLabel>("Label4");
        if (status) {
            EXPECT_FALSE(label->isHidden());
            EXPECT_EQ(label->text().toStdString(), status);
        } else {
            EXPECT_TRUE(label->isHidden());
        }
        EXPECT_TRUE(control<QWidget>("Gauge1")->isHidden());
        ASSERT_NE(window->spreadsheetHost(), nullptr);
    }

    /// A sample copied into the scratch folder, so that the workbook can be saved beside it.
    fs::path copiedSample(const std::string& relative)
    {
        fs::path source = testsupport::sample(relative);
        fs::path target = folder / source.filename();
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        return target;
    }

    fs::path folder;
    std::unique_ptr<RecordingMainWindow> window;
};

TEST_F(ConversionRunTest, FileOfNoKnownKindIsToldInTheStatusLineAndReturnsToIdle)
{
    fs::path file = folder / "letter.txt";
    testsupport::writeFile(file, "Sehr geehrte Damen und Herren,\r\nanbei das LV.\r\n");
    pressOk(file);
    EXPECT_TRUE(window->shown.empty());
    expectIdle("Die Datei ist keine GAEB-Datei.");
    EXPECT_TRUE(control<QPushButton>("Button1")->isEnabled());
}

TEST_F(ConversionRunTest, MissingFileIsReportedAndReturnsToIdle)
{
    fs::path file = folder / "weg.d83";
    pressOk(file);
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].text, file.string() + " kann nicht geöffnet werden!");
    EXPECT_EQ(window->shown[0].icon, common::Icon::Error);
    expectIdle("Die Datei gibt es nicht.");
    EXPECT_FALSE(control<QPushButton>("Button1")->isEnabled());
}

TEST_F(ConversionRunTest, PathIsCutTo250Characters)
{
    // 300 characters with umlauts: the cut counts characters, not bytes.
    std::string name(300 - folder.string().size() - 1, 'x');
    for (std::size_t i = 0; i < name.size(); i += 7) name.replace(i, 1, "ü");
    fs::path file = folder / name;
    std::string typed = file.string();
    pressOk(file);
    std::string cut = window->sourcePath();
    EXPECT_EQ(common::codePointCount(cut), 250u);
    EXPECT_EQ(typed.rfind(cut, 0), 0u) << "the first 250 characters";
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].text, cut + " kann nicht geöffnet werden!");
}

TEST_F(ConversionRunTest, RefusedGaeb90PhaseReturnsToIdle)
{
    std::string record00 = "00        85" + std::string(62, ' ') + "000001";
    fs::path file = folder / "phase85.d85";
    testsupport::writeFile(file, record00 + "\r\n");
    bool lockedDuringRun = false;
    window->onMessage = [&](const RecordingMainWindow::Shown&) {
        lockedDuringRun = window->running();
        for (const char* name : {"Button1", "Button2", "Button3", "DateiBox", "Textoptionen", "Tabellenoptionen"})
            lockedDuringRun = lockedDuringRun && !control<QWidget>(name)->isEnabled();
        for (QAction* a : window->menuBar()->actions()) lockedDuringRun = lockedDuringRun && !a->isEnabled();
    };
    pressOk(file);
    EXPECT_TRUE(lockedDuringRun) << "menu, buttons and group boxes are disabled while the run works";
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].text, "Die Austauschphase 85\rwird nicht unterstützt!");
    expectIdle("Die Austauschphase der Datei wird nicht unterstützt.");
}

struct SampleCase {
    const char* name;
    const char* sample;
    bool movingBars;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.sample; }

class SampleRunTest : public ConversionRunTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleRunTest, ConversionOpensTheWorkbookAndEndsTheProgram)
{
    REQUIRE_SAMPLES();
    fs::path file = copiedSample(GetParam().sample);
    windows_test::OpenedUrls opened;
    bool endRequested = false;
    QObject::connect(window.get(), &converter::windows::MainWindow::endRequested, [&] { endRequested = true; });
    pressOk(file);

    ASSERT_FALSE(window->shown.empty());
    EXPECT_NE(window->shown.back().text.find("Konvertierung abgeschlossen."), std::string::npos)
        << window->shown.back().text;
    ASSERT_EQ(opened.urls().size(), 1u);
    fs::path saved = opened.urls()[0].toLocalFile().toStdString();
    EXPECT_EQ(saved.parent_path(), folder);
    EXPECT_EQ(saved.extension(), ".xlsx");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(endRequested);
    EXPECT_TRUE(window->programEnded());
    EXPECT_FALSE(window->running());
    EXPECT_EQ(control<QLabel>("Label4")->text(), "Konvertierung abgeschlossen..");
    EXPECT_TRUE(control<QProgressBar>("ProgressBar1")->isHidden());
    auto* gauge1 = control<MovingBar>("Gauge1");
    EXPECT_EQ(!gauge1->isHidden(), GetParam().movingBars);
    if (GetParam().movingBars) {
        EXPECT_EQ(gauge1->value(), 190);
        EXPECT_EQ(control<MovingBar>("Gauge2")->value(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleRunTest,
                         ::testing::Values(SampleCase{"Gaeb90", "gaeb90/request.d83", false},
                                           SampleCase{"Gaeb2000", "gaeb2000/request.p83", false},
                                           SampleCase{"GaebXml",
                                                      "xml/3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83", true}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(ConversionRunTest, Gaeb2000WithAnUnreadPhaseLeavesOnlyQuit)
{
    fs::path file = folder / "phase86.p86";
    testsupport::writeFile(file, "#begin[GAEB]\r\n#begin[GAEBInfo]\r\n[Version]1.2[end]\r\n"
                                 "#end[GAEBInfo]\r\n#begin[Vergabe]\r\n[DP]86[end]\r\n"
                                 "#end[Vergabe]\r\n#end[GAEB]\r\n");
    pressOk(file);
    ASSERT_FALSE(window->shown.empty());
    EXPECT_EQ(window->shown.back().text, "--- GAEB 2000 ---\nKann die Austauschphase von " + file.string() +
                                             " nicht ermitteln!\nProgrammabbruch.");
    EXPECT_FALSE(window->programEnded()) << "the user ends it with the quit button";
    EXPECT_TRUE(control<QPushButton>("Button3")->isEnabled());
    for (const char* name : {"Button1", "Button2", "DateiBox", "Textoptionen", "Tabellenoptionen"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(window->spreadsheetHost(), nullptr);
    EXPECT_TRUE(control<QLabel>("Label4")->isHidden());
    window->quitProgram();
    EXPECT_TRUE(window->programEnded());
}

}  // namespace

namespace {

TEST_F(ConversionRunTest, ClockWaitsWhileTheRulesQuestionIsOpen)
{
    REQUIRE_SAMPLES();
    fs::path file = copiedSample("gaeb90/Flechtingen GS AA.d83");
    auto* clock = window->findChild<QTimer*>("Timer1");
    ASSERT_NE(clock, nullptr);
    int questions = 0;
    bool clockStoodDuringQuestion = false;
    window->answers = {common::Answer::No};
    window->onMessage = [&](const RecordingMainWindow::Shown& shown) {
        if (shown.buttons != common::Buttons::YesNo) return;
        ++questions;
        clockStoodDuringQuestion = !clock->isActive();
    };
    control<QLineEdit>("Edit1")->setText(QString::fromStdString(file.string()));
    window->startConversion();
    ASSERT_EQ(questions, 1);
    EXPECT_TRUE(clockStoodDuringQuestion);
    EXPECT_EQ(window->shown[0].text,
              "Sätze mit s.g. vertraglichen Regelungen gefunden.\rSollen sie mit exportiert werden?");
}

}  // namespace

namespace {

// A GAEB 90 bill with one position, enough for a whole run.
std::string gaeb90BillWithAPosition()
{
    auto line = [](std::string body, int number) {
        body.resize(74, ' ');
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06d", number);
        return body + digits + "\r\n";
    };
    std::string record00 = "00        83L";
    record00.resize(62, ' ');
    return line(record00 + "1122PPPP090 ", 1) + line("01Testbill", 2) +
           line("2101010010 NNN         00000125500m2", 3) + line("25Wand streichen", 4) + line("99", 5);
}

class SavingTest : public ConversionRunTest {
protected:
    void SetUp() override
    {
        ConversionRunTest::SetUp();
        // The source's folder vanishes once the bill is read, as a removed CD would:
        // the workbook cannot be saved beside it.
        sourceFolder = folder / "cd";
        fs::create_directories(sourceFolder);
        source = sourceFolder / "LV Schule.d83";
        testsupport::writeFile(source, gaeb90BillWithAPosition());
        window->beforeLongStep = [this] { fs::remove_all(sourceFolder); };
    }

    std::vector<fs::path> workbooksIn(const fs::path& where)
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(where))
            if (entry.path().extension() == ".xlsx") found.push_back(entry.path());
        return found;
    }

    fs::path sourceFolder, source;
};

TEST_F(SavingTest, AFailedSaveOffersTheSaveDialogAndSavesWhereTheUserChose)
{
    windows_test::OpenedUrls opened;
    const fs::path chosen = folder / "anderswo.xlsx";
    window->saveDialogAnswers = {QString::fromStdString(chosen.string())};
    pressOk(source);

    ASSERT_EQ(window->saveDialogSuggestions.size(), 1u);
    EXPECT_EQ(fs::path(window->saveDialogSuggestions[0].toStdString()).filename(), "LV Schule.xlsx");
    EXPECT_TRUE(fs::exists(chosen));
    ASSERT_EQ(window->shown.size(), 2u);
    EXPECT_EQ(window->shown[0].text.rfind(
                  "Die Arbeitsmappe kann nicht gespeichert werden:\r" + (sourceFolder / "LV Schule.xlsx").string(), 0),
              0u)
        << window->shown[0].text;
    EXPECT_NE(window->shown[1].text.find("Die Arbeitsmappe ist gespeichert: " + chosen.string()), std::string::npos)
        << window->shown[1].text;
    ASSERT_EQ(opened.urls().size(), 1u);
    EXPECT_EQ(opened.urls()[0].toLocalFile().toStdString(), chosen.string());
    EXPECT_TRUE(window->programEnded());
}

TEST_F(SavingTest, CancellingTheSaveDialogIsReportedAsNotSaved)
{
    windows_test::OpenedUrls opened;
    pressOk(source);

    EXPECT_EQ(window->saveDialogSuggestions.size(), 1u);
    EXPECT_TRUE(workbooksIn(folder).empty());
    EXPECT_TRUE(opened.urls().empty());
    ASSERT_EQ(window->shown.size(), 2u);
    EXPECT_EQ(window->shown[0].text.rfind("Die Arbeitsmappe kann nicht gespeichert werden:\r", 0), 0u);
    EXPECT_EQ(window->shown[1].text, "Die Arbeitsmappe wurde nicht gespeichert.");
    for (const auto& m : window->shown) EXPECT_EQ(m.text.find("Konvertierung abgeschlossen"), std::string::npos);
    EXPECT_TRUE(window->programEnded());
}

TEST_F(ConversionRunTest, WorkbookOpensBeforeTheClosingMessageAndTheClockCountsWhileSaving)
{
    fs::path file = folder / "LV.d83";
    testsupport::writeFile(file, gaeb90BillWithAPosition());
    windows_test::OpenedUrls opened;
    auto* clock = window->findChild<QTimer*>("Timer1");
    std::vector<bool> clockWhileSaving;
    window->beforeLongStep = [&] { clockWhileSaving.push_back(clock->isActive()); };
    std::size_t openedAtClosingMessage = 0;
    bool clockAtClosingMessage = true;
    window->onMessage = [&](const RecordingMainWindow::Shown& shown) {
        if (shown.text.find("Konvertierung abgeschlossen.") == std::string::npos) return;
        openedAtClosingMessage = opened.urls().size();
        clockAtClosingMessage = clock->isActive();
    };
    pressOk(file);

    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(openedAtClosingMessage, 1u) << "the workbook is open when the closing message comes";
    EXPECT_EQ(clockWhileSaving, std::vector<bool>{true});
    EXPECT_FALSE(clockAtClosingMessage);
    EXPECT_EQ(opened.urls().size(), 1u);
    EXPECT_EQ(control<QLabel>("Label4")->text(), "Konvertierung abgeschlossen..");
}

struct NoBillCase {
    const char* name;
    const char* file;
    const char* content;
    const char* reason;  ///< a part of the reason the message gives
};

void PrintTo(const NoBillCase& c, std::ostream* os) { *os << c.name; }

class NoBillRunTest : public ConversionRunTest, public ::testing::WithParamInterface<NoBillCase> {};

TEST_P(NoBillRunTest, SaysWhyInOneBoxSavesNothingAndKeepsTheWindowOpen)
{
    const NoBillCase& c = GetParam();
    fs::path file = folder / c.file;
    testsupport::writeFile(file, c.content);
    windows_test::OpenedUrls opened;
    pressOk(file);

    EXPECT_FALSE(fs::exists(folder / (file.stem().string() + ".xlsx")));
    EXPECT_TRUE(opened.urls().empty());
    ASSERT_EQ(window->shown.size(), 1u);
    const std::string& text = window->shown[0].text;
    EXPECT_EQ(text.rfind("Die Datei " + file.string() +
                             " enthält kein lesbares Leistungsverzeichnis.\r"
                             "Es wurde keine Arbeitsmappe gespeichert.\r\r",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(window->shown[0].icon, common::Icon::Error);
    expectIdle("Die Datei enthält kein lesbares Leistungsverzeichnis.");
    EXPECT_TRUE(control<QPushButton>("Button1")->isEnabled()) << "another file, or this one mended, can follow";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NoBillRunTest,
    ::testing::Values(NoBillCase{"NotWellFormed", "kaputt.x83", "<?xml version=\"1.0\"?>\n<GAEB><Award><DP>83</DP>\n",
                                 "Die Datei ist in Zeile 2, Spalte 25 kein wohlgeformtes XML-Dokument"},
                      NoBillCase{"HeaderWithoutPositions", "kopf.x83",
                                 "<?xml version=\"1.0\"?>\n<GAEB><PrjInfo><NamePrj>Halle</NamePrj></PrjInfo>"
                                 "<Award><DP>83</DP></Award></GAEB>\n",
                                 "Sie enthält Kopfdaten, aber keine Positionen"}),
    [](const ::testing::TestParamInfo<NoBillCase>& info) { return std::string(info.param.name); });

TEST_F(ConversionRunTest, WhileABoxIsOpenTheStatusLineAndTheBarSayThatTheRunWaits)
{
    // A record of no known type: the faulty-lines box comes after the whole file was read.
    std::string bill = testsupport::gaeb90BillWithAPosition();
    const std::string closing = testsupport::gaeb90Line("99", 5);
    bill.insert(bill.size() - closing.size(), testsupport::gaeb90Line("7Xkein Satz dieser Art", 5));
    fs::path file = folder / "fehlerhaft.d83";
    testsupport::writeFile(file, bill);
    QString statusDuringBox, barTextDuringBox;
    bool barTextShown = false;
    window->onMessage = [&](const RecordingMainWindow::Shown& shown) {
        if (shown.text.rfind("Es wurden fehlerhafte Sätze", 0) != 0) return;
        statusDuringBox = control<QLabel>("Label4")->text();
        auto* bar = control<QProgressBar>("ProgressBar1");
        barTextShown = bar->isTextVisible();
        barTextDuringBox = bar->text();
    };
    pressOk(file);

    ASSERT_EQ(window->shown.size(), 2u);
    EXPECT_EQ(window->shown[0].icon, common::Icon::Warning);
    EXPECT_EQ(statusDuringBox, "Die Konvertierung wartet, bis Sie die Meldung bestätigen..");
    EXPECT_TRUE(barTextShown);
    EXPECT_EQ(barTextDuringBox, "angehalten");
    // The program says once that it ends: in the closing message.
    int ends = 0;
    for (const auto& m : window->shown)
        if (m.text.find("Das Programm wird jetzt beendet.") != std::string::npos) ++ends;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(window->shown[1].text.rfind("Konvertierung mit 1 Hinweis abgeschlossen.", 0), 0u) << window->shown[1].text;
}

TEST_F(ConversionRunTest, AWorkbookThatNoProgramOpensIsNamedInTheClosingMessage)
{
    fs::path file = folder / "LV.d83";
    testsupport::writeFile(file, gaeb90BillWithAPosition());
    window->programForDocuments = false;
    pressOk(file);

    ASSERT_EQ(window->shown.size(), 1u);
    const std::string saved = (folder / "LV.xlsx").string();
    EXPECT_NE(window->shown[0].text.find("Die Arbeitsmappe ist gespeichert: " + saved +
                                         "\r\rSie wurde nicht geöffnet, weil kein Programm für Arbeitsmappen "
                                         "(.xlsx) eingerichtet ist."),
              std::string::npos)
        << window->shown[0].text;
    EXPECT_TRUE(window->programEnded());
}

TEST_F(ConversionRunTest, MissingQuantitiesComeInOneListNamingOzAndRow)
{
    REQUIRE_SAMPLES();
    fs::path file = copiedSample("xml/Musterdatei_2004-001.X83");
    windows_test::OpenedUrls opened;
    pressOk(file);

    ASSERT_EQ(window->shown.size(), 2u);
    EXPECT_EQ(window->shown[0].icon, common::Icon::Warning);
    EXPECT_EQ(window->shown[0].text.rfind("Hinweise zu den Positionen (4):\r"
                                          "Position 1.10.30.0010 (Zeile 298): keine Menge angegeben\r",
                                          0),
              0u)
        << window->shown[0].text;
    EXPECT_EQ(window->shown[1].text.rfind("Konvertierung mit 4 Hinweisen abgeschlossen.", 0), 0u)
        << window->shown[1].text;
}

}  // namespace
