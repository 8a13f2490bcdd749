// The check window: a small box "Prüflauf. Bitte warten.." with the hourglass, shown
// without blocking while the source check copies a GAEB 90 file.
#pragma once

#include <QDialog>

class QLabel;

namespace converter::windows {

class CheckWindow : public QDialog {
    Q_OBJECT

public:
    explicit CheckWindow(QWidget* parent = nullptr);

    QLabel* label() const { return label_; }

    /// Shows the window without blocking and paints it at once, since the check that
    /// follows lets no events through until it is done.
    void showNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label_;
};

}  // namespace converter::windows
