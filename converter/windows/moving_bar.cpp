/*
 * Keeps the gauge's range and colours, clamps each new value and repaints only when it changes.
 * Painting scales the value to the widget's width.
 */
#include "converter/windows/moving_bar.hpp"

#include <QPainter>

#include <algorithm>

namespace converter::windows {

MovingBar::MovingBar(int maximum, QColor foreground, QColor background, QWidget* parent)
    : QWidget(parent), maximum_(maximum), foreground_(foreground), background_(background)
{
}

void MovingBar::setValue(int value)
{
    value = std::clamp(value, 0, maximum_);
    if (value == value_) return;
    value_ = value;
    update();
}

void MovingBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (maximum_ <= 0) return;
    // Widened so that width times value cannot overflow.
    int filled = static_cast<int>(static_cast<long long>(width()) * value_ / maximum_);
    painter.fillRect(0, 0, filled, height(), foreground_);
}

}  // namespace converter::windows
