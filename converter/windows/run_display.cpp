#include "converter/windows/run_display.hpp"

#include "common/windows/window_placement.hpp"
#include "converter/windows/check_window.hpp"
#include "converter/windows/moving_bar.hpp"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace converter::windows {

namespace {

const char* const runningText = "Konvertierung läuft. Bitte warten..";
// The finishing announces with this status that the run is over: the clocks stop once
// the workbook is saved.
const char* const finishedText = "Konvertierung abgeschlossen..";

// The status line while a message box waits: the run does not go on meanwhile.
const char* const waitingForAnswerText = "Die Konvertierung wartet auf Ihre Antwort..";
const char* const waitingForConfirmationText = "Die Konvertierung wartet, bis Sie die Meldung bestätigen..";
// The progress bar's text meanwhile.
const char* const pausedBarText = "angehalten";

// How often the run's progress lets the window repaint: the moving bars step every
// 200 ms, so a quarter of that keeps them smooth.
constexpr std::int64_t pumpIntervalMs = 50;

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RunDisplay::RunDisplay(const Widgets& widgets, DisplayWindow& window) : widgets_(widgets), window_(window)
{
    // At rest the status line holds the running text, hidden; the bars stand apart and
    // the progress bar is empty.
    widgets_.status->setText(QString::fromUtf8(runningText));
    centreStatusLabel();
    widgets_.status->hide();
    widgets_.leftBar->hide();
    widgets_.rightBar->setValue(gaugeMaximum);
    showIdleProgress();

    clockTimer_ = new QTimer(widgets_.window);
    clockTimer_->setObjectName(QStringLiteral("Timer1"));
    clockTimer_->setInterval(1000);
    QObject::connect(clockTimer_, &QTimer::timeout, clockTimer_, [this] { showElapsedTime(); });
    movingBarsTimer_ = new QTimer(widgets_.window);
    movingBarsTimer_->setObjectName(QStringLiteral("Timer2"));
    movingBarsTimer_->setInterval(200);
    QObject::connect(movingBarsTimer_, &QTimer::timeout, movingBarsTimer_, [this] { moveBars(); });
}

RunDisplay::~RunDisplay()
{
    // The timers belong to the window and outlive the display by a moment.
    clockTimer_->disconnect();
    movingBarsTimer_->disconnect();
}

void RunDisplay::showElapsedTime() { showElapsedTime(nowMs() - runStartMs_); }

void RunDisplay::showElapsedTime(std::int64_t elapsedMs)
{
    std::int64_t seconds = elapsedMs / 1000;
    widgets_.clock->setText(
        QStringLiteral("%1 Min : %2 Sek").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void RunDisplay::moveBars()
{
    MovingBar* left = widgets_.leftBar;
    MovingBar* right = widgets_.rightBar;
    left->setValue(left->value() >= gaugeMaximum ? 0 : left->value() + 20);
    right->setValue(right->value() <= 0 ? gaugeMaximum : right->value() - 20);
}

void RunDisplay::centreStatusLabel()
{
    widgets_.status->adjustSize();
    widgets_.status->move((widgets_.statusPanel->width() - widgets_.status->width()) / 2, 6);
}

void RunDisplay::showRunStarted()
{
    running_ = true;
    finishPending_ = false;
    window_.setControlsUsable(false);
    widgets_.status->setText(QString::fromUtf8(runningText));
    centreStatusLabel();
    widgets_.status->show();
    widgets_.progress->setRange(0, 0);
    widgets_.progress->show();
    widgets_.leftBar->setValue(0);
    widgets_.rightBar->setValue(gaugeMaximum);
    widgets_.leftBar->hide();
    runStartMs_ = nowMs();
    showElapsedTime(0);
    clockTimer_->start();
}

void RunDisplay::showMovingBars()
{
    widgets_.progress->hide();
    widgets_.leftBar->show();
    movingBarsTimer_->start();
}

void RunDisplay::showRunFinished()
{
    finishPending_ = false;
    if (!clockTimer_->isActive() && !movingBarsTimer_->isActive()) return;
    clockTimer_->stop();
    showElapsedTime();
    if (movingBarsTimer_->isActive()) {
        movingBarsTimer_->stop();
        widgets_.leftBar->setValue(gaugeMaximum);
        widgets_.rightBar->setValue(0);
    }
    widgets_.progress->hide();
    // The converter comes in front of the spreadsheet for its closing message.
    common::windows::bringToFront(*widgets_.window);
}

void RunDisplay::showIdle(const std::string& why)
{
    clockTimer_->stop();
    movingBarsTimer_->stop();
    running_ = false;
    window_.setControlsUsable(true);
    if (!why.empty()) showStatusLine(why);
    widgets_.leftBar->hide();
    widgets_.leftBar->setValue(0);
    widgets_.rightBar->setValue(gaugeMaximum);
    showIdleProgress();
    widgets_.progress->show();
}

void RunDisplay::showOnlyQuit()
{
    widgets_.progress->hide();
    widgets_.status->hide();
    running_ = false;
    window_.leaveOnlyQuit();
}

void RunDisplay::leaveRun() { running_ = false; }

void RunDisplay::endProgram() { window_.endProgram(); }

void RunDisplay::showStatusLine(const std::string& text)
{
    if (text.empty()) {
        widgets_.status->hide();
        return;
    }
    widgets_.status->setText(QString::fromStdString(text));
    centreStatusLabel();
    widgets_.status->show();
}

RunDisplay::PausedDisplay RunDisplay::pauseRunDisplay(common::Buttons buttons)
{
    QLabel* status = widgets_.status;
    QProgressBar* bar = widgets_.progress;
    PausedDisplay paused{status->text(), !status->isHidden(), bar->minimum(),
                         bar->maximum(), bar->value(),        movingBarsTimer_->isActive()};
    status->setText(
        QString::fromUtf8(buttons == common::Buttons::YesNo ? waitingForAnswerText : waitingForConfirmationText));
    centreStatusLabel();
    status->show();
    // A bar standing full or running as a marquee would say that the work goes on.
    if (paused.maximum == 0) bar->setRange(0, 1);
    if (bar->value() < bar->minimum()) bar->setValue(bar->minimum());
    bar->setFormat(QString::fromUtf8(pausedBarText));
    bar->setTextVisible(true);
    movingBarsTimer_->stop();
    return paused;
}

void RunDisplay::resumeRunDisplay(const PausedDisplay& paused)
{
    widgets_.status->setText(paused.status);
    centreStatusLabel();
    widgets_.status->setVisible(paused.statusShown);
    widgets_.progress->setTextVisible(false);
    widgets_.progress->resetFormat();
    widgets_.progress->setRange(paused.minimum, paused.maximum);
    widgets_.progress->setValue(paused.value);
    if (paused.barsMoving) movingBarsTimer_->start();
}

void RunDisplay::showIdleProgress()
{
    // Empty while idle; a run shows a marquee until it knows its maximum.
    widgets_.progress->setRange(0, 1);
    widgets_.progress->setValue(0);
}

common::Answer RunDisplay::message(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    // The closing message, or a failure after the finishing, comes when the run is over.
    if (finishPending_) showRunFinished();
    const bool runPauses = running_ && clockTimer_->isActive();
    std::optional<PausedDisplay> paused;
    if (runPauses) paused = pauseRunDisplay(buttons);
    const bool clockWaits = buttons == common::Buttons::YesNo && clockTimer_->isActive();
    if (clockWaits) clockTimer_->stop();
    common::Answer answer = window_.showMessage(text, icon, buttons);
    if (clockWaits) {
        runStartMs_ = nowMs();
        showElapsedTime(0);
        clockTimer_->start();
    }
    if (paused) resumeRunDisplay(*paused);
    return answer;
}

void RunDisplay::pumpMessages()
{
    lastPumpMs_ = nowMs();
    QCoreApplication::processEvents();
}

void RunDisplay::pumpMessagesNowAndThen()
{
    if (nowMs() - lastPumpMs_ >= pumpIntervalMs) pumpMessages();
}

void RunDisplay::runLongStep(const std::function<void()>& work)
{
    // Within a run the controls are locked already; outside one, for the step's length.
    const bool lockControls = !running_;
    if (lockControls) window_.setControlsUsable(false);
    inLongStep_ = true;

    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: the loop belongs to this thread; a quit posted before exec() starts is
        // still seen by it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop may also have ended because the application quits; the worker still uses
    // the run's state, so it is always waited for.
    worker.join();

    inLongStep_ = false;
    if (lockControls) window_.setControlsUsable(true);
    lastPumpMs_ = nowMs();
    if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> RunDisplay::chooseOtherWorkbookPath(const std::string& failedTarget)
{
    // The failed folder is of no use; the user's home folder is one they can write to.
    const QString name = QFileInfo(QString::fromStdString(failedTarget)).fileName();
    const QString chosen = window_.showSaveDialog(QDir::home().filePath(name));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

bool RunDisplay::showWorkbook(const std::string& path)
{
    if (finishPending_) showRunFinished();
    return window_.openDocument(QString::fromStdString(path));
}

void RunDisplay::beep() { QApplication::beep(); }

void RunDisplay::setBusy(bool busy) { busyCursor_.set(busy); }

void RunDisplay::setStatus(const std::string& status)
{
    showStatusLine(status);
    if (status.empty()) return;
    if (status == finishedText) finishPending_ = true;
    // A new step shows at once, also when the step before it never pumped.
    pumpMessages();
}

void RunDisplay::setProgressMaximum(std::int64_t maximum)
{
    widgets_.progress->setRange(0, static_cast<int>(std::clamp<std::int64_t>(maximum, 0, INT32_MAX)));
    widgets_.progress->setValue(0);
}

void RunDisplay::setProgress(std::int64_t position)
{
    widgets_.progress->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, widgets_.progress->maximum())));
    pumpMessagesNowAndThen();
}

void RunDisplay::stepProgress()
{
    QProgressBar* bar = widgets_.progress;
    if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
    pumpMessagesNowAndThen();
}

void RunDisplay::showCheckWindow(bool shown)
{
    if (shown)
        widgets_.checkWindow->showNow();
    else
        widgets_.checkWindow->hide();
}

}  // namespace converter::windows
