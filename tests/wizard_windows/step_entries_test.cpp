// Steps 2 and 3 as a bidder meets them: "Weiter" checked on arrival and the status line
// saying why it is not there, the tab order, entries refused in words instead of cut, the
// format named in step 3 with its fields readable, and the empty bid file of step 3 that
// does not outlive a run that did not complete.
#include "wizard_test_support.hpp"

#include "support/test_support.hpp"

#include "wizard/entry_checks.hpp"
#include "wizard/windows/create_step.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"
#include "wizard/windows/project_step.hpp"
#include "wizard/windows/save_step.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace wizardwindows_test;
using wizard::windows::ProjectStep;
namespace fs = std::filesystem;

namespace {

const std::vector<PositionRow> kBid = {
    {"01.02.0010", "Mauerwerk", 12.5, "m2", 10.0},
    {"01.02.0020", "Putz", 3.0, "m2", 20.0},
};

class StepEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        folder = testsupport::scratchDir();
    }

    ProjectStep& step2() { return wizard.projectStep(); }

    /// Step 2, arrived at from step 1 with `rows` opened.
    void toStepTwo(const std::vector<PositionRow>& rows)
    {
        wizard.workbookToOpen = QString::fromStdString(savePricedWorkbook(folder / "angebot.xlsx", rows));
        wizard.start();
        wizard.openStep().openButton->click();
        wizard.openStep().nextButton->click();
    }
    void enterNames()
    {
        step2().tenderNameEdit->setText(QStringLiteral("Kita Neubau"));
        step2().clientNameEdit->setText(QStringLiteral("Stadt Musterhausen"));
        step2().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
    }
    void toStepThree(const std::vector<PositionRow>& rows)
    {
        toStepTwo(rows);
        enterNames();
        step2().nextButton->click();
        ASSERT_EQ(wizard.currentStep(), &wizard.saveStep());
    }
    QString statusLine() { return control<QLabel>(step2(), "statusLine")->text(); }
    /// Step 2 of a wizard of its own, with `kBid` opened and the project's names given.
    ProjectStep& namedStepTwo(RecordingWizard& fresh)
    {
        fresh.workbookToOpen = QString::fromStdString(savePricedWorkbook(folder / "angebot.xlsx", kBid));
        fresh.start();
        fresh.openStep().openButton->click();
        fresh.openStep().nextButton->click();
        ProjectStep& step = fresh.projectStep();
        step.tenderNameEdit->setText(QStringLiteral("Kita"));
        step.clientNameEdit->setText(QStringLiteral("Stadt"));
        step.bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
        return step;
    }

    fs::path folder;
    RecordingWizard wizard;
};

TEST_F(StepEntries, WeiterIsCheckedOnArrivalAndTheStatusLineSaysWhyNot)
{
    // Row 8 holds the first position: "Weiter" is there at once.
    toStepTwo(kBid);
    EXPECT_TRUE(step2().nextButton->isEnabled());
    EXPECT_TRUE(statusLine().isEmpty());

    // Row 8 holds a remark: "Weiter" stays disabled, and the status line says why.
    RecordingWizard other;
    other.workbookToOpen = QString::fromStdString(
        savePricedWorkbook(folder / "vorbemerkung.xlsx", {{"", "Vorbemerkung", 0, "", 0}, kBid[0]}));
    other.start();
    other.openStep().openButton->click();
    other.openStep().nextButton->click();
    ProjectStep& step = other.projectStep();
    EXPECT_FALSE(step.nextButton->isEnabled());
    EXPECT_EQ(control<QLabel>(step, "statusLine")->text(), "In Spalte A der Zeile 8 steht keine Ordnungszahl.");
    step.firstRowSpin->setValue(9);
    step.rowCheckTimer->stop();
    other.checkRowEntry();
    EXPECT_TRUE(step.nextButton->isEnabled());
    EXPECT_TRUE(control<QLabel>(step, "statusLine")->text().isEmpty());
    EXPECT_TRUE(other.shown.empty());
    EXPECT_TRUE(wizard.shown.empty());
}

/// The controls Tab visits from `first` on, `count` of them: the focus widget after each
/// Tab, a spin box for its inner field.
std::vector<QWidget*> tabOrder(QWidget& window, QWidget* first, const std::vector<QWidget*>& known, int count)
{
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> order;
    for (int i = 0; i < count; ++i) {
        QWidget* focus = window.focusWidget();
        for (QWidget* control : known)
            if (focus && control->isAncestorOf(focus)) focus = control;
        order.push_back(focus);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(window.focusWidget(), &tab);
    }
    return order;
}

