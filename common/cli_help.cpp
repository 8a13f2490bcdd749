/*
 * Replaces CLI11's English with German, both in the help text and in the messages for command
 * lines it refuses. germanCommandLine installs GermanFormatter, German descriptions for the help
 * and version flags, and a failure hook that calls germanUsageError. The formatter and the error
 * path share one label table, which they use for headings and type names alike. A refused command
 * line gets a message in three parts. First come the leftover arguments, each dash argument with a
 * guessed option found by edit distance. Then comes a sentence chosen by the error's class and by
 * matching CLI11's English message. Last comes the hint to --help.
 */
#include "common/cli_help.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <vector>

namespace common {

namespace {

// CLI11's own words in the help, and the type names it gives options that name none, with
// the German a bidder reads instead. The type names are plain ASCII: CLI11 pads the left
// column by bytes, and an umlaut there would shift the description.
const std::map<std::string, std::string>& germanLabels()
{
    // Built once on first use and read by both the formatter's constructor and german(). INT and
    // UINT map to the same German word.
    static const std::map<std::string, std::string> labels = {
        {"Usage", "Aufruf"},
        {"OPTIONS", "OPTIONEN"},
        {"Options", "Optionen"},
        {"Positionals", "Argumente"},
        {"REQUIRED", "(Pflicht)"},
        {"SUBCOMMAND", "UNTERBEFEHL"},
        {"SUBCOMMANDS", "UNTERBEFEHLE"},
        {"Subcommands", "Unterbefehle"},
        {"Env", "Umgebungsvariable"},
        {"Needs", "braucht"},
        {"Excludes", "nicht mit"},
        {"TEXT", "ZEICHENKETTE"},
        {"INT", "GANZZAHL"},
        {"UINT", "GANZZAHL"},
        {"FLOAT", "ZAHL"},
        {"CHAR", "ZEICHEN"},
        {"BOOLEAN", "WAHRHEITSWERT"},
        {"ENUM", "AUSWAHL"},
        {"COMPLEX", "KOMPLEXE-ZAHL"},
    };
    return labels;
}

// Any word not in the table comes back unchanged, such as a group name the program chose itself,
// so callers may pass any text.
std::string german(const std::string& word)
{
    auto it = germanLabels().find(word);
    return it == germanLabels().end() ? word : it->second;
}

// The constructor registers every table pair with label(), so CLI11's own formatting prints the
// German words. The overrides cover the places where CLI11 writes English outside its labels.
class GermanFormatter : public CLI::Formatter {
public:
    GermanFormatter()
    {
        for (const auto& [english, translated] : germanLabels()) label(english, translated);
    }

    // CLI11 writes an option group's name as the heading; the default group is "Options".
    std::string make_group(std::string group, bool isPositional, std::vector<const CLI::Option*> opts) const override
    {
        // Only names found in the table change; for example, the default "Options" becomes
        // "Optionen", while a group the program named itself keeps its name.
        return CLI::Formatter::make_group(german(group), isPositional, std::move(opts));
    }

    // CLI11 adds its English notes on how many options are required to the description.
    std::string make_description(const CLI::App* app) const override
    {
        std::string text = app->get_description();
        // The text is built here rather than by the base class, so none of CLI11's English count
        // notes appear. For example, least 1 and most 1 gives "[genau 1 der folgenden Optionen]",
        // and least 2 and most 3 gives "[2 bis 3 ...]". Least 0 and most 2 gives "höchstens",
        // least 1 and most 0 gives "mindestens", and 0 and 0 adds nothing.
        const std::size_t least = app->get_require_option_min(), most = app->get_require_option_max();
        if (app->get_required()) text += " " + german("REQUIRED");
        if (least > 0 && least == most)
            text += "\n[genau " + std::to_string(least) + " der folgenden Optionen]";
        else if (least > 0 && most > 0)
            text += "\n[" + std::to_string(least) + " bis " + std::to_string(most) + " der folgenden Optionen]";
        else if (most > 0)
            text += "\n[höchstens " + std::to_string(most) + " der folgenden Optionen]";
        else if (least > 0)
            text += "\n[mindestens " + std::to_string(least) + " der folgenden Optionen]";
        // An app with no description and no notes yields an empty string, so no stray blank line
        // is added.
        return text.empty() ? text : text + "\n";
    }

