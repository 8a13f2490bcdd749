/*
 * Provides the test doubles shared by the wizard window tests. It creates one offscreen
 * QApplication on demand and defines a RecordingWizard whose dialog and message hooks return
 * values the test has set beforehand and record what was asked. It also has helpers that drive a
 * wizard from step 1 to step 4, a synthetic mouse double click, and a saver for priced workbooks
 * in the German locale. The scripted fields must be set before the button that opens the matching
 * dialog is clicked. The findings hook arms a zero timer before entering the real modal window, so
 * the queued hand acts inside that window's loop.
 */
#include "wizard_test_support.hpp"

#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"

#include "wizard/windows/create_step.hpp"
#include "wizard/windows/findings_window.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"
#include "wizard/windows/project_step.hpp"
#include "wizard/windows/save_step.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace wizardwindows_test {

void ensureApplication()
{
    // Only one QApplication may exist per process, so later calls return at once.
    if (QApplication::instance()) return;
    // Offscreen by default, so the tests run without a display, unless the environment names a
    // platform.
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "test_wizard_windows";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bietvaro 2.20.05"));
    (void)application;
}

RecordingWizard::RecordingWizard()
{
    // Counts each end request so tests can tell whether and how often the wizard asked to quit.
    connect(this, &WizardController::endRequested, this, [this] { ++endRequests; });
}

QString RecordingWizard::chooseWorkbookPath(QWidget*, const QString&) { return workbookToOpen; }

QString RecordingWizard::chooseBidPath(QWidget*, const wizard::windows::BidFileDialogSetup& setup)
{
    saveDialogs.push_back(setup);
    return bidFileToChoose;
}

QString RecordingWizard::chooseTenderPath(QWidget*, const QString& proposed)
{
    tenderProposals.push_back(proposed);
    return tenderToChoose;
}

common::Answer RecordingWizard::showMessage(QWidget* parent, const std::string& text, common::Icon icon,
                                            common::Buttons buttons)
{
    shown.push_back(
        {text, icon, buttons, parent ? parent->windowTitle() : QString(), preview() ? preview()->markedRow() : 0});
    // An OK-only box is answered Ok. Any other takes the next queued answer, and Yes once the
    // queue is empty.
    if (buttons == common::Buttons::Ok) return common::Answer::Ok;
    if (answers.empty()) return common::Answer::Yes;
    common::Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool RecordingWizard::reviewFindings(QWidget* parent, const wizard::Bid& bid)
{
    reviews.push_back(bid.findings);
    // An empty hand if none is queued. The window is then left to the timer, which presses Zurück.
    FindingsHand hand;
    if (!findingsHands.empty()) {
        hand = std::move(findingsHands.front());
        findingsHands.pop_front();
    }
    // The window is modal: the hand can act only once the window's own loop runs, which is
    // when this zero timer fires. A window left open would wait for a person forever.
    QTimer::singleShot(0, this, [parent, hand = std::move(hand)] {
        // The window is looked up as a child of the parent first, then as the active modal widget.
        auto* window = parent->findChild<wizard::windows::FindingsWindow*>();
        if (!window) window = qobject_cast<wizard::windows::FindingsWindow*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no findings window open";
            return;
        }
        EXPECT_TRUE(window->isVisible());
        if (hand) hand(*window);
        // The hand may already have closed the window. Only a window still open gets Zurück.
        if (window->isVisible()) window->backButton->click();
    });
    // The base call shows the real window and blocks until it closes, so the timer above runs
    // inside it.
    return WizardController::reviewFindings(parent, bid);
}

void fillStepTwo(RecordingWizard& wizard)
{
    auto& step2 = wizard.projectStep();
    step2.firstRowSpin->setValue(8);
    step2.rowCheckTimer->stop();
    wizard.checkRowEntry();
    step2.tenderNameEdit->setText(QStringLiteral("Kita Neubau"));
    step2.clientNameEdit->setText(QStringLiteral("Stadt"));
    step2.bidderNameEdit->setText(QStringLiteral("Bau GmbH"));
}

wizard::windows::CreateStep& readyToCreate(RecordingWizard& wizard, const std::string& workbook,
                                           const QString& bidFile)
{
    wizard.workbookToOpen = QString::fromStdString(workbook);
    wizard.start();
    wizard.openStep().openButton->click();
    wizard.openStep().nextButton->click();
    fillStepTwo(wizard);
    wizard.projectStep().nextButton->click();
    wizard.bidFileToChoose = bidFile;
    wizard.saveStep().saveAsButton->click();
    wizard.saveStep().nextButton->click();
    // The format chosen in step 3 selects which create step is returned.
    return wizard.createStep(wizard.chosenFormat());
}

void doubleClick(QAbstractItemView& view, const QModelIndex& index)
{
    QWidget* viewport = view.viewport();
    const QPointF at = view.visualRect(index).center();
    const QPointF global = viewport->mapToGlobal(at);
    // The view takes a double click only on the index the press before it hit.
    const QEvent::Type sequence[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                     QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : sequence) {
        // Press and double click hold the left button, while releases hold none, as a real mouse
        // reports them.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

std::string savePricedWorkbook(const std::filesystem::path& path, const std::vector<PositionRow>& rows)
{
    host::Application app(common::LocaleSettings::german());
    // The German locale gives the decimal commas the preview and the tests expect.
    host::Workbook& book = app.addWorkbook();
    testsupport::fillPricedSheet(book, rows);
    host::saveWorkbookAs(book, path.string());
    return path.string();
}

}  // namespace wizardwindows_test