TEST_F(StepEntries, TabGoesThroughTheFieldsTopToBottomBeforeTheButtons)
{
    toStepTwo(kBid);
    ProjectStep& step = step2();
    const std::vector<QWidget*> fields = {step.tenderNameEdit,  step.clientNameEdit, step.bidderNameEdit,
                                          step.firstRowSpin,    step.currencyEdit,   step.vatEdit,
                                          step.transferTextsBox};
    std::vector<QWidget*> order = tabOrder(step, step.tenderNameEdit, fields, static_cast<int>(fields.size()) + 1);
    std::vector<QWidget*> firstFields(order.begin(), order.begin() + static_cast<long>(fields.size()));
    EXPECT_EQ(firstFields, fields);
    EXPECT_NE(qobject_cast<QPushButton*>(order.back()), nullptr) << "the buttons after the fields";

    // With the bidder's address, its fields follow the name.
    step.showAddress(true);
    const std::vector<QWidget*> withAddress = {step.bidderNameEdit, step.streetEdit, step.postcodeEdit, step.cityEdit,
                                               step.firstRowSpin};
    EXPECT_EQ(tabOrder(step, step.bidderNameEdit, withAddress, static_cast<int>(withAddress.size())), withAddress);
    step.showAddress(false);
}

TEST_F(StepEntries, EntriesThatDoNotFitAreRefusedInWordsAndNeverCut)
{
    struct Case {
        const char* name;
        QLineEdit* const ProjectStep::*field;
        QString typed;
        const char* status;  ///< the status line begins so
        std::string refusal;
    };
    const std::string longName(61, 'x');
    wizard::BidData longTender;
    longTender.tenderName = longName;
    wizard::BidData oddCurrency;
    oddCurrency.tenderName = "Kita";
    oddCurrency.currencyCode = "€1";
    const Case cases[] = {
        {"NameOfSixtyOne", &ProjectStep::tenderNameEdit, QString::fromStdString(longName),
         "Bezeichnung der Ausschreibung: höchstens 60 Zeichen, eingegeben 61", wizard::entryLimitsCheck(longTender)},
        {"CurrencySignAndDigit", &ProjectStep::currencyEdit, QStringLiteral("€1"),
         "Kurzbezeichnung der Währung: höchstens 4 Buchstaben", wizard::entryLimitsCheck(oddCurrency)},
        {"VatBeyondTheRange", &ProjectStep::vatEdit, QStringLiteral("35"), "Mehrwertsteuer: 0 bis 30",
         wizard::vatRateRefusal("35")},
        {"VatWithTwoDecimals", &ProjectStep::vatEdit, QStringLiteral("7,55"), "Mehrwertsteuer: 0 bis 30",
         wizard::vatRateRefusal("7,55")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWizard fresh;
        ProjectStep& step = namedStepTwo(fresh);
        (step.*c.field)->setText(c.typed);
        const QString status = control<QLabel>(step, "statusLine")->text();
        EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.status))) << status.toStdString();
        step.nextButton->click();
        ASSERT_EQ(fresh.shown.size(), 1u);
        EXPECT_EQ(fresh.shown[0].text, c.refusal);
        EXPECT_EQ(fresh.currentStep(), &step) << "step 2 stays";
        EXPECT_EQ((step.*c.field)->text(), c.typed) << "what was typed stays as typed";
        step.hide();
        fresh.preview()->hide();
    }
}

TEST_F(StepEntries, VatWithOneDecimalPlaceGoesOnAsTyped)
{
    for (const char* typed : {"7,5", "7.5"}) {
        SCOPED_TRACE(typed);
        RecordingWizard fresh;
        ProjectStep& step = namedStepTwo(fresh);
        step.vatEdit->setText(QString::fromLatin1(typed));
        EXPECT_TRUE(control<QLabel>(step, "statusLine")->text().isEmpty());
        step.nextButton->click();
        EXPECT_TRUE(fresh.shown.empty());
        EXPECT_EQ(fresh.currentStep(), &fresh.saveStep());
        EXPECT_EQ(step.data().vatPercent.tenths(), 75);
        fresh.saveStep().hide();
        fresh.preview()->hide();
    }
}

TEST_F(StepEntries, StepThreeNamesTheFormatAndKeepsItsStatusLineInTheWindow)
{
    struct Case {
        const char* oz;
        const char* format;
    };
    for (const Case& c : {Case{"01.02.0010", "D84"}, Case{"01.02.03.0010", "P84"}}) {
        SCOPED_TRACE(c.oz);
        RecordingWizard fresh;
        fresh.workbookToOpen =
            QString::fromStdString(savePricedWorkbook(folder / "format.xlsx", {{c.oz, "Position", 1, "St", 2}}));
        fresh.start();
        fresh.openStep().openButton->click();
        fresh.openStep().nextButton->click();
        fresh.projectStep().tenderNameEdit->setText(QStringLiteral("Kita"));
        fresh.projectStep().clientNameEdit->setText(QStringLiteral("Stadt"));
        fresh.projectStep().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
        fresh.projectStep().nextButton->click();
        auto& step3 = fresh.saveStep();
        ASSERT_EQ(fresh.currentStep(), &step3);
        auto* panel = control<QWidget>(step3, "bidFilePanel");
        const QString format = QString::fromLatin1(c.format);
        EXPECT_EQ(panel->toolTip(), QStringLiteral("Bitte auf die Schaltfläche „Speichern unter“ klicken,\num den "
                                                   "Speicherort der %1-Datei zu wählen.")
                                        .arg(format));
        EXPECT_TRUE(panel->statusTip().contains(format + QStringLiteral("-Datei")));
        for (const char* other : {"D84", "P84", "X84"})
            if (format != QString::fromLatin1(other)) {
                EXPECT_FALSE(panel->toolTip().contains(QString::fromLatin1(other)));
            }
        // The status line's text fits the window's width.
        const QStatusBar* bar = step3.statusBar();
        EXPECT_LT(bar->fontMetrics().horizontalAdvance(panel->statusTip()), bar->width() - 8);
        step3.hide();
        fresh.preview()->hide();
    }
}

