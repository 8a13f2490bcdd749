// The converter with its windows: what main() runs when it is not asked for batch mode.
#pragma once

/// Creates the application ("Lumvaro 2.20.05"), the main window with its about and check
/// windows, takes the first command-line argument into the file field and runs the
/// message loop until the program ends. Returns the program's exit status.
///
///     int main(int argc, char** argv) { return runConverterWindows(argc, argv); }
int runConverterWindows(int argc, char** argv);

class QCoreApplication;

namespace converter::windows {

/// The application's name ("Lumvaro 2.20.05") and version, and Qt's own texts in German.
void setUpApplication(QCoreApplication& application);

}  // namespace converter::windows
