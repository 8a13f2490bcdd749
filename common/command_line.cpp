#include "common/command_line.hpp"

#include "common/codepage.hpp"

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
