#include "converter/gaeb90/gaeb90_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/format_after_error.hpp"
#include "converter/gaeb90/record_source.hpp"

#include <array>
#include <filesystem>

namespace converter::gaeb90 {

namespace {

// The messages of the reader, exactly as the user sees them.
constexpr const char* kRulesQuestion =
    "Sätze mit s.g. vertraglichen Regelungen gefunden.\rSollen sie mit exportiert werden?";
constexpr const char* kNoOpeningRecord = "Kann den Eröffnungssatz \"00\" nicht finden.\rProgrammabbruch.";
constexpr const char* kPhaseNotSupported = "Die Austauschphase wird nicht unterstützt.\rSatzart: ";
constexpr const char* kFaultyStop = "OrdForCase-Fehler.\r";
constexpr const char* kHandlerFailure = "Case-Fehler.\r";
constexpr const char* kSubDescriptionFormat = "Ungültiges Umwandlungsformat bei der Unterbeschreibung.";
constexpr const char* kSheetFull =
    "Die Quelldatei ergibt mehr Zeilen, als ein Tabellenblatt fassen kann (1.048.576).\r"
    "Das Programm wird abgebrochen.";

// The rows a sheet holds, as in the spreadsheet program.
constexpr int kSheetRows = 1048576;

// Titles of the guarded steps.
constexpr const char* kTitleNumberFormat = "Prozedur sa0, NumberFormat\n\n";
constexpr const char* kTitleSa2 = "Prozedur sa2\n\n";
constexpr const char* kTitleSa3Section1 = "Prozedur sa3, Abschnitt 1\n\n";
constexpr const char* kTitleSa3Section2 = "Prozedur sa3, Abschnitt 2\n\n";
constexpr const char* kTitleSa3Section3 = "Prozedur sa3, Abschnitt 3\n\n";
constexpr const char* kTitleSa12 = "Prozedur sa12\n\n";
constexpr const char* kTitleOutline = "Gliederung sa21\n\n";
constexpr const char* kTitleSa21 = "Prozedur sa21\n\n";
constexpr const char* kTitlePosition = "Prozedur \"Position\"\n\n";
constexpr const char* kTitleSa23 = "Prozedur sa23\n\n";
constexpr const char* kTitleSa24 = "Prozedur sa24\n\n";
constexpr const char* kTitleSa25 = "Prozedur sa25\n\n";
constexpr const char* kTitleSa26 = "Prozedur sa26\n\n";
constexpr const char* kTitleSa31 = "Prozedur sa31, Tabelle \"Teilsummen\"\n\n";

constexpr const char* kGroupLabel = "LV-Gruppe ";

struct DispatchEntry {
    int recordNumber;
    Gaeb90Reader::Handler handler;
};

std::string lineBodyOfBlanks() { return std::string(55, ' '); }

bool containsGroupHeading(const std::string& cellText)
{
    return common::upperCase(cellText).find("LV-GRUPPE") != std::string::npos;
}

}  // namespace

Gaeb90Reader::Handler Gaeb90Reader::handlerFor(int recordNumber)
{
    // Record type -> handler. Types not listed are faulty lines, record 00 among them.
    static const DispatchEntry entries[] = {
        {1, &Gaeb90Reader::sa1},      {2, &Gaeb90Reader::sa2},      {3, &Gaeb90Reader::sa3},
        {4, &Gaeb90Reader::consume},  {6, &Gaeb90Reader::consume},  {7, &Gaeb90Reader::consume},
        {8, &Gaeb90Reader::consume},  {10, &Gaeb90Reader::consume}, {11, &Gaeb90Reader::sa11},
        {12, &Gaeb90Reader::sa12},    {20, &Gaeb90Reader::sa20},    {21, &Gaeb90Reader::sa21},
        {23, &Gaeb90Reader::sa23},    {24, &Gaeb90Reader::sa24},    {25, &Gaeb90Reader::sa25},
        {26, &Gaeb90Reader::sa26},    {27, &Gaeb90Reader::consume}, {28, &Gaeb90Reader::consume},
        {31, &Gaeb90Reader::sa31},    {32, &Gaeb90Reader::consume}, {33, &Gaeb90Reader::consume},
        {34, &Gaeb90Reader::consume}, {35, &Gaeb90Reader::consume}, {41, &Gaeb90Reader::consume},
        {42, &Gaeb90Reader::consume}, {45, &Gaeb90Reader::consume}, {46, &Gaeb90Reader::consume},
        {47, &Gaeb90Reader::consume}, {79, &Gaeb90Reader::consume}, {99, &Gaeb90Reader::consume},
    };
    static const std::array<Handler, 100> table = [] {
        std::array<Handler, 100> t{};
        t.fill(&Gaeb90Reader::falscheSatznummer);
        for (const DispatchEntry& e : entries) t[static_cast<std::size_t>(e.recordNumber)] = e.handler;
        return t;
    }();
    if (recordNumber < 0 || recordNumber >= 100) return &Gaeb90Reader::falscheSatznummer;
    return table[static_cast<std::size_t>(recordNumber)];
}

Gaeb90Reader::Gaeb90Reader(WorkbookLayout& layout)
    : layout_(layout), ctx_(layout.context()), oem_(layout.context().codePages.oem)
{
}

Gaeb90Reader::~Gaeb90Reader() = default;

// ------------------------------------------------------------------------------ sa0

ReaderEnd Gaeb90Reader::run(ReaderSource& source)
{
    rulesFound_ = rulesWanted_ = false;
    layout_.rulesRow = 1;
    phase_.clear();
    mask_ = OzMask();

    source_ = std::make_unique<RecordSource>(std::move(source.copy));
    ctx_.ui.setProgressMaximum(source.recordCount);
    ctx_.ui.setProgress(0);

    if (auto end = setUpSheets()) return *end;
    if (auto end = readUpToOpeningRecord()) return *end;
    if (auto end = acceptOpeningRecord()) return *end;

    try {
        layout_.formatTextColumns();
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleNumberFormat, e);
    }
    ctx_.ui.setBusy(true);
    return readRecords();
}

