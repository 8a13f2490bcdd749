#include "common/ui.hpp"

#include <chrono>
#include <cstdio>
#include <iostream>

namespace common {

namespace {
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A message box shows "\r" as a line break; on the console it must be "\n".
std::string consoleText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

ConsoleUi::ConsoleUi(Answer questionAnswer, bool showProgress)
    : questionAnswer_(questionAnswer), showProgress_(showProgress), startMs_(nowMs())
{
}

Answer ConsoleUi::message(const std::string& text, Icon, Buttons buttons)
{
    finishProgress();
    std::cerr << consoleText(text);
    if (buttons == Buttons::YesNo) std::cerr << "\n-> " << (questionAnswer_ == Answer::Yes ? "Ja" : "Nein");
    std::cerr << "\n" << std::flush;
    if (buttons == Buttons::YesNo) return questionAnswer_;
    return Answer::Ok;
}

void ConsoleUi::setProgressMaximum(std::int64_t maximum)
{
    maximum_ = maximum;
    drawProgress();
}

void ConsoleUi::setProgress(std::int64_t position)
{
    position_ = position;
    drawProgress();
}

void ConsoleUi::stepProgress()
{
    ++position_;
    drawProgress();
}

void ConsoleUi::drawProgress()
{
    if (!showProgress_ || maximum_ <= 0) return;
    int percent = static_cast<int>(std::min<std::int64_t>(100, position_ * 100 / maximum_));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::int64_t seconds = (nowMs() - startMs_) / 1000;
    std::fprintf(stderr, "\r%3d %%  (%lld von %lld)  %s ", percent, static_cast<long long>(position_),
                 static_cast<long long>(maximum_), elapsedText(seconds).c_str());
    std::fflush(stderr);
}

void ConsoleUi::finishProgress()
{
    if (showProgress_ && lastPercent_ >= 0) {
        std::fputs("\n", stderr);
        lastPercent_ = -1;
    }
}

Answer RecordingUi::message(const std::string& text, Icon icon, Buttons buttons)
{
    messages.push_back({text, icon, buttons});
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) return Answer::Yes;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::string elapsedText(long long seconds)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld Min : %02lld Sek", seconds / 60, seconds % 60);
    return buffer;
}

}  // namespace common
