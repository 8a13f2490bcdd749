// The about window, the check window, the open dialog's filter and the message texts.
#include "qt_test_application.hpp"

#include "common/windows/message_box.hpp"
#include "converter/windows/about_window.hpp"
#include "converter/windows/check_window.hpp"
#include "converter/windows/open_dialog_filter.hpp"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace converter::windows;

namespace {

TEST(AboutWindowTest, CaptionMemoLinkAndButton)
{
    windows_test::ensureApplication();
    AboutWindow about(QStringLiteral(LUMVARO_WEB_ADDRESS));
    EXPECT_EQ(about.windowTitle(), "Lumvaro Info");
    EXPECT_EQ(about.minimumSize(), about.maximumSize());

    QTextEdit* memo = about.memo();
    EXPECT_TRUE(memo->isReadOnly());
    // Splitting the plain text at \n gives five entries, so the version line and the description
    // line each have an empty line above and below them.
    EXPECT_EQ(memo->toPlainText().split('\n'),
              QStringList({"", "Lumvaro Ver. 2.20.05", "", "für Tabellenkalkulationen (Arbeitsmappen .xlsx)", ""}));
    // Every block, the empty ones included, must be centred; the mask drops any vertical alignment
    // bits so only the horizontal part is compared.
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::white));

    LinkLabel* link = about.link();
    EXPECT_EQ(link->address(), LUMVARO_WEB_ADDRESS);
    EXPECT_TRUE(link->font().bold());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.okButton()->text(), "OK");
}

TEST(AboutWindowTest, LinkOpensTheWebPage)
{
    windows_test::ensureApplication();
    // While opened lives, http, https and file URLs go to a recorder instead of the desktop, so
    // nothing outside the test is launched.
    windows_test::OpenedUrls opened;
    AboutWindow about(QStringLiteral("https://www.example.org/lumvaro"));
    EXPECT_EQ(about.link()->text(), "www.example.org");
    about.link()->open();
    ASSERT_EQ(opened.urls().size(), 1u);
    EXPECT_EQ(opened.urls()[0], QUrl("https://www.example.org/lumvaro"));
}

TEST(CheckWindowTest, SmallBoxWithHourglass)
{
    windows_test::ensureApplication();
    CheckWindow check;
    EXPECT_EQ(check.windowTitle(), "Lumvaro");
    EXPECT_EQ(check.size(), QSize(240, 58));
    EXPECT_EQ(check.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(check.label()->text(), "Prüflauf. Bitte warten..");
    // The check window must not be modal, so showNow() returns at once and the test can check
    // visibility and hide it again.
    EXPECT_FALSE(check.isModal());
    check.showNow();
    EXPECT_TRUE(check.isVisible());
    check.hide();
}

TEST(OpenDialogFilterTest, DelphiFormToQtForm)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Each case turns pipe-separated description and pattern pairs into Qt's form: patterns split
    // at semicolons are trimmed, joined by spaces and bracketed, *.* becomes *, pairs are joined
    // by ;;, a trailing pipe adds nothing, and a missing or empty pattern becomes (*).
    const Case cases[] = {
        {"Texte|*.txt", "Texte (*.txt)"},
        {"Texte|*.txt;*.asc|Alle Dateien (*.*)|*.*", "Texte (*.txt *.asc);;Alle Dateien (*.*) (*)"},
        {"Texte|*.txt|", "Texte (*.txt)"},
        {"Ohne Muster", "Ohne Muster (*)"},
        {"Leer||Texte|*.txt", "Leer (*);;Texte (*.txt)"},
        {"Blanks| *.a ; *.b ", "Blanks (*.a *.b)"},
    };
    for (const auto& c : cases) EXPECT_EQ(qtFileFilter(c.in), c.out) << c.in;
    // The open dialog's own filter yields one group of thirteen extensions followed by the
    // catch-all group.
    EXPECT_EQ(qtFileFilter(openDialogFilter),
              "GAEB-Dateien (d81-d84, p81, p83, x80-x84, off) (*.d81 *.d82 *.d83 *.d84 *.p81 "
              "*.p83 *.p84 *.x80 *.x81 *.x82 *.x83 *.x84 *.off);;Alle Dateien (*.*) (*)");
}

TEST(MessageBoxTest, CarriageReturnAndLineFeedAreBothLineBreaks)
{
    windows_test::ensureApplication();
    struct Case {
        const char* in;
        const char* out;
    };
    // A lone \r becomes a line break, \n is kept and \r\n folds into one break, but \n\r counts as
    // two breaks; non-ASCII text such as ä survives the conversion to std::string.
    const Case cases[] = {
        {"Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet.",
         "Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet."},
        {"Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet.",
         "Konvertierung abgeschlossen.\n\nDas Programm wird jetzt beendet."},
        {"a\r\nb", "a\nb"},
        {"a\n\rb", "a\n\nb"},
        {"--- GAEB 90 ---\r/tmp/ä.d83 kann nicht geöffnet werden!",
         "--- GAEB 90 ---\n/tmp/ä.d83 kann nicht geöffnet werden!"},
        {"ends\r", "ends\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(common::windows::onScreen(c.in).toStdString(), c.out) << c.in;
    EXPECT_EQ(common::windows::boxCaption(common::Icon::Error), "Fehler");
    EXPECT_EQ(common::windows::boxCaption(common::Icon::Question), "Bestätigen");
    // With no icon the caption is the application name that ensureApplication sets.
    EXPECT_EQ(common::windows::boxCaption(common::Icon::None), "Lumvaro 2.20.05");
}

// What the message box looked like while it was open, filled in from inside the box's own event
// loop.
struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Shows a box and answers it by pressing the button with `press` as its text.
common::Answer answerBox(const std::string& text, common::Icon icon, common::Buttons buttons, const QString& press,
                         SeenBox& seen)
{
    // The zero-delay timer fires only after showMessageBox has entered the box's modal loop, so
    // activeModalWidget is the box by then; if no modal widget is a QMessageBox, seen is left
    // untouched.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // Every button text is recorded in the box's order, and the button whose text equals press
        // is clicked, which closes the box and makes showMessageBox return that button's answer.
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == press) b->click();
        }
    });
    return common::windows::showMessageBox(nullptr, text, icon, buttons);
}

TEST(MessageBoxTest, IconButtonsAndAnswer)
{
    windows_test::ensureApplication();
    SeenBox seen;
    // The Yes and No texts keep their & mnemonic markers, so press must include them to match.
    EXPECT_EQ(answerBox("Excel schliessen?", common::Icon::Question, common::Buttons::YesNo, "&Nein", seen),
              common::Answer::No);
    EXPECT_EQ(seen.caption, "Bestätigen");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QStringList({"&Ja", "&Nein"}));

    seen = {};
    // Text passed to showMessageBox is converted as by onScreen, so the \r reaches the box as \n.
    EXPECT_EQ(answerBox("a\rb", common::Icon::Question, common::Buttons::YesNo, "&Ja", seen), common::Answer::Yes);
    EXPECT_EQ(seen.text, "a\nb");

    seen = {};
    EXPECT_EQ(answerBox("bill.d83 kann nicht geöffnet werden!", common::Icon::Error, common::Buttons::Ok, "OK", seen),
              common::Answer::Ok);
    EXPECT_EQ(seen.caption, "Fehler");
    // The Error icon maps to QMessageBox::Critical, and Ok gives a single OK button.
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList({"OK"}));
}

}  // namespace