std::optional<ReaderEnd> Gaeb90Reader::setUpSheets()
{
    try {
        layout_.namePositionsSheet();
        layout_.createOptionalSheets();
    } catch (const std::exception& e) {
        source_->close();
        ctx_.reportFailure("", e);
        ctx_.app.visible = true;
        return ReaderEnd::StopAndKeep;
    }
    return std::nullopt;
}

std::optional<ReaderEnd> Gaeb90Reader::readUpToOpeningRecord()
{
    while (source_->next(line_)) {
        ctx_.ui.stepProgress();
        if (line_.type == "T0" && !rulesFound_) {
            rulesFound_ = true;
            askForRules();
            if (stop_) return stop_;
        } else if (line_.type == "T1" && rulesWanted_) {
            regeltexte();
            if (sheetsFull()) return stopWithFullSheet();
        } else if (line_.type == "00") {
            return std::nullopt;
        }
    }
    ctx_.ui.beep();
    source_->close();
    ctx_.app.visible = true;
    ctx_.ui.setProgress(0);
    ctx_.ui.message(kNoOpeningRecord, common::Icon::Error, common::Buttons::Ok);
    return ReaderEnd::StopAndKeep;
}

void Gaeb90Reader::askForRules()
{
    common::Answer answer = ctx_.ui.message(kRulesQuestion, common::Icon::Question, common::Buttons::YesNo);
    if (answer != common::Answer::Yes) return;
    rulesWanted_ = true;
    try {
        layout_.createRulesSheet();
    } catch (const std::exception& e) {
        source_->close();
        ctx_.reportFailure("", e);
        ctx_.app.visible = true;
        stop(ReaderEnd::StopAndKeep);
    }
}

