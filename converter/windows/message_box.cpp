/*
 * Turns a converter message into a modal QMessageBox. The text has its line breaks normalised, the
 * icon picks both the Qt icon and the caption, and the buttons choose between a lone OK and a
 * German Yes/No pair. showMessageBox calls the other two functions and blocks in exec until the
 * box closes.
 */
#include "converter/windows/message_box.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace converter::windows {

QString messageBoxText(const std::string& text)
{
    QString out;
    QString in = QString::fromStdString(text);
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'\r') {
            out += u'\n';
            // A "\r" followed by "\n" is one break, so the "\n" is skipped: "a\r\nb" gives "a\nb",
            // not two breaks. A lone "\n" is copied as it is.
            if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

QString messageBoxCaption(common::Icon icon)
{
    switch (icon) {
    case common::Icon::Error: return QStringLiteral("Fehler");
    case common::Icon::Information: return QStringLiteral("Information");
    case common::Icon::Question: return QStringLiteral("Bestätigen");
    case common::Icon::Warning: return QStringLiteral("Warnung");
    case common::Icon::None: break;
    }
    // Icon::None, and any value not matched above, falls through to the application's name.
    return QCoreApplication::applicationName();
}

common::Answer showMessageBox(QWidget* parent, const std::string& text, common::Icon icon, common::Buttons buttons)
{
    static constexpr struct {
        common::Icon icon;
        QMessageBox::Icon qtIcon;
    } icons[] = {
        {common::Icon::None, QMessageBox::NoIcon},
        {common::Icon::Error, QMessageBox::Critical},
        {common::Icon::Information, QMessageBox::Information},
        {common::Icon::Question, QMessageBox::Question},
        {common::Icon::Warning, QMessageBox::Warning},
    };
    QMessageBox box(parent);
    // A value not in the table leaves the icon unset.
    for (const auto& entry : icons)
        if (entry.icon == icon) box.setIcon(entry.qtIcon);
    box.setWindowTitle(messageBoxCaption(icon));
    // Plain text, so the message's characters show as written and are never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(messageBoxText(text));

    // OK is both the default and the escape button, so Enter, Escape and closing all end here with
    // Ok.
    if (buttons == common::Buttons::Ok) {
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return common::Answer::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Anything but a click on Ja, including Escape, answers No.
    return box.clickedButton() == yes ? common::Answer::Yes : common::Answer::No;
}

}  // namespace converter::windows
