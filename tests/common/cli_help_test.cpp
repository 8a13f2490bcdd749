// The German command line for options that take CLI11's own type names, as an option
// added later without a type name of its own would: the help and the complaints stay German.
#include "common/cli_help.hpp"

#include <CLI/CLI.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

struct Probe {
    CLI::App app{"Probe", "probe"};
    int count = 0;
    double share = 0;
    std::string name;

    Probe()
    {
        common::germanCommandLine(app, "Probe 1");
        app.add_option("--anzahl", count, "wie viele");
        app.add_option("--anteil", share, "welcher Anteil");
        app.add_option("--name", name, "wer")->required();
    }

    /// What the program writes on standard error for `arguments`; empty when they are taken.
    std::string refusal(std::vector<std::string> arguments)
    {
        std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
        try {
            app.parse(arguments);
        } catch (const CLI::ParseError& e) {
            std::ostringstream out, err;
            app.exit(e, out, err);
            return err.str();
        }
        return {};
    }
};

TEST(GermanCommandLine, CLI11TypeNamesAreGermanInTheHelp)
{
    const std::string help = Probe().app.help();
    for (const char* piece : {"--anzahl GANZZAHL ", "--anteil ZAHL ", "--name ZEICHENKETTE (Pflicht)"})
        EXPECT_NE(help.find(piece), std::string::npos) << piece << " in:\n" << help;
    for (const char* english : {"INT", "FLOAT", "TEXT", "REQUIRED"})
        EXPECT_EQ(help.find(english), std::string::npos) << english << " in:\n" << help;
}

TEST(GermanCommandLine, RefusalsNameTheMistakeInGerman)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"--name", "x", "--anzahl", "zwei"}, "--anzahl: „zwei“ ist keine Zahl.\n"},
        {{"--name", "x", "--anteil", "1,5"}, "--anteil: „1,5“ ist keine Zahl.\n"},
        {{"--anzahl", "2"}, "Erforderliche Option fehlt: --name\n"},
        {{"--name", "x", "--anzahll", "2"},
         "Unbekannte Option: --anzahll (gemeint ist wohl --anzahl)\nAngabe ohne zugehörige Option: „2“\n"},
        {{"--name", "x", "--zzz"}, "Unbekannte Option: --zzz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string said = Probe().refusal(c.arguments);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("Alle Optionen zeigt: probe --help\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("Technische Angabe"), std::string::npos) << said;
    }
}

}  // namespace