std::optional<ReaderEnd> Gaeb90Reader::acceptOpeningRecord()
{
    phase_ = field(11, 2);
    std::string mask = field(63, 9);
    mask_ = OzMask(mask);
    layout_.ozMask = text(mask);
    std::optional<int> phase = recordNumber(phase_);
    if (!phase || *phase < 81 || *phase > 84 || phase_.size() != 2) {
        source_->close();
        ctx_.ui.beep();
        ctx_.ui.message(std::string(kPhaseNotSupported) + text(line_.type) + ", Austauschphase: " + text(phase_),
                        common::Icon::Information, common::Buttons::Ok);
        return ReaderEnd::StopAndDiscard;
    }
    layout_.phase = *phase;
    return std::nullopt;
}

// ------------------------------------------------------------------------ gaeblesen

void Gaeb90Reader::resetRunState()
{
    layout_.positionRow = 1;
    layout_.notesRow = 1;
    layout_.subtotalRow = 2;
    layout_.faultyRow = 1;
    groupOz_.clear();
    groupOzDotted_.clear();
    groupTitle_.clear();
    groupFirstRow_ = groupLastRow_ = groupOpen_ = groupEndCount_ = 0;
    inPosition_ = inNotes_ = false;
}

ReaderEnd Gaeb90Reader::readRecords()
{
    resetRunState();
    while (source_->next(line_)) {
        if (line_.type == "T0" || line_.type == "T1" || line_.type == "T9") {
            if (line_.type == "T1" && rulesWanted_) regeltexte();
            if (sheetsFull()) return stopWithFullSheet();
        } else {
            std::optional<int> number = recordNumber(line_.type);
            Handler handler = number ? handlerFor(*number) : &Gaeb90Reader::falscheSatznummer;
            try {
                (this->*handler)();
            } catch (const std::exception&) {
                source_->close();
                ctx_.ui.setBusy(false);
                ctx_.app.visible = true;
                ctx_.ui.pumpMessages();
                ctx_.ui.message(kHandlerFailure + faultyLineMessage(), common::Icon::Error, common::Buttons::Ok);
                return ReaderEnd::StopAndKeep;
            }
            if (stop_) return *stop_;
            ctx_.ui.pumpMessages();
            ctx_.ui.pumpMessages();
            if (sheetsFull()) return stopWithFullSheet();
        }
        ctx_.ui.stepProgress();
    }
    source_->close();
    return ReaderEnd::Finish;
}

bool Gaeb90Reader::sheetsFull() const
{
    return layout_.positionRow > kSheetRows || layout_.notesRow > kSheetRows || layout_.faultyRow > kSheetRows ||
           layout_.rulesRow > kSheetRows;
}

ReaderEnd Gaeb90Reader::stopWithFullSheet()
{
    // Every further line would fail on its own and say so: stop once instead, keeping
    // what was read.
    source_->close();
    ctx_.ui.message(kSheetFull, common::Icon::Error, common::Buttons::Ok);
    formatAfterError(layout_);
    return ReaderEnd::StopAndKeep;
}

std::string Gaeb90Reader::faultyLineMessage() const
{
    return "Satzart <" + text(line_.type) + "> nicht im gültigen Bereich." + "\r" + "Das Programm wird abgebrochen.";
}

void Gaeb90Reader::falscheSatznummer()
{
    if (ctx_.options.logFaultyLines && layout_.faultySheet) {
        try {
            layout_.faultySheet->select();
            layout_.faultySheet->cells(layout_.faultyRow, 1).setValue(text(line_.whole()));
        } catch (const std::exception& e) {
            ctx_.reportFailure("", e);
        }
        ++layout_.faultyRow;
        return;
    }
    source_->close();
    ctx_.ui.beep();
    ctx_.ui.message(kFaultyStop + faultyLineMessage(), common::Icon::Error, common::Buttons::Ok);
    formatAfterError(layout_);
    stop(ReaderEnd::StopAndKeep);
}

