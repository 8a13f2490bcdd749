// Placing the converter's windows on the screen.
#pragma once

class QWidget;

namespace converter::windows {

/// Moves a top-level window to the middle of the screen it is on (the primary screen
/// when it has none yet).
void centreOnScreen(QWidget& window);

}  // namespace converter::windows
