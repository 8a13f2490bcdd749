/*
 * Reads a GAEB 90 bill, a file of fixed-column records, into the workbook. run wraps the bytes of
 * the earlier check in a RecordSource; inside one stoppable run it creates the sheets and reads up
 * to the opening record 00. It then takes the OZ mask and phase from that record and hands each
 * record to the member function its two-digit type selects in a 100-entry table. The handlers
 * share the current group (OZ, title, open and close counts, row tracker), whether a position or
 * notes are being read, the row awaiting prices and the pending long-text outline. Each workbook
 * write runs as a titled guarded step.
 */
#include "converter/gaeb90/gaeb90_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/gaeb90/record_source.hpp"

#include <array>
#include <filesystem>
#include <optional>

namespace converter::gaeb90 {

namespace {

// The messages of the reader, exactly as the user sees them.
constexpr const char* kRulesQuestion =
    "Sätze mit s.g. vertraglichen Regelungen gefunden.\rSollen sie mit exportiert werden?";
constexpr const char* kNoOpeningRecord = "Kann den Eröffnungssatz „00“ nicht finden.\rProgrammabbruch.";
constexpr const char* kFaultyStop = "OrdForCase-Fehler.\r";
constexpr const char* kHandlerFailure = "Case-Fehler.\r";
// A file that ends before its closing record was cut short (an interrupted download or
// copy); what was read is kept, and the person learns the bill may lack its tail.
constexpr const char* kNoClosingRecord = "Der Schlusssatz „99“ fehlt: Die Datei endet nach Zeile ";
constexpr const char* kNoClosingRecordTail =
    ".\rDas Leistungsverzeichnis ist möglicherweise unvollständig. Es wurde bis dahin gelesen.";
constexpr const char* kSubDescriptionFormat = "Ungültiges Umwandlungsformat bei der Unterbeschreibung.";

// Titles of the guarded steps.
constexpr const char* kTitleNumberFormat = "Prozedur sa0, NumberFormat\n\n";
constexpr const char* kTitleSa2 = "Prozedur sa2\n\n";
constexpr const char* kTitleSa3Section1 = "Prozedur sa3, Abschnitt 1\n\n";
constexpr const char* kTitleSa3Section2 = "Prozedur sa3, Abschnitt 2\n\n";
constexpr const char* kTitleSa3Section3 = "Prozedur sa3, Abschnitt 3\n\n";
constexpr const char* kTitleSa12 = "Prozedur sa12\n\n";
constexpr const char* kTitleOutline = "Gliederung sa21\n\n";
constexpr const char* kTitleSa21 = "Prozedur sa21\n\n";
constexpr const char* kTitlePosition = "Prozedur „Position“\n\n";
constexpr const char* kTitleSa23 = "Prozedur sa23\n\n";
constexpr const char* kTitleSa24 = "Prozedur sa24\n\n";
constexpr const char* kTitleSa25 = "Prozedur sa25\n\n";
constexpr const char* kTitleSa26 = "Prozedur sa26\n\n";
constexpr const char* kTitleSa31 = "Prozedur sa31, Tabelle „Teilsummen“\n\n";

// Prefix of a group's label on the positions, notes and subtotals sheets.
constexpr const char* kGroupLabel = "LV-Gruppe ";

struct DispatchEntry {
    int recordNumber;
    Gaeb90Reader::Handler handler;
};

// A long-text body as wide as field(6, 55); a record whose body equals it holds no text.
std::string lineBodyOfBlanks() { return std::string(55, ' '); }

}  // namespace

// Maps a record type to its handler. Both tables are built on the first call. A listed type gets
// its entry; any other number, in range or not, gets handleUnknownRecord. For example, 26 gives
// readLongTextLine, while 5 and 150 give handleUnknownRecord.
Gaeb90Reader::Handler Gaeb90Reader::handlerFor(int recordNumber)
{
    // Record type -> handler. Types not listed are faulty lines, record 00 among them.
    static const DispatchEntry entries[] = {
        {1, &Gaeb90Reader::readBillNameAndDate}, {2, &Gaeb90Reader::readProjectName},
        {3, &Gaeb90Reader::readClientAndMask},   {4, &Gaeb90Reader::skipRecord},
        {6, &Gaeb90Reader::skipRecord},          {7, &Gaeb90Reader::skipRecord},
        {8, &Gaeb90Reader::skipRecord},          {10, &Gaeb90Reader::skipRecord},
        {11, &Gaeb90Reader::openGroup},          {12, &Gaeb90Reader::readGroupTitle},
        {20, &Gaeb90Reader::startGroupNotes},    {21, &Gaeb90Reader::readPosition},
        {23, &Gaeb90Reader::readPrices},         {24, &Gaeb90Reader::readSubDescription},
        {25, &Gaeb90Reader::readShortText},      {26, &Gaeb90Reader::readLongTextLine},
        {27, &Gaeb90Reader::skipRecord},         {28, &Gaeb90Reader::skipRecord},
        {31, &Gaeb90Reader::closeGroup},         {32, &Gaeb90Reader::skipRecord},
        {33, &Gaeb90Reader::skipRecord},         {34, &Gaeb90Reader::skipRecord},
        {35, &Gaeb90Reader::skipRecord},         {41, &Gaeb90Reader::skipRecord},
        {42, &Gaeb90Reader::skipRecord},         {45, &Gaeb90Reader::skipRecord},
        {46, &Gaeb90Reader::skipRecord},         {47, &Gaeb90Reader::skipRecord},
        {79, &Gaeb90Reader::skipRecord},         {99, &Gaeb90Reader::readClosingRecord},
    };
    static const std::array<Handler, 100> table = [] {
        std::array<Handler, 100> t{};
        t.fill(&Gaeb90Reader::handleUnknownRecord);
        for (const DispatchEntry& e : entries) t[static_cast<std::size_t>(e.recordNumber)] = e.handler;
        return t;
    }();
    if (recordNumber < 0 || recordNumber >= 100) return &Gaeb90Reader::handleUnknownRecord;
    return table[static_cast<std::size_t>(recordNumber)];
}

Gaeb90Reader::Gaeb90Reader(WorkbookLayout& layout)
    : layout_(layout), ctx_(layout.context()), steps_(layout), oem_(layout.context().codePages.oem)
{
}

Gaeb90Reader::~Gaeb90Reader() = default;

// ----------------------------------------------------------------- up to record 00

ReaderEnd Gaeb90Reader::run(ReaderSource& source)
{
    rulesFound_ = rulesWanted_ = closingRecordRead_ = false;
    phase_ = 0;
    mask_ = OzMask();

    // The check has read the file and accepted its phase; without its bytes there is
    // nothing to read.
    if (!source.bytes) throw common::EFileError("Die GAEB-90-Datei " + source.path + " konnte nicht gelesen werden.");
    acceptedPhase_ = source.phase;
    source_ = std::make_unique<RecordSource>(*source.bytes);
    // The check's record count is the progress bar's maximum; every line read steps it once.
    ctx_.ui.setProgressMaximum(source.recordCount);
    ctx_.ui.setProgress(0);

    const ReaderEnd end = steps_.runUntilStopped([this] {
        steps_.createSheets();
        readUpToOpeningRecord();
        acceptOpeningRecord();
        steps_.guarded(kTitleNumberFormat, [this] { layout_.formatTextColumns(); });
        ctx_.ui.setBusy(true);
        readRecords();
        // A missing record 99 is only told: the rows read so far stay, and the run still ends as
        // Finish.
        if (!closingRecordRead_)
            steps_.tell(kNoClosingRecord + std::to_string(source_->linesRead()) + kNoClosingRecordTail);
        return ReaderEnd::Finish;
    });
    source_->close();
    return end;
}

// Reads the lines before record 00. The first T0 asks once whether the contractual rules are
// wanted; T1 lines then go to the rules sheet only if they are, and other lines are passed over.
// On record 00, line_ keeps it for acceptOpeningRecord. An end of input before it stops the run,
// keeping the workbook.
void Gaeb90Reader::readUpToOpeningRecord()
{
    while (source_->next(line_)) {
        ctx_.ui.stepProgress();
        if (line_.type == "T0" && !rulesFound_) {
            rulesFound_ = true;
            askForRules();
        } else if (line_.type == "T1" && rulesWanted_) {
            appendContractualRule();
            steps_.stopWhenSheetFull();
        } else if (line_.type == "00") {
            return;
        }
    }
    steps_.stop(kNoOpeningRecord,
                {.end = ReaderEnd::StopAndKeep, .beep = true, .resetProgress = true});
}

// Only a Yes creates the rules sheet; if it cannot be created, the run stops, keeping what exists.
void Gaeb90Reader::askForRules()
{
    common::Answer answer = ctx_.ui.message(kRulesQuestion, common::Icon::Question, common::Buttons::YesNo);
    if (answer != common::Answer::Yes) return;
    rulesWanted_ = true;
    steps_.required("", {.end = ReaderEnd::StopAndKeep}, [this] { layout_.createRulesSheet(); });
}

void Gaeb90Reader::acceptOpeningRecord()
{
    // The phase of record 00 was checked before the reader started.
    phase_ = acceptedPhase_;
    // The nine characters from column 63 of record 00 are the OZ mask that later gives each group
    // and position number its displayed form.
    std::string mask = field(63, 9);
    mask_ = OzMask(mask);
    layout_.setOzMask(text(mask));
    layout_.setPhase(acceptedPhase_);
}

// ------------------------------------------------------------------ the record loop

void Gaeb90Reader::resetRunState()
{
    layout_.restartRows();
    groupOz_.clear();
    groupOzDotted_.clear();
    groupTitle_.clear();
    group_.clear();
    groupOpen_ = groupEndCount_ = 0;
    inPosition_ = inNotes_ = false;
}

void Gaeb90Reader::readRecords()
{
    resetRunState();
    while (source_->next(line_)) {
        // Rule lines (T0, T1, T9) are not dispatched: T1 goes to the rules sheet when wanted.
        if (line_.type == "T0" || line_.type == "T1" || line_.type == "T9") {
            if (line_.type == "T1" && rulesWanted_) appendContractualRule();
            steps_.stopWhenSheetFull();
        } else {
            // A type that does not read as a number goes to handleUnknownRecord as well.
            std::optional<int> number = recordNumber(line_.type);
            Handler handler = number ? handlerFor(*number) : &Gaeb90Reader::handleUnknownRecord;
            try {
                (this->*handler)();
            } catch (const std::exception&) {
                steps_.stop(kHandlerFailure + faultyLineMessage(),
                            {.end = ReaderEnd::StopAndKeep, .leaveBusy = true, .pumpFirst = true});
            }
            ctx_.ui.pumpMessages();
            ctx_.ui.pumpMessages();
            steps_.stopWhenSheetFull();
        }
        ctx_.ui.stepProgress();
    }
}

std::string Gaeb90Reader::faultyLineMessage() const
{
    return "Satzart <" + text(line_.type) + "> nicht im gültigen Bereich." + "\r" + "Das Programm wird abgebrochen.";
}

// With faulty lines logged and their sheet present, the whole line is written there and reading
// goes on; otherwise the run stops and the workbook is tidied.
void Gaeb90Reader::handleUnknownRecord()
{
    if (ctx_.options.logFaultyLines && layout_.faultySheet()) {
        steps_.guarded("", [this] {
            layout_.faultySheet()->select();
            layout_.appendFaultyLine(text(line_.whole()));
        });
        return;
    }
    steps_.stop(kFaultyStop + faultyLineMessage(), {.end = ReaderEnd::StopAndKeep, .beep = true, .tidyWorkbook = true});
}

// Writes the 72 characters from column 3 of a T1 line, tabs turned to blanks, as one rule; without
// a rules sheet nothing is written.
void Gaeb90Reader::appendContractualRule()
{
    if (!layout_.rulesSheet()) return;
    steps_.guarded("", [this] {
        layout_.rulesSheet()->select();
        layout_.appendRule(text(tabsToBlanks(field(3, 72))));
    });
}

// Listed record types that carry nothing for the workbook; listing them keeps them off the faulty
// path.
void Gaeb90Reader::skipRecord() {}

// Only the flag: run tells the person when it is still false after the last record.
void Gaeb90Reader::readClosingRecord() { closingRecordRead_ = true; }

// --------------------------------------------------------------- header and groups

void Gaeb90Reader::readBillNameAndDate()
{
    steps_.guarded("", [this] {
        positions().select();
        layout_.writeHeaderRow(2, "LV-Bezeichnung:", text(field(3, 40)));
        layout_.writeHeaderRow(3, "LV-Datum:", text(field(43, 8)));
    });
}

void Gaeb90Reader::readProjectName()
{
    steps_.guarded(kTitleSa2, [this] {
        positions().select();
        layout_.writeHeaderRow(1, "Projektname:", text(field(3, 60)));
    });
}

void Gaeb90Reader::readClientAndMask()
{
    const std::string client = text(field(3, 60));
    placeHeadings(&client);
}

// Writes the header rows and, on the first call only, the heading texts and the formats of price
// columns and headings. client is null when a row-writing record comes before any record 03: then
// the mask row is written but not the client row. A later 03 still writes client and mask rows,
// but no headings, so rows already written stay.
void Gaeb90Reader::placeHeadings(const std::string* client)
{
    // A record 03 after rows were already written (or a second one) must not send the
    // rows back to the heading row: that would overwrite the positions read so far.
    const bool placeNow = !headingsPlaced_;
    // Set before the steps run, so a failing step is not tried again on every later record.
    headingsPlaced_ = true;
    steps_.guarded(kTitleSa3Section1, [&] {
        positions().select();
        if (client) layout_.writeHeaderRow(4, "Auftraggeber:", *client);
        // Without record 03 the mask row is still written: nothing else shows the mask.
        if (client || placeNow)
            layout_.writeHeaderRow(common::positions_sheet::kOzMaskRow, "OZ-Maske:", text(mask_.text()));
        if (placeNow) layout_.writeHeadingTexts();
    });
    if (!placeNow) return;
    ctx_.ui.pumpMessages();
    steps_.guarded(kTitleSa3Section2, [this] { layout_.formatPriceColumns(); });
    ctx_.ui.pumpMessages();
    steps_.guarded(kTitleSa3Section3, [this] { layout_.styleHeadings(); });
}

void Gaeb90Reader::ensurePositionRows()
{
    // A file without record 03 (a bid often has none) would write its first rows over
    // the header block: place the heading row first, as record 03 would have.
    if (!headingsPlaced_) placeHeadings(nullptr);
}

// Record 11 opens a group. groupOpen_ restarts at 1 when no close was counted since the last
// subtotal, else counts one more open. The OZ is kept without trailing blanks and shown through
// the mask.
void Gaeb90Reader::openGroup()
{
    if (groupEndCount_ == 0)
        groupOpen_ = 1;
    else
        ++groupOpen_;
    groupOz_.clear();
    groupOzDotted_.clear();
    groupOz_ = std::string(common::trimSpacesRight(field(3, 9)));
    positions().select();
    groupOzDotted_ = mask_.groupOz(groupOz_);
}

// Record 12 writes the group's blue label and, when notes are exported, its heading on the notes
// sheet. Then group_ starts at the position row as it stands after the label, so the subtotal sums
// from there.
void Gaeb90Reader::readGroupTitle()
{
    inPosition_ = false;
    inNotes_ = true;
    groupTitle_ = field(3, 40);
    ensurePositionRows();
    steps_.guarded(kTitleSa12, [this] {
        positions().select();
        layout_.writePositionLabel(text(kGroupLabel + groupOzDotted_ + " - " + groupTitle_), host::xl::ColorBlue);
        ctx_.ui.pumpMessages();
        if (ctx_.options.exportNotes && inNotes_ && layout_.notesSheet()) {
            layout_.notesSheet()->select();
            layout_.appendNoteHeading(text(kGroupLabel + groupOzDotted_ + " " + groupTitle_));
            ctx_.ui.pumpMessages();
        }
    });
    group_.open(layout_.positionRow());
}

// ------------------------------------------------------------ positions and prices

void Gaeb90Reader::groupPreviousLongText()
{
    const int start = outlineStartRow_;
    if (start <= 0 || layout_.positionRow() <= start) return;
    steps_.guarded(kTitleOutline, [&] { layout_.groupLongText(start, "LV-Gruppe"); });
    // Each position's long text is grouped once; grouping it again with the rows of
    // later positions would fold those positions away with it.
    outlineStartRow_ = 0;
}

// Record 21 starts a position: OZ at column 3, kind at 12, quantity at 24, unit at 35.
// outlinePending_ lets its first long-text line mark the outline start; the previous position's
// outline is closed first.
void Gaeb90Reader::readPosition()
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

