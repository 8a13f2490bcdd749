/*
 * Starts the windowed converter: it builds the Qt application, gives it its name, version and
 * German Qt texts, makes the main window, hands it the command line and runs the event loop until
 * the window asks to end.
 */
#include "converter/windows/window_app.hpp"

#include "common/windows/german_translations.hpp"
#include "converter/windows/main_window.hpp"
#include "lumvaro_version.hpp"

#include <QApplication>

namespace converter::windows {

void setUpApplication(QCoreApplication& application)
{
    QCoreApplication::setApplicationName(QStringLiteral("Lumvaro " LUMVARO_VERSION));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMVARO_VERSION));
    common::windows::installGermanTranslations(application);
}

}  // namespace converter::windows

int runConverterWindows(int argc, char** argv)
{
    QApplication application(argc, argv);
    converter::windows::setUpApplication(application);

    converter::windows::MainWindow window;
    // Queued, so the quit is posted and only acts once the window's handler has returned to the
    // event loop.
    QObject::connect(&window, &converter::windows::MainWindow::endRequested, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.takeCommandLine(QCoreApplication::arguments());
    window.show();
    return QApplication::exec();
}