    // A group of options without a name of its own is headed "[Option Group: ...]".
    std::string make_expanded(const CLI::App* sub) const override
    {
        std::string text = CLI::Formatter::make_expanded(sub);
        const std::string english = "[Option Group: ";
        // The English prefix is replaced only when the text starts with it; any other heading the
        // base class wrote is returned untouched.
        if (text.compare(0, english.size(), english) == 0) text.replace(0, english.size(), "[Optionsgruppe: ");
        return text;
    }
};

// How many single-character edits turn one text into the other.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // One row of the dynamic-programming table is kept: row[j] is the distance between the first i
    // characters of a and the first j of b. diagonal carries the previous row's row[j-1] before it
    // is overwritten. Each insertion, deletion or substitution costs 1, so two swapped letters
    // cost 2; for example, "--bacth" to "--batch" is 2.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option a mistyped one most likely meant ("--bacth" for "--batch"); empty when none
// is close enough to guess.
std::string nearestOption(const CLI::App& app, const std::string& typed)
{
    std::string best;
    // A guess must come closer than half the typed length, and closer than 3 at most. For
    // "--bacth" (7 characters) the bound is 3, so "--batch" at distance 2 is chosen. For "-x" the
    // bound is 1, so only an exact name qualifies. Because the test is strict less-than, the first
    // of several equally close names wins.
    std::size_t bestDistance = std::min<std::size_t>(3, typed.size() / 2);
    for (const CLI::Option* opt : app.get_options()) {
        std::vector<std::string> names;
        // Names are compared with their dashes, as they are typed.
        for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
        for (const std::string& s : opt->get_snames()) names.push_back("-" + s);
        for (const std::string& name : names) {
            const std::size_t distance = editDistance(typed, name);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = name;
            }
        }
    }
    return best;
}

std::string quotedList(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "„" : ", „") + item + "“";
    return text;
}

// Arguments no option took: a mistyped option, or a value left over.
std::string unexpectedArguments(const CLI::App& app, const std::vector<std::string>& arguments)
{
    std::string text;
    std::vector<std::string> values;
    for (const std::string& argument : arguments) {
        // Anything not starting with '-', and a lone "-", counts as a leftover value. These are
        // gathered into one line at the end, while every dash argument gets a line of its own.
        if (argument.size() < 2 || argument[0] != '-') {
            values.push_back(argument);
            continue;
        }
        text += "Unbekannte Option: " + argument;
        // Only the part before '=' is compared, so "--bacth=5" still finds "--batch".
        const std::string guess = nearestOption(app, argument.substr(0, argument.find('=')));
        if (!guess.empty()) text += " (gemeint ist wohl " + guess + ")";
        text += "\n";
    }
    if (!values.empty())
        text += std::string(values.size() == 1 ? "Angabe" : "Angaben") + " ohne zugehörige Option: " +
                quotedList(values) + "\n";
    return text;
}

// The type name an option shows in the help, without the list of allowed values CLI11
// appends to it.
std::string typeNameOf(const CLI::App& app, const std::string& optionName)
{
    const CLI::Option* opt = app.get_option_no_throw(optionName);
    // An unknown option name gives an empty type, which callers leave out of their sentence.
    if (!opt) return {};
    const std::string full = opt->get_type_name();
    // A type name such as "TEXT:{a,b}" is cut to "TEXT" and shown as "ZEICHENKETTE"; a name
    // without ':' is kept whole.
    return german(full.substr(0, full.find(':')));
}