    const int row = layout_.positionRow();
    steps_.guarded(kTitleSa21, [&] {
        layout_.beginPosition(text(mask_.displayedOz(ozField)));
        ctx_.ui.pumpMessages();
        // Set only once the position row was begun, so a failed begin leaves it 0 and readPrices
        // writes nothing.
        priceRow_ = row;
        // A bid's position row takes its prices from the record 23 that follows.
        if (!tenderPhase()) return;
        // A quantity still to be determined stands blank in the file: its cell stays
        // empty, and the unit, prices and label go in as for any position.
        TenderPositionCells cells;
        if (!common::trimSpaces(quantity).empty()) cells.quantity = readQuantity(quantity, ctx_.locale);
        cells.unit = text(unit);
        cells.withTotal = positionKindHasTotal(kindText_);
        cells.kindLabel = kindLabelOfPosition();
        layout_.completePosition(cells);
        ctx_.ui.pumpMessages();
        kindText_.clear();
        group_.notePosition(row);
    });
}

std::optional<std::string> Gaeb90Reader::kindLabelOfPosition()
{
    std::optional<std::string> label;
    steps_.guarded(kTitlePosition, [&] {
        if (std::string_view known = positionKindLabel(kindText_); !known.empty()) label = text(known);
    });
    return label;
}

