// Both programs' command lines speak German. CLI11 adds words of its own to the help
// ("Usage", "Options", "REQUIRED", type names, the text of -h and --version) and writes its
// complaints about a command line in English; a bidder reads neither. One call puts the
// German words in place of all of them:
//
//     CLI::App cli("Lumvaro 2.20.05 - ...", "lumvaro");
//     common::germanCommandLine(cli, "Lumvaro 2.20.05");  // instead of set_version_flag
//     ...
//     catch (const CLI::ParseError& e) { cli.exit(e); }    // prints the German message
//
// A complaint names what was wrong in German; only a mistake without a German sentence of
// its own keeps CLI11's words, after "Technische Angabe: ".
#pragma once

#include <string>

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace common {

/// Gives `app` the German help (headings, type names, -h/--help and --version described in
/// German) and the German messages for command lines it refuses. `versionText` is what
/// --version prints. Called before the program's own options are added, so that -h and
/// --version stay first in the help.
void germanCommandLine(CLI::App& app, const std::string& versionText);

/// The German message for a command line that `app` refused with `error`, ending with the
/// hint to --help; what `app` writes on standard error after germanCommandLine().
std::string germanUsageError(const CLI::App& app, const CLI::Error& error);

}  // namespace common
