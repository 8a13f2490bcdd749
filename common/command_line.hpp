// What both programs' batch modes check in their options: code pages and locale names.
//
//     if (!common::knownCodePage("CP850")) ...
//     std::optional<LocaleSettings> l = common::localeFromOption("de_DE");  // nothing when malformed
#pragma once

#include "common/locale_settings.hpp"

#include <optional>
#include <string>

namespace common {

/// Whether iconv knows the code page.
bool knownCodePage(const std::string& codePage);

/// The locale an option names ("de_DE", "en_US.UTF-8", "C"); the environment's for an
/// empty name; nothing for a name that is not written as the system writes locale names.
std::optional<LocaleSettings> localeFromOption(const std::string& name);

}  // namespace common
