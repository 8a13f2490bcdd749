#include "converter/windows/window_app.hpp"

#include "converter/windows/main_window.hpp"

#include <QApplication>

int runConverterWindows(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvaro 2.20.05"));
    QApplication::setApplicationVersion(QStringLiteral("2.20.05"));

    converter::windows::MainWindow window;
    QObject::connect(&window, &converter::windows::MainWindow::endRequested, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    window.Kommando(QCoreApplication::arguments());
    window.show();
    return QApplication::exec();
}
