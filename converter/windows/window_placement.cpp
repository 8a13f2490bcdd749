#include "converter/windows/window_placement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace converter::windows {

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace converter::windows
