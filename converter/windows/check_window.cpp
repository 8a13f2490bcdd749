/*
 * A small non-modal wait box with a centred message and the wait cursor; showNow makes it appear
 * at once, and it is centred on the screen whenever it is shown.
 */
#include "converter/windows/check_window.hpp"

#include "common/windows/window_placement.hpp"

#include <QCoreApplication>
#include <QLabel>

namespace converter::windows {

namespace {
constexpr int clientWidth = 240;
constexpr int clientHeight = 58;
}  // namespace

CheckWindow::CheckWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Lumvaro"));
    setFixedSize(clientWidth, clientHeight);
    setModal(false);
    setCursor(Qt::WaitCursor);
    label_ = new QLabel(QStringLiteral("Prüflauf. Bitte warten.."), this);
    label_->setGeometry(0, 0, clientWidth, clientHeight);
    label_->setAlignment(Qt::AlignCenter);
}

void CheckWindow::showNow()
{
    show();
    common::windows::bringToFront(*this);
    // Painted now and pending events handled, since the caller's work keeps the event loop from
    // running until it ends.
    repaint();
    QCoreApplication::processEvents();
}

void CheckWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    common::windows::centreOnScreen(*this);
}

}  // namespace converter::windows