void Gaeb90Reader::regeltexte()
{
    if (!layout_.rulesSheet) return;
    try {
        layout_.rulesSheet->select();
        layout_.rulesSheet->cells(layout_.rulesRow, 1).setValue(text(tabsToBlanks(field(3, 72))));
    } catch (const std::exception& e) {
        ctx_.reportFailure("", e);
    }
    ++layout_.rulesRow;
}

void Gaeb90Reader::consume() {}

// --------------------------------------------------------------- header and groups

void Gaeb90Reader::sa1()
{
    try {
        positions().select();
        layout_.writeHeaderRow(2, "LV-Bezeichnung:", text(field(3, 40)));
        layout_.writeHeaderRow(3, "LV-Datum:", text(field(43, 8)));
    } catch (const std::exception& e) {
        ctx_.reportFailure("", e);
    }
}

void Gaeb90Reader::sa2()
{
    try {
        positions().select();
        layout_.writeHeaderRow(1, "Projektname:", text(field(3, 60)));
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa2, e);
    }
}

void Gaeb90Reader::sa3()
{
    const std::string client = text(field(3, 60));
    placeHeadings(&client);
}

void Gaeb90Reader::placeHeadings(const std::string* client)
{
    // A record 03 after rows were already written (or a second one) must not send the
    // rows back to the heading row: that would overwrite the positions read so far.
    const bool placeNow = !headingsPlaced_;
    headingsPlaced_ = true;
    try {
        positions().select();
        if (client) layout_.writeHeaderRow(4, "Auftraggeber:", *client);
        // Without record 03 the mask row is still written: nothing else shows the mask.
        if (client || placeNow) layout_.writeHeaderRow(5, "OZ-Maske:", text(mask_.text()));
        if (placeNow) {
            layout_.positionRow = 7;
            layout_.writeHeadingTexts();
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa3Section1, e);
    }
    if (!placeNow) return;
    ctx_.ui.pumpMessages();
    try {
        layout_.formatPriceColumns();
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa3Section2, e);
    }
    ctx_.ui.pumpMessages();
    try {
        layout_.styleHeadings();
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa3Section3, e);
    }
}

void Gaeb90Reader::ensurePositionRows()
{
    // A file without record 03 (a bid often has none) would write its first rows over
    // the header block: place the heading row first, as record 03 would have.
    if (!headingsPlaced_) placeHeadings(nullptr);
}

void Gaeb90Reader::sa11()
{
    if (groupEndCount_ == 0)
        groupOpen_ = 1;
    else
        ++groupOpen_;
    groupOz_.clear();
    groupOzDotted_.clear();
    groupOz_ = std::string(trimRight(field(3, 9)));
    positions().select();
    groupOzDotted_ = mask_.groupOz(groupOz_);
}

void Gaeb90Reader::sa12()
{
    inPosition_ = false;
    inNotes_ = true;
    groupTitle_ = field(3, 40);
    ensurePositionRows();
    try {
        positions().select();
        host::Range cell = positions().cells(layout_.positionRow, 2);
        cell.setValue(text(kGroupLabel + groupOzDotted_ + " - " + groupTitle_));
        cell.setFontColor(host::xl::ColorBlue);
        ctx_.ui.pumpMessages();
        ++layout_.positionRow;
        if (ctx_.options.exportNotes && inNotes_ && layout_.notesSheet) {
            layout_.notesSheet->select();
            host::Range note = layout_.notesSheet->cells(layout_.notesRow, 1);
            note.setBold(true);
            note.setValue(text(kGroupLabel + groupOzDotted_ + " " + groupTitle_));
            ctx_.ui.pumpMessages();
            ++layout_.notesRow;
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa12, e);
    }
    groupFirstRow_ = layout_.positionRow;
}

// ------------------------------------------------------------ positions and prices

