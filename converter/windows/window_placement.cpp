/*
 * Placement helpers for top-level windows: centring one on its screen and raising a shown one to
 * the front.
 */
#include "converter/windows/window_placement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace converter::windows {

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    // A window not placed yet may have no screen; with no screen at all nothing moves.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void bringToFront(QWidget& window)
{
    if (!window.isVisible()) return;
    const QString platform = QGuiApplication::platformName();
    // These platforms have no stack of windows to raise into.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    window.raise();
    window.activateWindow();
}

}  // namespace converter::windows
