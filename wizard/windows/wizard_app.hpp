// The wizard with its windows: what bietvaro's main() runs when it is not asked for
// batch mode.
#pragma once

/// Creates the application ("Bietvaro 2.20.05") with Qt's German texts, shows step 1 and
/// runs the message loop until the wizard ends. Returns the program's exit status.
///
///     int main(int argc, char** argv) { return runWizardWindows(argc, argv); }
int runWizardWindows(int argc, char** argv);
