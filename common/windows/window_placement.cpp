#include "common/windows/window_placement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common::windows {

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

namespace {

// The offscreen platform of the tests, and the minimal one, stack no windows.
bool stacksWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

void bringToFront(QWidget& window)
{
    if (!window.isVisible() || !stacksWindows()) return;
    window.raise();
    window.activateWindow();
}

void raiseWithoutActivating(QWidget& window)
{
    if (!window.isVisible() || !stacksWindows()) return;
    window.raise();
}

}  // namespace common::windows
