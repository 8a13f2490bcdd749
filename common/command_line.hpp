// What both programs' batch modes check in their options: code pages, locale names and
// numbers, and whether a command line asks for the windows at all.
//
//     if (!common::knownCodePage("CP850")) ...
//     std::optional<LocaleSettings> l = common::localeFromOption("de_DE");  // nothing when malformed
//     common::decimalNumber("016");                                        // 16, never octal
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

/// Said when `localeFromOption` finds nothing: the name and what one looks like.
std::string unknownLocaleMessage(const std::string& name);

/// A whole number written in decimal digits, with an optional sign; leading zeros are
/// zeros ("016" is 16, "010" is 10). Nothing for anything else, "0x10" and "1e2" too.
std::optional<long long> decimalNumber(const std::string& text);

/// Whether a command line is for the windows: none of its arguments is an option (starts
/// with "-"). A mistyped option then goes to the option parser and is refused there,
/// instead of opening a window that a script would wait for.
bool asksForWindows(int argc, char** argv);

/// Whether a window can be shown: a display (X11 or Wayland) or a Qt platform is named.
bool displayAvailable();

/// Said in German when a window is asked for but none can be shown.
std::string noDisplayMessage(const std::string& program);

}  // namespace common
