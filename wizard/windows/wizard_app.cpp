#include "wizard/windows/wizard_app.hpp"

#include "common/windows/german_translations.hpp"
#include "lumvaro_version.hpp"
#include "wizard/windows/wizard_controller.hpp"
#include "wizard/windows/wizard_window.hpp"

#include <QApplication>

int runWizardWindows(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bietvaro " LUMVARO_VERSION));
    QApplication::setApplicationVersion(QStringLiteral(LUMVARO_VERSION));
    common::windows::installGermanTranslations(application);

    wizard::windows::WizardController wizard;
    // exit, not quit: the windows refuse to be closed by the window system, and quit asks them.
    QObject::connect(
        &wizard, &wizard::windows::WizardController::endRequested, &application, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    wizard.start();
    return QApplication::exec();
}
