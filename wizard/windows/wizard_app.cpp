#include "wizard/windows/wizard_app.hpp"

#include "wizard/windows/wizard_controller.hpp"
#include "wizard/windows/wizard_window.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace wizard::windows {

bool installGermanTranslations(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace wizard::windows

int runWizardWindows(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bietvaro 2.20.05"));
    QApplication::setApplicationVersion(QStringLiteral("2.20.05"));
    wizard::windows::installGermanTranslations(application);

    wizard::windows::WizardController wizard;
    // exit, not quit: the windows refuse to be closed by the window system, and quit asks them.
    QObject::connect(&wizard, &wizard::windows::WizardController::endRequested, &application,
                     [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    wizard.start();
    return QApplication::exec();
}
