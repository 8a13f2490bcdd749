// One QApplication for all window tests, on the offscreen platform unless a display is
// asked for, plus a main window that records its messages instead of showing them.
#pragma once

#include "converter/windows/main_window.hpp"

#include <QUrl>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace windows_test {

/// Creates the application on first use.
void ensureApplication();

/// The main window with scripted message boxes.
class RecordingMainWindow : public converter::windows::MainWindow {
public:
    RecordingMainWindow();

    struct Shown {
        std::string text;
        common::Icon icon;
        common::Buttons buttons;
    };
    std::vector<Shown> shown;
    std::deque<common::Answer> answers;
    /// Runs while a message is "on screen", to look at the window at that moment.
    std::function<void(const Shown&)> onMessage;
    /// Answers to the save dialog in turn; cancel (empty) when they run out.
    std::deque<QString> saveDialogAnswers;
    /// The paths the save dialog was offered with.
    std::vector<QString> saveDialogSuggestions;
    /// Runs on the window's thread just before each long step starts its work.
    std::function<void()> beforeLongStep;

    /// Whether the desktop has a program for the documents the window opens; when not,
    /// nothing is opened, as on a machine without one.
    bool programForDocuments = true;

protected:
    bool openDocument(const QString& path) override;
    common::Answer showMessage(const std::string& text, common::Icon icon, common::Buttons buttons) override;
    QString showSaveDialog(const QString& suggested) override;
};

/// Catches what the windows ask the desktop to open, for as long as it lives.
class OpenedUrls {
public:
    OpenedUrls();
    ~OpenedUrls();
    const std::vector<QUrl>& urls() const;
};

}  // namespace windows_test
