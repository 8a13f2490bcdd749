// Placing both programs' windows on the screen.
#pragma once

class QWidget;

namespace common::windows {

/// Moves a top-level window to the middle of the screen it is on (the primary screen
/// when it has none yet).
void centreOnScreen(QWidget& window);

/// Brings a shown window in front of the other programs' windows (where the platform
/// has such a thing: not on the offscreen platform of the tests).
void bringToFront(QWidget& window);

/// Puts a shown window above the program's other windows without activating it, where
/// the platform stacks windows at all.
void raiseWithoutActivating(QWidget& window);

}  // namespace common::windows
