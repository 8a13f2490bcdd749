// The message boxes of both programs' windows: the system's texts with an icon and OK
// or Ja/Nein, modal over the window that shows them.
#pragma once

#include "common/ui.hpp"

#include <QString>

#include <string>

class QWidget;

namespace common::windows {

/// A message's text for the screen. The system's texts break lines with "\r", "\n" or
/// "\r\n", and each of them is one line break in the box.
///
///     onScreen("Pfad kann nicht erstellt werden!\rFehler: 13")  // two lines
QString onScreen(const std::string& text);

/// The caption a box gets: the kind of message for an icon ("Fehler", "Information",
/// "Bestätigen", "Warnung"), the application's name for a plain message.
QString boxCaption(common::Icon icon);

/// Shows the box and waits. A question answers Ja by default and Nein on Escape.
common::Answer showMessageBox(QWidget* parent, const std::string& text, common::Icon icon, common::Buttons buttons);

}  // namespace common::windows
