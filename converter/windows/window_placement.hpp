// Placing the converter's windows on the screen.
#pragma once

class QWidget;

namespace converter::windows {

/// Moves a top-level window to the middle of the screen it is on (the primary screen
/// when it has none yet).
void centreOnScreen(QWidget& window);

/// Brings a shown window in front of the other programs' windows (where the platform
/// has such a thing: not on the offscreen platform of the tests).
void bringToFront(QWidget& window);

}  // namespace converter::windows
