// Step 4's display while a bid is written, and the wizard's place on the desktop: the
// gauges and caption per row, the elapsed time, the row under work, what the end of a run
// shows, staying above the preview while the program is not active, and Qt's own texts
// in German.
#include "wizard_test_support.hpp"

#include "common/windows/german_translations.hpp"
#include "wizard/windows/create_step.hpp"
#include "wizard/windows/open_step.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

#include <gtest/gtest.h>

using namespace wizardwindows_test;
using wizard::BidFormat;
using wizard::windows::CreateStep;

namespace {

class StepFour : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    RecordingWizard wizard;
};

TEST_F(StepFour, ProgressFillsTheGaugesAndTheCaption)
{
    struct Case {
        BidFormat format;
        std::int64_t row;
        int percent;
        const char* title;
    };
    // Of 200 table rows; the share is rounded down.
    const Case cases[] = {
        {BidFormat::D84, 0, 0, "Erstelle D84.. 0%"},
        {BidFormat::D84, 51, 25, "Erstelle D84.. 25%"},
        {BidFormat::P84, 199, 99, "Erstelle P84.. 99%"},
        {BidFormat::P84, 200, 100, "Erstelle P84.. 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CreateStep& step = wizard.createStep(c.format);
        step.setProgressMaximum(200);
        step.setProgress(c.row);
        EXPECT_EQ(step.doneGauge->value(), c.percent);
        EXPECT_EQ(step.leftGauge->value(), 100 - c.percent);
        EXPECT_EQ(step.windowTitle(), QString::fromUtf8(c.title));
    }
}

TEST_F(StepFour, ElapsedTimeWithoutLeadingZeros)
{
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 Min : 00 Sek"}, {9'999, "0 Min : 09 Sek"}, {70'000, "1 Min : 10 Sek"}, {3'600'000, "60 Min : 00 Sek"}};
    CreateStep& step = wizard.createStep(BidFormat::D84);
    EXPECT_EQ(step.elapsedText->text(), "0 Min : 00 Sek");
    for (const Case& c : cases) {
        step.showElapsed(c.ms);
        EXPECT_EQ(step.elapsedText->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(StepFour, RowUnderWorkShowsWhenTheWindowsRepaintAndBeforeAMessage)
{
    CreateStep& step = wizard.createStep(BidFormat::D84);
    EXPECT_EQ(step.rowCaption->text(), "Bearbeite Zeile");
    step.setStatus("17");
    step.message("Fehlende Positionsnummer in der Zeile 18", common::Icon::Error);
    EXPECT_EQ(step.rowText->text(), "17");
    ASSERT_EQ(wizard.shown.size(), 1u);
    EXPECT_EQ(wizard.shown[0].icon, common::Icon::Error);
}

TEST_F(StepFour, TheEndOfARunShowsWhatTheBidCarriesOrLetsItStartAgain)
{
    using wizard::BidEnd;
    const std::string sums = "\n3 Positionen, davon 2 bepreist\nNettosumme: 133,25 Euro\n"
                             "Mehrwertsteuer 19 %: 25,32 Euro\nBruttosumme: 158,57 Euro";
    // A path of many folders wraps over three lines or more.
    const std::string deepPath = "/home/bieter/Dokumente/Ausschreibungen/2026/Kindertagesstaette-Neubau-Musterhausen/"
                                 "Angebote/Unterlagen-fuer-die-Submission/Fassung-vom-15-Dezember/endgueltig/"
                                 "Angebot-Kita-Neubau-Los-3.d84";
    struct Case {
        const char* name;
        BidEnd end;
        std::string path;
        int notes;
        std::string result;  // empty: no result shown
        bool createAgain;
    };
    const Case cases[] = {
        {"vollständig", BidEnd::Complete, "/angebote/kita.d84", 0,
         "Angebotsdatei geschrieben: /angebote/kita.d84" + sums, false},
        {"ein Hinweis", BidEnd::CompleteWithNotes, "/angebote/kita.d84", 1,
         "Angebotsdatei geschrieben: /angebote/kita.d84" + sums + "\nmit 1 Hinweis der Angebotsprüfung", false},
        {"drei Hinweise", BidEnd::CompleteWithNotes, deepPath, 3,
         "Angebotsdatei geschrieben: " + deepPath + sums + "\nmit 3 Hinweisen der Angebotsprüfung", false},
        {"zurück", BidEnd::Declined, "", 3, "", true},
        {"abgebrochen", BidEnd::Stopped, "", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWizard fresh;
        CreateStep& step = fresh.createStep(BidFormat::D84);
        step.startRun();
        step.setProgressMaximum(10);
        step.setProgress(4);
        wizard::BidOutcome outcome;
        outcome.end = c.end;
        if (outcome.written()) outcome.summary = {c.path, 3, 2, 13325, 2532, 15857, 19, "Euro", {}};
        outcome.findings.resize(static_cast<std::size_t>(c.notes));
        step.finishRun(outcome, common::LocaleSettings::german());

        EXPECT_EQ(step.resultText->isVisibleTo(&step), !c.result.empty());
        if (c.result.empty()) {
            EXPECT_EQ(step.size(), QSize(392, CreateStep::clientHeight));
        } else {
            EXPECT_EQ(step.resultText->text(), QString::fromStdString(c.result));
            EXPECT_EQ(step.rowCaption->text(), "fertig");
            // Every line can be read: the label holds the wrapped text, and the window the label.
            EXPECT_GE(step.resultText->height(), step.resultText->heightForWidth(step.resultText->width()));
            EXPECT_GE(step.height(), CreateStep::clientHeight + CreateStep::resultHeight);
            EXPECT_LE(step.resultText->geometry().bottom() + step.statusBar()->sizeHint().height(), step.height());
            EXPECT_EQ(step.width(), 392);
        }
        EXPECT_EQ(step.createButton->isEnabled(), c.createAgain);
        EXPECT_TRUE(step.closeButton->isEnabled());
        EXPECT_EQ(step.windowTitle(), step.caption()) << "no percentage left in the caption";
        if (c.createAgain) {
            EXPECT_EQ(step.doneGauge->value(), 0);
            EXPECT_EQ(step.leftGauge->value(), 100);
        }
    }
}

TEST_F(StepFour, AnInactiveProgramKeepsItsWindowOnTopWithoutMovingIt)
{
    wizard.start();
    auto& step = wizard.openStep();
    step.move(140, 110);
    const QPoint before = step.pos();

    wizard.applicationStateChanged(Qt::ApplicationInactive);
    ASSERT_NE(step.windowHandle(), nullptr);
    EXPECT_TRUE(step.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(step.pos(), before);
    EXPECT_TRUE(step.isVisible());

    wizard.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(step.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(step.pos(), before);
    step.hide();
}

TEST(WizardApplication, QtOwnTextsAreGermanWhenTheTranslationsAreInstalled)
{
    ensureApplication();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm"))) GTEST_SKIP() << "qt6-translations-l10n is missing";
    ASSERT_TRUE(common::windows::installGermanTranslations(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), "Datei&name:");
}

}  // namespace
