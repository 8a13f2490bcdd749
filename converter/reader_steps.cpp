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

void ReaderSteps::stopBeyondSheet(int row)
{
    if (row > WorkbookLayout::kSheetRows) stop(kSheetFull, {.end = ReaderEnd::StopAndKeep, .tidyWorkbook = true});
}

void ReaderSteps::stopWhenSheetFull()
{
    if (layout_.rowsBeyondSheet()) stop(kSheetFull, {.end = ReaderEnd::StopAndKeep, .tidyWorkbook = true});
}

}  // namespace converter
