/*
 * Builds the fixed-size about dialog: a read-only memo with centred lines, a link label below it
 * that opens the given address, and a default OK button that accepts the dialog. Each time the
 * window is shown, it is centred on the screen and OK takes the focus.
 */
#include "converter/windows/about_window.hpp"

#include "common/windows/window_placement.hpp"
#include "lumvaro_version.hpp"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace converter::windows {

namespace {
constexpr int clientWidth = 300;
constexpr int clientHeight = 212;
}  // namespace

LinkLabel::LinkLabel(const QString& caption, QString address, QWidget* parent)
    : QLabel(caption, parent), address_(std::move(address))
{
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    setFont(linkFont);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
    setToolTip(address_);
}

void LinkLabel::open() { QDesktopServices::openUrl(QUrl(address_)); }

// Opens only when the left button is released inside the label, so pressing and then dragging off
// cancels; the base handler runs in every case.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
    QLabel::mouseReleaseEvent(event);
}

const QStringList& AboutWindow::memoLines()
{
    // Built once; the empty entries become the blank lines above, between and below the two lines
    // of text.
    static const QStringList lines = {QString(), QStringLiteral("Lumvaro Ver. " LUMVARO_VERSION), QString(),
                                      QStringLiteral("für Tabellenkalkulationen (Arbeitsmappen .xlsx)"), QString()};
    return lines;
}

AboutWindow::AboutWindow(const QString& webAddress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Lumvaro Info"));
    setFixedSize(clientWidth, clientHeight);

    memo_ = new QTextEdit(this);
    memo_->setReadOnly(true);
    // With x 12 and width 300 − 24 = 276, the memo keeps a 12-pixel margin on both sides.
    memo_->setGeometry(12, 12, clientWidth - 24, 110);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = memo_->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    memo_->setPalette(white);
    memo_->setPlainText(memoLines().join(u'\n'));
    // Alignment is a block format, so the whole document is selected and centring is merged into
    // every line at once.
    QTextCursor all(memo_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);

    QString caption = QUrl(webAddress).host();
    // A text without a host part, such as a bare word, is shown as it stands.
    if (caption.isEmpty()) caption = webAddress;
    link_ = new LinkLabel(caption, webAddress, this);
    link_->adjustSize();
    link_->move((clientWidth - link_->width()) / 2, 136);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    // x = (300 − 90) / 2 = 105 centres the button; y = 212 − 42 = 170 leaves 14 pixels below its
    // 28-pixel height.
    okButton_->setGeometry((clientWidth - 90) / 2, clientHeight - 42, 90, 28);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &AboutWindow::closeWindow);
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    common::windows::centreOnScreen(*this);
    okButton_->setFocus();
}

}  // namespace converter::windows
