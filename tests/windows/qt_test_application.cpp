/*
 * Provides the shared scaffolding for the window tests: one QApplication created on demand, a main
 * window subclass whose message boxes, save dialog and document opening are driven by public
 * queues and flags, and a URL recorder that takes over the desktop's file, http and https handlers
 * while an OpenedUrls object lives. RecordingMainWindow gives the base class a factory for a run
 * display that calls beforeLongStep ahead of each long step. Queued answers are taken from the
 * front, one per call.
 */
#include "qt_test_application.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QObject>

#include <cstdlib>

namespace windows_test {

namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

UrlRecorder& recorder()
{
    // Created once and never destroyed, so the object registered as URL handler stays valid for
    // the whole process.
    static UrlRecorder* r = new UrlRecorder;
    return *r;
}

// The run display that runs `beforeLongStep` ahead of each long step.
class WatchedRunDisplay : public converter::windows::RunDisplay {
public:
    WatchedRunDisplay(const Widgets& widgets, converter::windows::DisplayWindow& window,
                      const std::function<void()>& beforeLongStep)
        : RunDisplay(widgets, window), beforeLongStep_(beforeLongStep)
    {
    }

    void runLongStep(const std::function<void()>& work) override
    {
        // The hook runs first, on the caller's thread, and then the base class does the step's
        // work.
        if (beforeLongStep_) beforeLongStep_();
        RunDisplay::runLongStep(work);
    }

private:
    // Refers to the window's member, so a hook assigned after construction is still the one that
    // runs.
    const std::function<void()>& beforeLongStep_;
};

}  // namespace

// The display refers to `beforeLongStep`, which is built after the window it derives from;
// the first long step comes once the window is whole.
RecordingMainWindow::RecordingMainWindow()
    : MainWindow(
          [this](const converter::windows::RunDisplay::Widgets& widgets, converter::windows::DisplayWindow& window) {
              return std::make_unique<WatchedRunDisplay>(widgets, window, beforeLongStep);
          },
          nullptr)
{
}

void ensureApplication()
{
    if (QApplication::instance()) return;
    // A QT_QPA_PLATFORM already set in the environment is kept, so the tests can run on a real
    // display.
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_windows";
    static char* argv[] = {name, nullptr};
    // Static storage keeps argc and argv alive as long as the application that refers to them.
    static QApplication* application = new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvaro 2.20.05"));
    (void)application;
}

common::Answer RecordingMainWindow::showMessage(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    shown.push_back({text, icon, buttons});
    if (onMessage) onMessage(shown.back());
    // Ok-only messages answer Ok without touching the queue; any other message takes the next
    // queued answer, or Yes once the queue is empty.
    if (buttons == common::Buttons::Ok) return common::Answer::Ok;
    if (answers.empty()) return common::Answer::Yes;
    common::Answer a = answers.front();
    answers.pop_front();
    return a;
}

QString RecordingMainWindow::showSaveDialog(const QString& suggested)
{
    saveDialogSuggestions.push_back(suggested);
    // An empty string means the dialog was cancelled.
    if (saveDialogAnswers.empty()) return {};
    QString answer = saveDialogAnswers.front();
    saveDialogAnswers.pop_front();
    return answer;
}

bool RecordingMainWindow::openDocument(const QString& path)
{
    // When programForDocuments is false the base method is never called, so nothing is opened.
    return programForDocuments && MainWindow::openDocument(path);
}

OpenedUrls::OpenedUrls()
{
    // Clearing here gives each OpenedUrls an empty list, even though the recorder is shared by all
    // of them.
    recorder().urls.clear();
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder(), "open");
}

OpenedUrls::~OpenedUrls()
{
    // Removing the handlers gives these schemes back to the desktop's defaults.
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

const std::vector<QUrl>& OpenedUrls::urls() const { return recorder().urls; }

}  // namespace windows_test

#include "qt_test_application.moc"