TEST_F(StepEntries, StepThreeShowsLongNamesWholeAndThePathReadOnly)
{
    toStepTwo(kBid);
    // Sixty characters, as long as a name may be.
    const QString tender = QStringLiteral("Neubau einer Kindertagesstätte mit Turnhalle, Los 2 Rohbau");
    ASSERT_LE(tender.size(), 60);
    step2().tenderNameEdit->setText(tender);
    step2().clientNameEdit->setText(QStringLiteral("Stadt Musterhausen, Amt für Gebäudewirtschaft und Bau"));
    step2().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
    step2().nextButton->click();
    auto& step3 = wizard.saveStep();
    ASSERT_EQ(wizard.currentStep(), &step3);
    for (QLabel* field : {step3.tenderNameField, step3.clientNameField, step3.bidderNameField}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_LE(field->heightForWidth(field->width()), field->height()) << "the name is not clipped";
        EXPECT_GT(field->contentsMargins().right(), 0) << "the text keeps off the right edge";
    }
    EXPECT_EQ(step3.tenderNameField->text(), tender);

    wizard.bidFileToChoose = QString::fromStdString((folder / "angebot.d84").string());
    step3.saveAsButton->click();
    EXPECT_TRUE(step3.bidFileEdit->isEnabled()) << "the path in normal contrast";
    EXPECT_TRUE(step3.bidFileEdit->isReadOnly());
    EXPECT_EQ(step3.bidFileEdit->text(), wizard.bidFileToChoose);
}

TEST_F(StepEntries, TheEmptyBidFileGoesWhenTheRunDoesNotComplete)
{
    struct Case {
        const char* name;
        std::vector<PositionRow> rows;
        const char* before;  ///< what stood under the name before step 3; nullptr: nothing
        /// What the person does once the name is taken in step 3.
        std::function<void(RecordingWizard&)> then;
        bool remains;
    };
    const auto back = [](RecordingWizard& w) { w.saveStep().backButton->click(); };
    const auto closeInStepFour = [](RecordingWizard& w) {
        w.saveStep().nextButton->click();
        w.createStep(w.chosenFormat()).closeButton->click();
    };
    const auto create = [](RecordingWizard& w) {
        w.saveStep().nextButton->click();
        w.createStep(w.chosenFormat()).createButton->click();
    };
    // A position with quantity and price but no unit: the check stops the run.
    const std::vector<PositionRow> withoutUnit = {{"01.02.0010", "Mauerwerk", 12.5, "", 10.0}};
    const Case cases[] = {
        {"Back", kBid, nullptr, back, false},
        {"BackFromANameThatStoodThere", kBid, "00 altes Angebot\r\n", back, true},
        {"ClosedInStepFour", kBid, nullptr, closeInStepFour, false},
        {"StoppedByTheCheck", withoutUnit, nullptr, create, false},
        {"StoppedOverANameThatStoodThere", withoutUnit, "", create, true},
        {"Written", kBid, nullptr, create, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bidFile = folder / (std::string(c.name) + ".d84");
        if (c.before) testsupport::writeFile(bidFile, c.before);
        RecordingWizard fresh;
        fresh.workbookToOpen = QString::fromStdString(savePricedWorkbook(folder / "angebot.xlsx", c.rows));
        fresh.start();
        fresh.openStep().openButton->click();
        fresh.openStep().nextButton->click();
        fresh.projectStep().tenderNameEdit->setText(QStringLiteral("Kita"));
        fresh.projectStep().clientNameEdit->setText(QStringLiteral("Stadt"));
        fresh.projectStep().bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
        fresh.projectStep().nextButton->click();
        fresh.bidFileToChoose = QString::fromStdString(bidFile.string());
        fresh.saveStep().saveAsButton->click();
        ASSERT_TRUE(fs::exists(bidFile));
        c.then(fresh);
        EXPECT_EQ(fs::exists(bidFile), c.remains);
        if (c.before) {
            EXPECT_EQ(testsupport::readFile(bidFile), c.before) << "what stood there stays as it was";
        } else if (c.remains) {
            EXPECT_GT(fs::file_size(bidFile), 0u) << "the bid written";
        }
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    }
}

}  // namespace
