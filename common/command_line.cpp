#include "common/command_line.hpp"

#include "common/codepage.hpp"

#include <cstdlib>
#include <regex>

namespace common {

bool knownCodePage(const std::string& codePage)
{
    try {
        toUtf8("\xE4", codePage);  // a byte above 127, so the code page is really looked up
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<LocaleSettings> localeFromOption(const std::string& name)
{
    if (name.empty()) return LocaleSettings::fromEnvironment();
    // Language, optional territory, code set and modifier ("de_DE", "en_US.UTF-8",
    // "de_AT@euro"), or C / POSIX.
    static const std::regex kLocaleNamePattern(
        R"(^([a-z]{2,3}(_[A-Z]{2})?|C|POSIX)(\.[A-Za-z0-9_-]+)?(@[A-Za-z0-9_-]+)?$)");
    if (!std::regex_match(name, kLocaleNamePattern)) return std::nullopt;
    return LocaleSettings::fromName(name);
}

}  // namespace common

namespace common {

std::string unknownLocaleMessage(const std::string& name)
{
    return "Unbekanntes Gebietsschema: " + name + " (z.B. de_DE oder en_US)";
}

std::optional<long long> decimalNumber(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text.size() - i > 18) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool asksForWindows(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') return false;
    return true;
}

bool displayAvailable()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

std::string noDisplayMessage(const std::string& program)
{
    return program + ": Es ist kein Bildschirm verfügbar (weder DISPLAY noch WAYLAND_DISPLAY gesetzt), daher " +
           "können keine Fenster geöffnet werden.\nOhne Fenster: " + program + " --batch ... (" + program +
           " --help zeigt alle Optionen)";
}

}  // namespace common
