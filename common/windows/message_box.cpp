#include "common/windows/message_box.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace common::windows {

namespace {

struct IconLook {
    common::Icon icon;
    QMessageBox::Icon shown;
    const char* caption;  // null: the application's name
};

constexpr IconLook kIconLooks[] = {
    {common::Icon::None, QMessageBox::NoIcon, nullptr},
    {common::Icon::Error, QMessageBox::Critical, "Fehler"},
    {common::Icon::Information, QMessageBox::Information, "Information"},
    {common::Icon::Question, QMessageBox::Question, "Bestätigen"},
    {common::Icon::Warning, QMessageBox::Warning, "Warnung"},
};

const IconLook& lookOf(common::Icon icon)
{
    for (const IconLook& look : kIconLooks)
        if (look.icon == icon) return look;
    return kIconLooks[0];
}

}  // namespace

QString onScreen(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString boxCaption(common::Icon icon)
{
    const IconLook& look = lookOf(icon);
    return look.caption ? QString::fromUtf8(look.caption) : QCoreApplication::applicationName();
}

common::Answer showMessageBox(QWidget* parent, const std::string& text, common::Icon icon, common::Buttons buttons)
{
    QMessageBox box(parent);
    box.setIcon(lookOf(icon).shown);
    box.setWindowTitle(boxCaption(icon));
    box.setTextFormat(Qt::PlainText);
    box.setText(onScreen(text));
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
    return box.clickedButton() == yes ? common::Answer::Yes : common::Answer::No;
}

}  // namespace common::windows
