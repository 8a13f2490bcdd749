#include "wizard/windows/wizard_window.hpp"

#include "common/windows/message_box.hpp"
#include "common/windows/window_placement.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>

namespace wizard::windows {

WizardWindow::WizardWindow(const QString& caption, int clientHeight)
    : QMainWindow(nullptr,
                  Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      caption_(caption)
{
    setWindowTitle(caption);
    // The windows are laid out for a narrow 8-point face; where MS Sans Serif and its
    // look-alikes are missing, a condensed face keeps the texts inside their controls.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    client_ = new QWidget(this);
    setCentralWidget(client_);
    statusBar()->setSizeGripEnabled(false);
    setFixedSize(clientWidth, clientHeight);
}

QPlainTextEdit* WizardWindow::addMemo(const QRect& place, std::initializer_list<const char*> lines)
{
    QStringList text;
    for (const char* line : lines) text << QString::fromUtf8(line);
    auto* memo = new QPlainTextEdit(text.join(QLatin1Char('\n')), client_);
    memo->setObjectName(QStringLiteral("instructionsMemo"));
    memo->setGeometry(place);
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    // A line longer than the memo is wide wraps, as the memo's words must all be read.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

QLabel* WizardWindow::addLabel(QWidget* parent, const char* text, int left, int top)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->adjustSize();
    label->move(left, top);
    return label;
}

void WizardWindow::setHint(QWidget* control, const std::string& hint)
{
    control->setToolTip(common::windows::onScreen(hint));
    control->setToolTipDuration(hintDurationMs);
    control->setStatusTip(common::windows::onScreen(hint).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void WizardWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!placed_) {
        placed_ = true;
        // A window the wizard moved to its predecessor's place keeps that place.
        if (!testAttribute(Qt::WA_Moved)) common::windows::centreOnScreen(*this);
    }
    if (firstFocus_) firstFocus_->setFocus();
}

void WizardWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace wizard::windows
