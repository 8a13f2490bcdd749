#include "converter/reader_steps.hpp"

#include "common/errors.hpp"
#include "converter/format_after_error.hpp"

namespace converter {

namespace {
constexpr const char* kSheetFull = "Die Quelldatei ergibt mehr Zeilen, als ein Tabellenblatt fassen kann (1.048.576).\r"
                                   "Das Programm wird abgebrochen.";
}  // namespace

std::string ReaderSteps::failureMessage(const std::string& title, const std::exception& e)
{
    return common::guardedMessage(title, e);
}

void ReaderSteps::createSheets()
{
    required("", {.end = ReaderEnd::StopAndKeep}, [this] {
        layout_.namePositionsSheet();
        layout_.createOptionalSheets();
    });
}

void ReaderSteps::reportFailure(const std::string& title, const std::exception& e)
{
    layout_.context().reportFailure(title, e);
}

void ReaderSteps::tell(const std::string& text, common::Icon icon)
{
    ConversionContext& ctx = layout_.context();
    ctx.ui.message(text, icon, common::Buttons::Ok);
}

void ReaderSteps::note(std::string text) { layout_.addPositionNote(std::move(text)); }

void ReaderSteps::stop(const std::string& message, const StopNotice& notice)
{
    ConversionContext& ctx = layout_.context();
    if (notice.beep) ctx.ui.beep();
    if (notice.leaveBusy) ctx.ui.setBusy(false);
    if (notice.clearStatus) ctx.ui.setStatus("");
    if (notice.resetProgress) ctx.ui.setProgress(0);
    if (notice.pumpFirst) ctx.ui.pumpMessages();
    ctx.ui.message(message, notice.icon, common::Buttons::Ok);
    if (notice.tidyWorkbook) formatAfterError(layout_);
    throw RunStopped{notice.end};
}

void ReaderSteps::stopWithoutBill(const std::string& sourcePath, const std::string& reason)
{
    stop(noBillMessage(sourcePath, reason), {.end = ReaderEnd::NoBill, .leaveBusy = true});
}

void ReaderSteps::stopBeyondSheet(int row)
{
    if (row > WorkbookLayout::kSheetRows) stop(kSheetFull, {.end = ReaderEnd::StopAndKeep, .tidyWorkbook = true});
}

void ReaderSteps::stopWhenSheetFull()
{
    if (layout_.rowsBeyondSheet()) stop(kSheetFull, {.end = ReaderEnd::StopAndKeep, .tidyWorkbook = true});
}

std::string noBillMessage(const std::string& sourcePath, const std::string& reason)
{
    std::string text = "Die Datei " + sourcePath +
                       " enthält kein lesbares Leistungsverzeichnis.\r"
                       "Es wurde keine Arbeitsmappe gespeichert.";
    if (!reason.empty()) text += "\r\r" + reason;
    return text;
}

std::string notesMessage(const std::vector<std::string>& notes)
{
    // One line each, as the faulty lines are listed, so that the person can go through
    // them in the workbook one after the other.
    std::string text = "Hinweise zu den Positionen (" + std::to_string(notes.size()) + "):";
    for (std::size_t i = 0; i < notes.size() && i < kListedNotes; ++i) text += "\r" + notes[i];
    if (notes.size() > kListedNotes)
        text += "\r… und " + std::to_string(notes.size() - kListedNotes) + " weitere";
    return text;
}

}  // namespace converter