// Record 23 holds the prices. In phase 84 it also begins the position; any other phase but the
// tender phase ignores it. An empty unit price or a missing price row writes nothing. In the
// tender phase only the unit price goes into the position's row; otherwise unit price and total
// complete the position.
void Gaeb90Reader::readPrices()
{
    if (isPhase(84)) readPosition();
    if (!tenderPhase() && !isPhase(84)) return;

    const char sep = ctx_.locale.decimalSeparator;
    const std::string unitSign = field(12, 1);
    const std::string unitText = amountText(unitSign.empty() ? ' ' : unitSign[0], field(13, 11), 8, sep);
    if (unitText.empty() || priceRow_ <= 0) return;
    steps_.guarded(kTitleSa23, [&] {
        const double unitPrice = amountValue(unitText, 3, ctx_.locale);
        if (tenderPhase()) {
            layout_.writeKnownUnitPrice(priceRow_, unitPrice);
        } else {
            const std::string totalSign = field(24, 1);
            const std::string totalText = amountText(totalSign.empty() ? ' ' : totalSign[0], field(25, 12), 10, sep);
            BidPositionCells cells;
            cells.unitPrice = unitPrice;
            if (totalText.empty()) {
                // A bid position without a total (kind NEN): its unit price alone. The
                // quantity cannot be derived from it.
                cells.quantityFromPrices = false;
            } else {
                cells.total = amountValue(totalText, 2, ctx_.locale);
            }
            layout_.completePosition(cells);
        }
        ctx_.ui.pumpMessages();
    });
}

