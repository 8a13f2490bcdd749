// The wizard with its windows: what bietvaro's main() runs when it is not asked for
// batch mode.
#pragma once

class QCoreApplication;

/// Creates the application ("Bietvaro 2.20.05") with Qt's German texts, shows step 1 and
/// runs the message loop until the wizard ends. Returns the program's exit status.
///
///     int main(int argc, char** argv) { return runWizardWindows(argc, argv); }
int runWizardWindows(int argc, char** argv);

namespace wizard::windows {

/// Loads Qt's German translations (qtbase_de.qm from Qt's translations folder), so that
/// Qt's own dialogs and buttons speak German. Returns whether they were there to load.
bool installGermanTranslations(QCoreApplication& application);

}  // namespace wizard::windows
