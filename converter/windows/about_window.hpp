// The about window ("Lumvaro Info"): the program's version in a centred memo, a link to
// the maker's web page and an OK button. Shown modally from the main window's "?" menu.
#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;
class QTextEdit;

namespace converter::windows {

/// A label that acts as a link: blue, bold, underlined, hand cursor; a click opens
/// its address in the desktop's web browser.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    LinkLabel(const QString& caption, QString address, QWidget* parent = nullptr);
    const QString& address() const { return address_; }
    /// What a click does: asks the desktop to open the address.
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString address_;
};

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    /// The lines of the memo, top to bottom.
    static const QStringList& memoLines();

    /// `webAddress` is the maker's web page behind the link; its host name is the caption.
    explicit AboutWindow(const QString& webAddress, QWidget* parent = nullptr);

    QTextEdit* memo() const { return memo_; }
    LinkLabel* link() const { return link_; }
    QPushButton* okButton() const { return okButton_; }

    /// Closes the window.
    void closeWindow() { accept(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextEdit* memo_;
    LinkLabel* link_;
    QPushButton* okButton_;
};

}  // namespace converter::windows