// ----------------------------------------------------------- texts and subtotals

void Gaeb90Reader::startGroupNotes() { inNotes_ = true; }

// Record 25: the 70 characters from column 3, tabs turned to blanks, as one text row.
void Gaeb90Reader::readShortText()
{
    const std::string shortText = tabsToBlanks(field(3, 70));
    ensurePositionRows();
    steps_.guarded(kTitleSa25, [&] {
        positions().select();
        layout_.appendTextRow(text(shortText));
    });
}

// Record 26: one long-text line of the 55 characters from column 6. A non-blank line goes to the
// positions sheet only inside a position when long texts are wanted. It goes to the notes sheet
// whenever notes are exported and being read; the two are independent.
void Gaeb90Reader::readLongTextLine()
{
    const std::string lineText = tabsToBlanks(field(6, 55));
    const bool blank = lineText == lineBodyOfBlanks();
    steps_.guarded(kTitleSa26, [&] {
        if (inPosition_ && !blank && !ctx_.options.onlyShortText) {
            ensurePositionRows();
            positions().select();
            int row = layout_.positionRow();
            if (isPhase(84)) {
                // In a bid the first text line stands in the row of its position. Only
                // there: a row that already holds a text (a short text) keeps it.
                const host::Cell* above = row > 1 ? layout_.textAt(row - 1) : nullptr;
                if (row > 1 && (!above || above->kind == host::CellKind::Empty)) row = row - 1;
            }
            layout_.writeText(row, text(lineText));
            // The first text line of a position marks the outline's start; groupPreviousLongText
            // folds from there when the next position begins.
            if (outlinePending_) {
                outlineStartRow_ = layout_.positionRow();
                outlinePending_ = false;
            }
            layout_.advancePositionRow();
        }
        if (ctx_.options.exportNotes && inNotes_ && !blank && layout_.notesSheet()) {
            layout_.notesSheet()->select();
            layout_.appendNote(text(lineText));
        }
    });
}