std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each comma closes a part, and the text after the last comma is always added. So "a,b" gives
    // two parts, text without a comma gives itself, and a trailing comma gives an empty last part.
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The German sentence for what CLI11 refused; CLI11 keeps the names and values it
// complains about only in its English message, so they are taken from there.
std::string complaint(const CLI::App& app, const CLI::Error& error, bool argumentsNamed)
{
    // Each branch tests the error's class first, then the shape of CLI11's English text.
    // regex_match needs the whole message to fit, so a message in any other form falls to a more
    // general sentence that carries CLI11's text after "Technische Angabe".
    const std::string what = error.what();
    std::smatch m;
    const std::string technical = "Technische Angabe: " + what + "\n";

    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // When arguments were left over, unexpectedArguments has already listed them, so this
        // returns nothing. Otherwise the part after CLI11's first ": " is shown.
        if (argumentsNamed) return {};
        const std::size_t colon = what.find(": ");
        return "Nicht erwartet: " + (colon == std::string::npos ? what : what.substr(colon + 2)) + "\n";
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        std::vector<std::string> missing;
        // The missing options are found from the app itself, as every required option given zero
        // times. When none is found, for instance because the requirement lies elsewhere, the
        // general sentence keeps CLI11's text.
        for (const CLI::Option* opt : app.get_options())
            if (opt->get_required() && opt->count() == 0) missing.push_back(opt->get_name());
        if (missing.empty()) return "Es fehlen erforderliche Angaben.\n" + technical;
        std::string names;
        for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
        return (missing.size() == 1 ? "Erforderliche Option fehlt: " : "Erforderliche Optionen fehlen: ") + names +
               "\n";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // The captured name is the option as CLI11 wrote it, and it is used again to look up the
        // option's type name.
        if (std::regex_match(what, m, std::regex(R"((\S+): \d+ required .* missing)"))) {
            const std::string type = typeNameOf(app, m[1]);
            return "Zu " + m[1].str() + " fehlt der Wert" + (type.empty() ? "" : " (" + type + ")") + ".\n";
        }
        if (std::regex_match(what, m, std::regex(R"((\S+): At Most (\d+) required but received (\d+))"))) {
            // A limit of one gets its own sentence. For example, "--x: At Most 1 required but
            // received 2" reads as "given twice" rather than as a count of values.
            if (m[2] == "1")
                return m[1].str() + " ist " + m[3].str() + "-mal angegeben; es darf nur einmal stehen.\n";
            return m[1].str() + " nimmt höchstens " + m[2].str() + " Werte, angegeben sind " + m[3].str() + ".\n";
        }
        if (std::regex_match(what, m, std::regex(R"((\S+): At least (\d+) required but received (\d+))")))
            return m[1].str() + " braucht mindestens " + m[2].str() + " Werte, angegeben sind " + m[3].str() + ".\n";
        return "Die Zahl der Werte zu einer Option stimmt nicht.\n" + technical;
    }
    // The exclusion and requirement sentences apply only when the message fits their pattern;
    // otherwise control falls through to the later checks and finally to the general sentence.
    if (dynamic_cast<const CLI::ExcludesError*>(&error) &&
        std::regex_match(what, m, std::regex(R"((.+) excludes (.+))")))
        return m[1].str() + " und " + m[2].str() + " schließen einander aus; bitte nur eine davon angeben.\n";
    if (dynamic_cast<const CLI::RequiresError*>(&error) &&
        std::regex_match(what, m, std::regex(R"((.+) requires (.+))")))
        return m[1].str() + " geht nur zusammen mit " + m[2].str() + ".\n";
    if (dynamic_cast<const CLI::ValidationError*>(&error)) {
        // The allowed values between the braces are split at commas and each one is quoted, so
        // "{a,b}" is listed as „a“, „b“.
        if (std::regex_match(what, m, std::regex(R"((\S+): (.*) not in \{(.*)\})"))) {
            return m[1].str() + ": „" + m[2].str() + "“ ist nicht zulässig; zulässig sind " +
                   quotedList(splitAtCommas(m[3])) + ".\n";
        }
        if (std::regex_match(what, m, std::regex(R"((\S+): .*)")))
            return "Der Wert zu " + m[1].str() + " ist nicht zulässig.\n" + technical;
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        if (std::regex_match(what, m, std::regex(R"(Could not convert: (\S+) = (.*))"))) {
            const std::string name = m[1], value = m[2];
            const CLI::Option* opt = app.get_option_no_throw(name);
            // A type size of zero marks a flag, so the value given to it is what was wrong.
            if (opt && opt->get_type_size() == 0)
                return name + " ist ein Schalter und wird ohne Wert angegeben, nicht mit „" + value + "“.\n";
            const std::string type = opt ? opt->get_type_name() : "";
            // The raw type name is searched, so INT, UINT and FLOAT all lead to the "keine Zahl"
            // sentence.
            if (type.find("INT") != std::string::npos || type.find("FLOAT") != std::string::npos)
                return name + ": „" + value + "“ ist keine Zahl.\n";
            return name + ": „" + value + "“ ist kein zulässiger Wert.\n";
        }
        if (std::regex_match(what, m, std::regex(R"((\S+): too many inputs for a flag)")))
            return m[1].str() + " ist ein Schalter und wird ohne Wert angegeben.\n";
        if (std::regex_match(what, m, std::regex(R"((\S+): Should be true/false or a number)")))
            return m[1].str() + " ist ein Schalter und wird ohne Wert angegeben.\n";
        if (std::regex_match(what, m, std::regex(R"(The value (.*) is not an allowed value for (\S+))")))
            return m[2].str() + ": „" + m[1].str() + "“ ist kein zulässiger Wert.\n";
    }
    return "Die Befehlszeile ist fehlerhaft.\n" + technical;
}

}  // namespace

void germanCommandLine(CLI::App& app, const std::string& versionText)
{
    app.formatter(std::make_shared<GermanFormatter>());
    app.set_help_flag("-h,--help", "diese Hilfe anzeigen und beenden");
    app.set_version_flag("--version", versionText, "Versionsinformation anzeigen und beenden");
    // Every refusal of the app goes through germanUsageError. The app passed in is the one that
    // refused, and its options and remaining arguments are what the message is built from.
    app.failure_message([](const CLI::App* refusing, const CLI::Error& error) {
        return germanUsageError(*refusing, error);
    });
}

std::string germanUsageError(const CLI::App& app, const CLI::Error& error)
{
    // Arguments no option took come first: a mistyped option is most often what made a
    // required one look missing.
    const std::vector<std::string> extras = app.remaining();
    // The leftovers also tell complaint() whether an ExtrasError would only repeat them.
    return unexpectedArguments(app, extras) + complaint(app, error, !extras.empty()) +
           "Alle Optionen zeigt: " + app.get_name() + " --help\n";
}

}  // namespace common