void Gaeb90Reader::groupPreviousLongText()
{
    const int start = outlineStartRow_;
    if (start <= 0 || layout_.positionRow <= start) return;
    try {
        int r = layout_.positionRow - 1;
        while (r >= start) {
            const host::Cell* c = positions().cellAt(r, 2);
            if (!c || c->kind != host::CellKind::Text || !containsGroupHeading(c->text)) break;
            --r;
        }
        if (r >= start) positions().range(std::to_string(start) + ":" + std::to_string(r)).group();
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleOutline, e);
    }
    // Each position's long text is grouped once; grouping it again with the rows of
    // later positions would fold those positions away with it.
    outlineStartRow_ = 0;
}

void Gaeb90Reader::sa21()
{
    inPosition_ = true;
    inNotes_ = false;
    priceRow_ = 0;
    const std::string ozField = field(3, 9);
    kindText_ = field(12, 3);
    const std::string quantity = field(24, 11);
    const std::string unit = field(35, 4);
    outlinePending_ = true;
    ensurePositionRows();
    groupPreviousLongText();

    const int row = layout_.positionRow;
    try {
        positions().select();
        positions().cells(row, 1).setValue(text(mask_.displayedOz(ozField)));
        ctx_.ui.pumpMessages();
        priceRow_ = row;
        if (tenderPhase()) {
            // A quantity still to be determined stands blank in the file: its cell stays
            // empty, and the unit, prices and label go in as for any position.
            if (!trimBlanks(quantity).empty())
                positions().cells(row, 3).setValue(readQuantity(quantity, ctx_.locale));
            positions().cells(row, 4).setValue(text(unit));
            ctx_.ui.pumpMessages();
            const bool withTotal = !kindText_.empty() && kindText_ != "NEN";
            layout_.writeTenderPrices(row, std::nullopt, withTotal);
            ctx_.ui.pumpMessages();
            position();
            kindText_.clear();
            groupLastRow_ = row;
            ++layout_.positionRow;
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa21, e);
    }
}

void Gaeb90Reader::position()
{
    try {
        std::string_view label = positionKindLabel(kindText_);
        if (!label.empty()) {
            host::Range cell = positions().cells(layout_.positionRow, 2);
            cell.setValue(text(label));
            cell.setFontColor(host::xl::ColorRed);
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitlePosition, e);
    }
}

void Gaeb90Reader::sa23()
{
    if (isPhase("84")) sa21();
    if (!tenderPhase() && !isPhase("84")) return;

    const char sep = ctx_.locale.decimalSeparator;
    const std::string unitSign = field(12, 1);
    const std::string unitText = amountText(unitSign.empty() ? ' ' : unitSign[0], field(13, 11), 8, sep);
    if (unitText.empty() || priceRow_ <= 0) return;
    try {
        const double unitPrice = amountValue(unitText, 3, ctx_.locale);
        if (tenderPhase()) {
            const int column = layout_.hasCalcColumns() ? 7 : 5;
            positions().cells(priceRow_, column).setValue(unitPrice);
        } else {
            const int row = layout_.positionRow;
            const std::string totalSign = field(24, 1);
            const std::string totalText = amountText(totalSign.empty() ? ' ' : totalSign[0], field(25, 12), 10, sep);
            if (totalText.empty()) {
                // A bid position without a total (kind NEN): its unit price alone. The
                // quantity cannot be derived, and the row is kept, not overwritten.
                positions().cells(row, 5).setValue(unitPrice);
            } else {
                const double total = amountValue(totalText, 2, ctx_.locale);
                layout_.writeBidPrices(row, unitPrice, total);
            }
            ++layout_.positionRow;
        }
        ctx_.ui.pumpMessages();
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa23, e);
    }
}

// ----------------------------------------------------------- texts and subtotals

void Gaeb90Reader::sa20() { inNotes_ = true; }

