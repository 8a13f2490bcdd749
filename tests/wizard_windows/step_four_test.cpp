// Step 4's display while a bid is written, and the wizard's place on the desktop: the
// gauges and caption per row, the elapsed time, the row under work, staying above the
// preview while the program is not active, and Qt's own texts in German.
#include "wizard_test_support.hpp"

#include "common/windows/german_translations.hpp"
#include "wizard/windows/create_step.hpp"
#include "wizard/windows/open_step.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QProgressBar>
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
        {0, "0 Min : 0 Sek"}, {9'999, "0 Min : 9 Sek"}, {70'000, "1 Min : 10 Sek"}, {3'600'000, "60 Min : 0 Sek"}};
    CreateStep& step = wizard.createStep(BidFormat::D84);
    EXPECT_EQ(step.elapsedText->text(), "0 Min : 0 Sek");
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
