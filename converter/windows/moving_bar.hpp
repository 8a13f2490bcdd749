// A plain gauge: a bar filled from the left in the foreground colour up to its value,
// the rest in the background colour. Two of them run against each other as the busy
// sign of a GAEB DA XML run, which has no record count to show progress by.
#pragma once

#include <QColor>
#include <QWidget>

namespace converter::windows {

class MovingBar : public QWidget {
    Q_OBJECT

public:
    /// A bar from 0 to `maximum`, filled in `foreground` on `background`.
    ///
    ///     MovingBar bar(190, purple, windowColour);  // empty purple bar on the window
    MovingBar(int maximum, QColor foreground, QColor background, QWidget* parent = nullptr);

    int value() const { return value_; }
    int maximum() const { return maximum_; }
    /// Sets the value, kept within 0 .. maximum as a gauge keeps it.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_;
    int value_ = 0;
    QColor foreground_, background_;
};

}  // namespace converter::windows