void Gaeb90Reader::sa25()
{
    const std::string shortText = tabsToBlanks(field(3, 70));
    ensurePositionRows();
    try {
        positions().select();
        positions().cells(layout_.positionRow, 2).setValue(text(shortText));
        ++layout_.positionRow;
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa25, e);
    }
}

void Gaeb90Reader::sa26()
{
    const std::string lineText = tabsToBlanks(field(6, 55));
    const bool blank = lineText == lineBodyOfBlanks();
    try {
        if (inPosition_ && !blank && !ctx_.options.onlyShortText) {
            ensurePositionRows();
            positions().select();
            int row = layout_.positionRow;
            if (isPhase("84")) {
                // In a bid the first text line stands in the row of its position. Only
                // there: a row that already holds a text (a short text) keeps it.
                const host::Cell* above = row > 1 ? positions().cellAt(row - 1, 2) : nullptr;
                if (row > 1 && (!above || above->kind == host::CellKind::Empty)) row = row - 1;
            }
            positions().cells(row, 2).setValue(text(lineText));
            if (outlinePending_) {
                outlineStartRow_ = layout_.positionRow;
                outlinePending_ = false;
            }
            ++layout_.positionRow;
        }
        if (ctx_.options.exportNotes && inNotes_ && !blank && layout_.notesSheet) {
            layout_.notesSheet->select();
            layout_.appendNote(text(lineText));
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa26, e);
    }
}

void Gaeb90Reader::sa24()
{
    const std::string number = field(3, 2);
    std::string quantity(trimBlanks(field(6, 11)));
    const std::string unit = field(17, 4);
    if (!quantity.empty()) {
        try {
            const long long integerPart = ctx_.locale.strToInt(std::string_view(quantity).substr(0, 8));
            const std::string decimals = quantity.size() > 8 ? quantity.substr(8, 3) : std::string();
            quantity = std::to_string(integerPart) + ctx_.locale.decimalSeparator + decimals;
        } catch (const std::exception&) {
            ctx_.ui.message(kSubDescriptionFormat, common::Icon::None, common::Buttons::Ok);
        }
    } else {
        quantity = " ";
    }
    ensurePositionRows();
    try {
        positions().select();
        ++layout_.positionRow;
        host::Range cell = positions().cells(layout_.positionRow, 2);
        if (quantity != " ")
            cell.setValue(text("Unterposition " + number + ", Menge: " + quantity + " " + unit + ":"));
        else
            cell.setValue(text("Unterbeschreibung " + number + ":"));
        cell.setFontColor(host::xl::ColorPurple);
        ++layout_.positionRow;
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa24, e);
    }
}

void Gaeb90Reader::sa31()
{
    const std::string oz(trimRight(field(3, 9)));
    inPosition_ = false;
    inNotes_ = false;
    ++groupEndCount_;
    if (!ctx_.options.createSubtotals || !layout_.subtotalsSheet || oz != groupOz_ || groupOpen_ <= 0 ||
        groupOz_.empty())
        return;
    try {
        host::Worksheet& sheet = *layout_.subtotalsSheet;
        sheet.select();
        sheet.cells(layout_.subtotalRow, 1).setValue(text(kGroupLabel + groupOzDotted_ + " - " + groupTitle_));
        ctx_.ui.pumpMessages();
        if (groupFirstRow_ > 0) {
            if (groupLastRow_ >= groupFirstRow_ && groupLastRow_ > 0) {
                sheet.cells(layout_.subtotalRow, 2)
                    .setFormula(WorkbookLayout::subtotalFormula(groupFirstRow_, groupLastRow_));
                ctx_.ui.pumpMessages();
            }
            groupFirstRow_ = 0;
            groupLastRow_ = 0;
            groupOz_.clear();
            groupOpen_ = 0;
            groupEndCount_ = 0;
            ++layout_.subtotalRow;
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure(kTitleSa31, e);
    }
}

}  // namespace converter::gaeb90
