// What readers and writers may ask of the person in front of the program.
// The windows implement it with Qt, batch mode on the console, tests with a script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace common {

enum class Icon { None, Error, Information, Question, Warning };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

class Ui {
public:
    virtual ~Ui() = default;

    /// Shows a message box and waits for the answer. "\r" and "\n" are both line breaks.
    virtual Answer message(const std::string& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok) = 0;
    /// Lets the windows repaint and the timers run during long work.
    virtual void pumpMessages() {}
    virtual void beep() {}
    /// Hourglass cursor on or off.
    virtual void setBusy(bool) {}
    /// The step under way, shown in the status line.
    virtual void setStatus(const std::string&) {}
    /// Progress of a long run: maximum first, then positions up to it.
    virtual void setProgressMaximum(std::int64_t) {}
    virtual void setProgress(std::int64_t) {}
    virtual void stepProgress() {}
    /// The check window ("Prüflauf. Bitte warten..") while the source check copies a
    /// GAEB 90 file: shown with true, closed with false.
    virtual void showCheckWindow(bool) {}
    /// Runs one long step that cannot pump messages itself, such as parsing a whole XML
    /// file or saving the workbook. The work must not touch the Ui. The windows run it
    /// beside their event loop, so that they repaint and the elapsed time keeps counting;
    /// everywhere else it simply runs. Whatever the work throws reaches the caller.
    virtual void runLongStep(const std::function<void()>& work) { work(); }
    /// The workbook could not be saved at `failedTarget`: the place the person chooses
    /// instead, or nothing when they cancel. Only the windows can ask; everywhere else
    /// there is nothing to choose and the conversion is not saved.
    virtual std::optional<std::string> chooseOtherWorkbookPath(const std::string& /*failedTarget*/)
    {
        return std::nullopt;
    }
    /// The saved workbook is shown in the desktop's spreadsheet program, the way the
    /// converter hands its work over. Batch mode and tests leave the file where it is.
    /// False only when it was to be shown and no program opened it.
    virtual bool showWorkbook(const std::string& /*path*/) { return true; }
};

/// Passes everything on to another Ui and notes whether a message with only an OK
/// button was shown. While a bill is read such a message always reports a failure or
/// faulty data, whatever the reader that showed it; the run's result says so.
class ReportNotingUi : public Ui {
public:
    explicit ReportNotingUi(Ui& inner) : inner_(inner) {}
    bool reported() const { return reports_ > 0; }
    /// How many such messages were shown.
    int reportCount() const { return reports_; }

    Answer message(const std::string& text, Icon icon, Buttons buttons) override
    {
        if (buttons == Buttons::Ok) ++reports_;
        return inner_.message(text, icon, buttons);
    }
    void pumpMessages() override { inner_.pumpMessages(); }
    void beep() override { inner_.beep(); }
    void setBusy(bool busy) override { inner_.setBusy(busy); }
    void setStatus(const std::string& s) override { inner_.setStatus(s); }
    void setProgressMaximum(std::int64_t m) override { inner_.setProgressMaximum(m); }
    void setProgress(std::int64_t p) override { inner_.setProgress(p); }
    void stepProgress() override { inner_.stepProgress(); }
    void showCheckWindow(bool shown) override { inner_.showCheckWindow(shown); }
    void runLongStep(const std::function<void()>& work) override { inner_.runLongStep(work); }
    std::optional<std::string> chooseOtherWorkbookPath(const std::string& failedTarget) override
    {
        return inner_.chooseOtherWorkbookPath(failedTarget);
    }
    bool showWorkbook(const std::string& path) override { return inner_.showWorkbook(path); }

private:
    Ui& inner_;
    int reports_ = 0;
};

/// Batch mode: messages go to standard error with their line breaks; questions take
/// the answer given on the command line (default Yes).
class ConsoleUi : public Ui {
public:
    explicit ConsoleUi(Answer questionAnswer = Answer::Yes, bool showProgress = false);
    Answer message(const std::string& text, Icon icon, Buttons buttons) override;
    void setProgressMaximum(std::int64_t maximum) override;
    void setProgress(std::int64_t position) override;
    void stepProgress() override;
    /// Clears the progress line before the program prints something else.
    void finishProgress();

private:
    void drawProgress();
    Answer questionAnswer_;
    bool showProgress_;
    std::int64_t maximum_ = 0, position_ = 0;
    int lastPercent_ = -1;
    std::int64_t startMs_;
};

/// Tests: records every message and answers questions from a script (Yes when it runs out).
class RecordingUi : public Ui {
public:
    struct Shown {
        std::string text;
        Icon icon;
        Buttons buttons;
    };
    std::vector<Shown> messages;
    std::deque<Answer> answers;
    std::vector<std::string> statuses;
    std::int64_t progressMaximum = 0, progress = 0;
    int beeps = 0;

    Answer message(const std::string& text, Icon icon, Buttons buttons) override;
    void beep() override { ++beeps; }
    void setStatus(const std::string& s) override { statuses.push_back(s); }
    void setProgressMaximum(std::int64_t m) override { progressMaximum = m; }
    void setProgress(std::int64_t p) override { progress = p; }
    void stepProgress() override { ++progress; }
};

/// A run's duration as both programs show it: "1 Min : 07 Sek", seconds always two digits.
std::string elapsedText(long long seconds);

}  // namespace common
