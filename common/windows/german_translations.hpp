// Qt's own texts in German for both programs' windows: the buttons of message boxes and
// dialogs ("Abbrechen", "Ja", "Nein"), the open and save dialogs, the context menus of
// edit fields. They come from Qt's translations folder (Debian: qt6-translations-l10n).
//
//     QApplication application(argc, argv);
//     common::windows::installGermanTranslations(application);
#pragma once

class QCoreApplication;

namespace common::windows {

/// Loads qtbase_de.qm from Qt's translations folder and installs it in the application,
/// which owns it from then on. Returns false, and changes nothing, when the file is not
/// there: Qt's texts then stay English.
bool installGermanTranslations(QCoreApplication& application);

}  // namespace common::windows