// Record 24: a sub-description, labelled as a sub-position when it has a quantity. The first 8
// characters are the integer part and up to 3 more the decimals: "00000012500" gives 12 and "500",
// written "12,500" with a decimal comma. An unreadable integer part is told and the trimmed field
// kept. A blank quantity becomes a single blank, which picks the label without quantity.
void Gaeb90Reader::readSubDescription()
{
    const std::string number = field(3, 2);
    std::string quantity(common::trimSpaces(field(6, 11)));
    const std::string unit = field(17, 4);
    if (!quantity.empty()) {
        try {
            const long long integerPart = ctx_.locale.strToInt(std::string_view(quantity).substr(0, 8));
            const std::string decimals = quantity.size() > 8 ? quantity.substr(8, 3) : std::string();
            quantity = std::to_string(integerPart) + ctx_.locale.decimalSeparator + decimals;
        } catch (const std::exception&) {
            steps_.tell(kSubDescriptionFormat, common::Icon::None);
        }
    } else {
        quantity = " ";
    }
    ensurePositionRows();
    steps_.guarded(kTitleSa24, [&] {
        positions().select();
        // The row above the label stays empty.
        layout_.advancePositionRow();
        layout_.writePositionLabel(quantity != " "
                                       ? text("Unterposition " + number + ", Menge: " + quantity + " " + unit + ":")
                                       : text("Unterbeschreibung " + number + ":"),
                                   host::xl::ColorPurple);
    });
}

