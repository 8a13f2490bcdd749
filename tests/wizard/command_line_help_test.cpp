// Both programs' --help and their complaints about a mistyped command line are German
// from the first word to the last: none of CLI11's English words reaches the bidder, and a
// refused command line still ends with the usage status 3.
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Executed {
    int status = -1;
    std::string out, err;
};

// What CLI11 says of its own in English; none of it may show.
const char* const kEnglishWords[] = {
    "Usage",     "Options:",   "OPTIONS",          "Positionals",  "POSITIONALS",   "Print this help",
    "Display program version", "REQUIRED", "TEXT", "INT",          "[Option Group", "Excludes",
    "Needs",     "SUBCOMMAND", "Run with --help",  "not expected", "is required",   "Could not convert",
    "missing",   "excludes",   "not in {",         "At Most",      "... ...",
};

class CommandLineHelp : public testing::Test {
protected:
    fs::path dir = testsupport::scratchDir();

    fs::path program(const std::string& name) const
    {
        return fs::path(LUMVARO_BINARY_DIR) / (name == "lumvaro" ? "converter" : "wizard") / name;
    }

    Executed run(const std::string& name, const std::string& arguments)
    {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        const std::string command = "cd '" + dir.string() + "' && '" + program(name).string() + "' " + arguments +
                                    " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::readFile(out), testsupport::readFile(err)};
    }

    void SetUp() override
    {
        if (!fs::exists(program("lumvaro")) || !fs::exists(program("bietvaro")))
            GTEST_SKIP() << "the programs are not built";
    }
};

void expectNoEnglish(const std::string& text)
{
    for (const char* word : kEnglishWords) EXPECT_EQ(text.find(word), std::string::npos) << word << " in:\n" << text;
}

TEST_F(CommandLineHelp, HelpIsGerman)
{
    struct Case {
        const char* program;
        std::vector<std::string> holds;
    };
    const Case cases[] = {
        {"lumvaro",
         {"Aufruf: lumvaro [OPTIONEN] [datei]\n", "\nArgumente:\n", "\nOptionen:\n",
          "-h,--help                   diese Hilfe anzeigen und beenden\n",
          "--version                   Versionsinformation anzeigen und beenden\n", "--batch DATEI|ORDNER ...    ",
          "\nExit-Status:\n"}},
        {"bietvaro",
         {"Aufruf: bietvaro [OPTIONEN]\n", "\nOptionen:\n",
          "-h,--help                   diese Hilfe anzeigen und beenden\n",
          "--version                   Versionsinformation anzeigen und beenden\n", "--batch ARBEITSMAPPE (Pflicht)\n",
          "-o,--output DATEI (Pflicht) ", "--tender BEZEICHNUNG ", "--currency KURZBEZEICHNUNG ",
          "\nExit-Status:\n"}},
    };
    for (const Case& c : cases) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(c.program) + " " + flag);
            Executed e = run(c.program, flag);
            EXPECT_EQ(e.status, 0) << e.err;
            EXPECT_EQ(e.err, "");
            for (const std::string& piece : c.holds) EXPECT_NE(e.out.find(piece), std::string::npos) << piece;
            expectNoEnglish(e.out);
        }
    }
}

TEST_F(CommandLineHelp, MistakesAreToldInGermanWithStatus3)
{
    struct Case {
        const char* program;
        std::string arguments;
        const char* errHolds;
    };
    const Case cases[] = {
        {"lumvaro", "--bacth a.d83", "Unbekannte Option: --bacth (gemeint ist wohl --batch)\n"},
        {"lumvaro", "--batch a.d83 -x", "Unbekannte Option: -x\n"},
        {"lumvaro", "--batch", "Zu --batch fehlt der Wert (DATEI|ORDNER).\n"},
        {"lumvaro", "--rules vielleicht a.d83",
         "--rules: „vielleicht“ ist nicht zulässig; zulässig sind „yes“, „no“, „ja“, „nein“.\n"},
        {"lumvaro", "--notes --no-notes a.d83", "--notes und --no-notes schließen einander aus"},
        {"lumvaro", "--dump=vielleicht a.d83", "--dump: „vielleicht“ ist kein zulässiger Wert.\n"},
        // The mistyped option comes first: it is why the required ones seem missing.
        {"bietvaro", "--bacth a.xlsx",
         "Unbekannte Option: --bacth (gemeint ist wohl --batch)\nAngabe ohne zugehörige Option: „a.xlsx“\n"
         "Erforderliche Optionen fehlen: --batch, --output\n"},
        {"bietvaro", "--batch a.xlsx", "Erforderliche Option fehlt: --output\n"},
        {"bietvaro", "--batch a.xlsx -o a.d84 --tender", "Zu --tender fehlt der Wert (BEZEICHNUNG).\n"},
        {"bietvaro", "--batch a.xlsx -o a.d84 --tender x --tender y",
         "--tender ist 2-mal angegeben; es darf nur einmal stehen.\n"},
        {"bietvaro", "--batch a.xlsx -o a.d84 übrig", "Angabe ohne zugehörige Option: „übrig“\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        Executed e = run(c.program, c.arguments);
        EXPECT_EQ(e.status, 3) << e.err;
        EXPECT_NE(e.err.find(c.errHolds), std::string::npos) << e.err;
        EXPECT_NE(e.err.find("Alle Optionen zeigt: " + std::string(c.program) + " --help\n"), std::string::npos)
            << e.err;
        EXPECT_EQ(e.err.find("Technische Angabe"), std::string::npos) << "each of these has a German sentence";
        expectNoEnglish(e.err);
        EXPECT_FALSE(fs::exists(dir / "a.d84"));
    }
}

}  // namespace
