// The message boxes of the converter's windows: the system's texts with an icon and
// OK or Yes/No buttons in German.
#pragma once

#include "common/ui.hpp"

#include <QString>

#include <string>

class QWidget;

namespace converter::windows {

/// The text as a message box shows it: "\r\n", "\r" and "\n" each become one line break.
///
///     messageBoxText("Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet.")
///     // "Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet."
QString messageBoxText(const std::string& text);

/// The caption of a box with this icon ("Fehler", "Information", "Bestätigen",
/// "Warnung"); a box without icon carries the application title.
QString messageBoxCaption(common::Icon icon);

/// Shows a modal box over `parent` and waits for the answer. Yes is the default button
/// of a question; Escape or closing the box answers No.
common::Answer showMessageBox(QWidget* parent, const std::string& text, common::Icon icon, common::Buttons buttons);

}  // namespace converter::windows