// Record 31 writes a subtotal only when subtotals are wanted, their sheet exists, a group is open
// and the closing OZ equals the open group's non-empty OZ; otherwise it only counts the close.
// With 11 "01", 11 "0101" (each with its title) and then 31 "0101", 31 "01", the first close sums
// 0101 and clears the group, so the second only counts.
void Gaeb90Reader::closeGroup()
{
    const std::string oz(common::trimSpacesRight(field(3, 9)));
    inPosition_ = false;
    inNotes_ = false;
    ++groupEndCount_;
    if (!ctx_.options.createSubtotals || !layout_.subtotalsSheet() || oz != groupOz_ || groupOpen_ <= 0 ||
        groupOz_.empty())
        return;
    steps_.guarded(kTitleSa31, [this] {
        layout_.subtotalsSheet()->select();
        layout_.labelSubtotal(text(kGroupLabel + groupOzDotted_ + " - " + groupTitle_));
        ctx_.ui.pumpMessages();
        // A group whose title row was never written keeps its label row open: the next
        // group's label takes it.
        if (group_.firstRow() <= 0) return;
        // Rows are summed only when group_ noted a position; the state is then cleared so the next
        // record 11 restarts the counts.
        if (group_.holdsPositions()) {
            layout_.sumIntoSubtotal(group_.firstRow(), group_.lastPositionRow());
            ctx_.ui.pumpMessages();
        }
        group_.clear();
        groupOz_.clear();
        groupOpen_ = 0;
        groupEndCount_ = 0;
        layout_.closeSubtotalRow();
    });
}

}  // namespace converter::gaeb90
