// Takes the pictures of the converter's main window and about window for the user guide,
// and the whole screen with the closing message of a conversion of the bill given as the
// second argument. Run it on a display (xvfb-run in docs/make-screenshots.sh); it writes
// main-window.png, about-window.png and converter-closing.png into the folder given as its
// first argument. The workbook goes to a scratch folder.
#include "converter/windows/about_window.hpp"
#include "converter/windows/main_window.hpp"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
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

bool saveScreen(const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG")) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The save dialog answers itself and no program opens the workbook; the closing message is
// shown as the user sees it, photographed with the whole screen and then closed.
class PictureMainWindow : public converter::windows::MainWindow {
public:
    QDir folder;
    QString workbook;
    bool closingSaved = false;

protected:
    QString showSaveDialog(const QString&) override { return workbook; }
    bool openDocument(const QString&) override { return true; }
    common::Answer showMessage(const std::string& text, common::Icon icon, common::Buttons buttons) override
    {
        if (text.rfind("Konvertierung", 0) != 0) {
            std::fprintf(stderr, "%s\n", text.c_str());
            return common::Answer::Yes;
        }
        QTimer::singleShot(800, this, [this] {
            closingSaved = saveScreen(folder, "converter-closing.png");
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        return MainWindow::showMessage(text, icon, buttons);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvaro 2.20.05"));
    const QStringList arguments = QCoreApplication::arguments();
    const QDir folder(arguments.size() > 1 ? arguments[1] : QStringLiteral("."));

    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    PictureMainWindow window;
    window.folder = folder;
    window.workbook = scratch.filePath(QStringLiteral("Angebot.xlsx"));
    // An optional second argument stands for the file named on the command line. A copy in
    // the scratch folder is converted, so that the workbook saved beside it goes there too.
    if (arguments.size() > 2) {
        const QString bill = scratch.filePath(QFileInfo(arguments[2]).fileName());
        if (!QFile::copy(arguments[2], bill)) return 1;
        window.takeCommandLine({arguments[0], bill});
    }
    window.show();
    window.activateWindow();
    settle(600);
    bool ok = save(window, folder, "main-window.png");

    converter::windows::AboutWindow about(QStringLiteral(LUMVARO_WEB_ADDRESS), &window);
    about.show();
    about.activateWindow();
    settle(600);
    ok = save(about, folder, "about-window.png") && ok;
    about.close();

    // The conversion of the bill, to its closing message.
    if (arguments.size() > 2) {
        window.startConversion();
        settle(300);
        ok = window.closingSaved && ok;
    }
    return ok ? 0 : 1;
}
