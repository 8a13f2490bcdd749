// Takes the pictures of the converter's main window and about window for the user guide.
// Run it on a display (xvfb-run in docs/make-screenshots.sh); it writes main-window.png
// and about-window.png into the folder given as its first argument.
#include "converter/windows/about_window.hpp"
#include "converter/windows/main_window.hpp"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

// Lets the window system map and paint the windows before they are grabbed.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvaro 2.20.05"));
    const QStringList arguments = QCoreApplication::arguments();
    const QDir folder(arguments.size() > 1 ? arguments[1] : QStringLiteral("."));

    converter::windows::MainWindow window;
    // An optional second argument stands for the file named on the command line.
    if (arguments.size() > 2) window.Kommando({arguments[0], arguments[2]});
    window.show();
    window.activateWindow();
    settle(600);
    bool ok = save(window, folder, "main-window.png");

    converter::windows::AboutWindow about(QStringLiteral(LUMVARO_WEB_ADDRESS), &window);
    about.show();
    about.activateWindow();
    settle(600);
    ok = save(about, folder, "about-window.png") && ok;
    return ok ? 0 : 1;
}
