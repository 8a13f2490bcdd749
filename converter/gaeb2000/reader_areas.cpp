// The bill's areas, nested to any depth, and their positions.
#include "converter/gaeb2000/gaeb2000_reader.hpp"

#include "common/errors.hpp"
#include "converter/gaeb2000/keys.hpp"
#include "converter/gaeb2000/keyword_format.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace converter::gaeb2000 {

namespace {

// Maps a [Bedarf] value to the label written beside the position and to whether it gets a total;
// the value must match exactly, so "e" or "E " matches no kind.
struct PositionKind {
    const char* bedarf;  ///< the [Bedarf] value, compared with its letter case
    const char* label;
    // Among the kinds, only "M" and the normal position have it; it goes on as the tender cells'
    // withTotal.
    bool withTotal;
};
// The label for a position with no [Bedarf] line at all, which also gets a total.
constexpr const char* kNormalPosition = "*** Normalposition, Typ NNN";
// Searched in order and the first match wins; a [Bedarf] line with no value matches the last
// entry, and a value matching none keeps its own text, cut to 80 characters, as label and gets no
// total.
constexpr std::array kPositionKinds = {
    PositionKind{"E", "*** Bedarfsposition ohne G-Preis, Typ NEN", false},
    PositionKind{"A", "*** Alternativposition, Typ ANN", false},
    PositionKind{"G", "*** Grundposition, Typ GNN", false},
    PositionKind{"M", "*** Bedarfsposition mit G-Preis, Typ NMN", true},
    PositionKind{"", kNormalPosition, true},
};

}  // namespace

/// One area being read: which of its nested areas comes next, where its own lines go on,
/// and the rows of its own positions for its subtotal.
struct Gaeb2000Reader::AreaVisit {
    // Index into outline.areas of the area being read.
    std::size_t area = 0;
    // Decides how the area's number and title are trimmed and whether its label begins with
    // "LV-Bereich".
    bool topLevel = false;
    bool lowest = false;  ///< holds no areas: read whole when entered
    // Index into the area's children of the next one to enter; lvUnterBereiche advances it as it
    // goes down.
    std::size_t nextChild = 0;
    // Starts at the area's opening line and moves to each child's last line once that child is
    // entered, so the next read of own positions begins behind it.
    LineList::Index after = LineList::npos;    ///< its own lines go on after this line
    // Set by enterArea only when the area has own positions and a pending label is written;
    // writeOwnSubtotal does nothing while it is 0.
    int ownSubtotalRow = 0;                    ///< its row on "Teilsummen", 0 when it has none
    // Filled by readOwnPositions, one pair per gap between nested areas that yielded a position;
    // each pair becomes one range of the subtotal's SUM.
    std::vector<std::pair<int, int>> ownRows;  ///< first and last row of each run of its own positions
};

// Formats the number with the OZ mask, keeps number and title (cut to 150 characters) as the
// pending subtotal label, writes a blue heading on the positions sheet, opens the area's sum
// there, then collects the notes inside the area under that heading.
void Gaeb2000Reader::writeAreaTitle(const AreaOutline::Area& area)
{
    areaNumber_ = formatBereich(areaNumber_, ozMask_);
    subtotalNumber_ = areaNumber_;
    subtotalTitle_ = common::cutToChars(areaTitle_, 150);
    layout_.positionsSheet()->select();
    const std::string heading = "LV-Bereich " + areaNumber_ + ", " + areaTitle_;
    layout_.writePositionLabel(heading, host::xl::ColorBlue);
    // The sum opens at the row the layout points to once the heading is written.
    area_.open(layout_.positionRow());
    // The heading leads every note block collected from this area; the line break ends it in the
    // collected text.
    hinweistext(heading + "\r\n", area.begin, area.last);
}

// Writes the pending label, e.g. prefix "LV-Bereich ", number "01" and title "Erdarbeiten" give
// "LV-Bereich 01 Erdarbeiten", then clears number and title so a second call writes nothing until
// writeAreaTitle sets them again.
void Gaeb2000Reader::writePendingSubtotalLabel(const std::string& prefix, std::size_t maxChars)
{
    // When subtotals are off, no title is pending or the sheet is absent, nothing is written and
    // the pending label is kept.
    if (!layout_.options().createSubtotals || subtotalTitle_.empty() || !layout_.subtotalsSheet()) return;
    layout_.subtotalsSheet()->select();
    layout_.labelSubtotal(common::cutToChars(prefix + subtotalNumber_ + " " + subtotalTitle_, maxChars));
    subtotalNumber_.clear();
    subtotalTitle_.clear();
}

// Reads number and title from the head only, up to areaHeadLast, and takes the lines used out of
// the file; without a title line areaTitle_ stays empty and enterArea writes no heading.
void Gaeb2000Reader::readAreaHead(const AreaOutline::Area& area, bool topLevel)
{
    areaNumber_.clear();
    areaTitle_.clear();
    const LineList::Index headLast = areaHeadLast(fileLines_, area);
    // find searches from the area's opening onward and can hit a line past the head, such as a
    // nested area's [OZ]; such a hit counts as absent.
    auto inHead = [&](LineList::Index i) { return i != LineList::npos && i <= headLast; };

    LineList::Index oz = fileLines_.find(keys::ordinalNumber, area.begin);
    if (inHead(oz)) {
        const std::string value = fieldValue(std::string(common::trimSpaceAndControlsLeft(fileLines_.at(oz))), "[OZ]");
        // A top-level number is trimmed on both sides; a nested one keeps the trailing blanks
        // fieldValue leaves. Either is cut to 20 characters.
        areaNumber_ = common::cutToChars(topLevel ? common::trimSpaceAndControls(value) : std::string_view(value), 20);
        fileLines_.erase(oz);
    }
    const char* key = "[Bez]";
    // [BezTX] is tried only when no [Bez] line lies in the head.
    LineList::Index t = fileLines_.find(key, area.begin);
    if (!inHead(t)) {
        key = "[BezTX]";
        t = fileLines_.find(key, area.begin);
    }
    if (!inHead(t)) return;
    // A nested area's title is the value of its one line; a top-level one may run over
    // several lines up to its "[end]".
    areaTitle_ = takeAreaTitle(key, t, area.last, topLevel);
}

// Joins lines from the title's own line within the area, only that one unless overLines is set,
// erases every joined line and returns the value after key.
std::string Gaeb2000Reader::takeAreaTitle(const char* key, LineList::Index line, LineList::Index areaLast,
                                          bool overLines)
{
    // A title whose "[end]" is missing stops before the next marker line rather than
    // swallow the area's positions.
    std::string joined;
    LineList::Index lastJoined = line;
    for (LineList::Index j = line; j != LineList::npos && j <= areaLast; j = fileLines_.next(j)) {
        const std::string text = std::string(common::trimSpaceAndControlsLeft(fileLines_.at(j)));
        // The title's own line is never rejected as a marker, only the lines after it.
        if (j != line && (holdsKey(text, "#begin[") || holdsKey(text, "#end["))) break;
        // Lines are joined without a separator, so "[end]" can straddle two of them: "Titel[en"
        // plus "d]" is still found, since the 5-character key has at most 4 characters in the old
        // part.
        std::size_t from = joined.size() >= 4 ? joined.size() - 4 : 0;
        joined += text;
        lastJoined = j;
        if (!overLines || findNoCase(joined, "[end]", from) != std::string::npos) break;
    }
    fileLines_.eraseRange(line, lastJoined);
    return fieldValue(joined, key);
}

// Looks in each gap, before the first child, between two children and after the last one up to
// area.last, for a position opening; a hit at or past the next child's opening belongs to that
// child and is not counted.
bool Gaeb2000Reader::holdsOwnPositions(const AreaOutline& outline, const AreaOutline::Area& area) const
{
    LineList::Index after = area.begin;
    for (std::size_t child : area.children) {
        LineList::Index p = fileLines_.find(keys::positionBegin, after);
        if (p != LineList::npos && p < outline.areas[child].begin) return true;
        after = outline.areas[child].last;
    }
    LineList::Index p = fileLines_.find(keys::positionBegin, after);
    return p != LineList::npos && p <= area.last;
}

// Reports an unclosed area, reads its head, writes its heading when both number and title are
// present, then either reads a lowest area whole or reserves the subtotal row for the area's own
// positions. lvUnterBereiche walks the returned visit.
Gaeb2000Reader::AreaVisit Gaeb2000Reader::enterArea(const AreaOutline& outline, std::size_t index, bool topLevel)
{
    const AreaOutline::Area& area = outline.areas[index];
    AreaVisit visit;
    visit.area = index;
    visit.topLevel = topLevel;
    visit.after = area.begin;
    visit.lowest = area.children.empty();
    if (!area.closed)
        steps_.tell(unclosedBlockMessage("#begin[LVBereich]", "#end[LVBereich]", area.ordinalNumber,
                                         fileLines_.sourceLine(area.begin), fileLines_.sourceLine(area.last)));

    readAreaHead(area, topLevel);
    if (!areaNumber_.empty() && !areaTitle_.empty()) {
        areaTitle_ = topLevel ? std::string(common::trimSpaceAndControls(areaTitle_))
                              : std::string(common::trimSpaceAndControlsRight(areaTitle_));
        writeAreaTitle(area);
        // A nested area's number and title are cleared once written; a top-level one keeps them so
        // the failure messages in lvBereich and lvUnterBereiche can name it.
        if (!topLevel) {
            areaNumber_.clear();
            areaTitle_.clear();
        }
    }

    // A top-level area's label says "LV-Bereich"; a nested one's is its number alone.
    const std::string prefix = topLevel ? "LV-Bereich " : "";
    const std::size_t labelChars = topLevel ? 182 : 171;
    // A lowest area is finished here: positionen reads all its positions and sums them into the
    // subtotals, so lvUnterBereiche never pushes it.
    if (visit.lowest) {
        writePendingSubtotalLabel(prefix, labelChars);
        positionen(area.begin, area.last);
        return visit;
    }
    // Positions beside nested areas are the area's own: they get its label and a row of
    // their own on "Teilsummen", so that the total holds every position once.
    if (holdsOwnPositions(outline, area) && layout_.options().createSubtotals && layout_.subtotalsSheet() &&
        !subtotalTitle_.empty()) {
        // The condition repeats writePendingSubtotalLabel's checks, so a row is reserved only when
        // its label is written here.
        writePendingSubtotalLabel(prefix, labelChars);
        visit.ownSubtotalRow = layout_.reserveSubtotalRow();
    }
    return visit;
}

// Reads the positions between after and last and records the rows they took; notePosition(0) first
// makes lastPositionRow stay 0 when none is read.
void Gaeb2000Reader::readOwnPositions(AreaVisit& visit, LineList::Index after, LineList::Index last)
{
    const int firstRow = layout_.positionRow();
    const int lastRowBefore = area_.lastPositionRow();
    area_.notePosition(0);
    readPositions(after, last);
    const int lastRow = area_.lastPositionRow();
    // Example: positions starting on rows 12 to 15 give the pair (12, 15).
    if (lastRow >= firstRow && lastRow > 0) {
        visit.ownRows.emplace_back(firstRow, lastRow);
        // They are summed by the area's own row; a nested area's sum starts afresh.
        area_.clear();
    } else {
        // Nothing was read: the earlier mark is restored, so the area's sum is as before.
        area_.notePosition(lastRowBefore);
    }
}

// Runs (12, 15) and (40, 41) give =SUM(Positionsteil!$F$12:$F$15,Positionsteil!$F$40:$F$41); with
// no reserved row or no run nothing is written.
void Gaeb2000Reader::writeOwnSubtotal(const AreaVisit& visit)
{
    if (visit.ownSubtotalRow == 0 || visit.ownRows.empty()) return;
    steps_.guarded("GAEB2000-Modul „Positionen“, Abschnitt: Teilsummenformel einfügen\n\n", [&] {
        std::string formula = "=SUM(";
        for (std::size_t k = 0; k < visit.ownRows.size(); ++k) {
            if (k > 0) formula += ",";
            formula += "Positionsteil!$F$" + std::to_string(visit.ownRows[k].first) + ":$F$" +
                       std::to_string(visit.ownRows[k].second);
        }
        layout_.subtotalsSheet()->select();
        layout_.writeSubtotalFormula(visit.ownSubtotalRow, formula + ")");
    });
}

// Reads each top-level area in file order with its nested areas, then any positions left outside
// all areas; the collected notes are written last, even after a failure here.
void Gaeb2000Reader::lvBereich()
{
    try {
        blockLines_.clear();
        const LineList::Index first = fileLines_.empty() ? LineList::npos : fileLines_.find("#begin[LVBereich]");
        const AreaOutline outline = outlineAreas(fileLines_, first);
        for (std::size_t top : outline.topLevel) {
            clearArea();
            AreaVisit visit = enterArea(outline, top, true);
            if (!visit.lowest) lvUnterBereiche(outline, std::move(visit));
            const AreaOutline::Area& area = outline.areas[top];
            // Lines of the area no step took out go now, so the final positionen call cannot read
            // them as outside positions.
            fileLines_.eraseRange(area.begin, area.last);
            setProgressFromFile();
        }
        // A bill without areas, or positions outside every area.
        clearArea();
        // npos for both bounds reads everything left, with no end limit.
        if (!fileLines_.empty()) positionen(LineList::npos, LineList::npos);
    } catch (const std::exception& ex) {
        steps_.tell("Verarbeitungsfehler auf LV-Hauptbereich-Ebene" + areaNumber_ + "\n" + "\n" +
                    common::describeError(ex));
    }
    writeCollectedNotes();
}

// Walks one top-level area's nested areas with an explicit stack. Example: A holds lowest B and C,
// C holds D: A's positions before B, B whole, A's between B and C; C is pushed, its positions
// before D, D whole, C's rest and subtotal; then A's rest and subtotal.
void Gaeb2000Reader::lvUnterBereiche(const AreaOutline& outline, AreaVisit top)
{
    try {
        ctx_.ui.pumpMessages();
        // Depth first in the order of the file, without recursion: areas nest as deep as
        // a file says, and one never closed may hold all that follow.
        std::vector<AreaVisit> open;
        open.push_back(std::move(top));
        while (!open.empty()) {
            // visit refers into open; it is fully updated before push_back, which may move the
            // vector's elements.
            AreaVisit& visit = open.back();
            const AreaOutline::Area& area = outline.areas[visit.area];
            if (visit.nextChild < area.children.size()) {
                const std::size_t child = area.children[visit.nextChild++];
                // Own positions end on the line before the child's opening.
                readOwnPositions(visit, visit.after, outline.areas[child].begin - 1);
                visit.after = outline.areas[child].last;
                AreaVisit entered = enterArea(outline, child, false);
                // A lowest child was read whole by enterArea and needs no visit.
                if (!entered.lowest) open.push_back(std::move(entered));
                continue;
            }
            // No child left: the positions after the last child close the area, then its subtotal
            // is written.
            readOwnPositions(visit, visit.after, area.last);
            writeOwnSubtotal(visit);
            open.pop_back();
        }
    } catch (const std::exception& ex) {
        steps_.reportFailure("Verarbeitungsfehler auf LV-Unterbereich-Ebene " + areaNumber_ + "\n" + "\n" +
                                 "Bezeichnung: " + areaTitle_ + "\n" + "\n",
                             ex);
    }
}

void Gaeb2000Reader::positionen(LineList::Index after, LineList::Index last)
{
    try {
        readPositions(after, last);
        steps_.guarded("GAEB2000-Modul „Positionen“, Abschnitt: Teilsummenformel einfügen\n\n",
                       [&] { area_.sumIntoSubtotals(layout_); });
    } catch (const std::exception& ex) {
        steps_.reportFailure("GAEB2000-Modul „Positionen“, Position: " + ordinalNumber_ + "\n" + "\n", ex);
    }
}

void Gaeb2000Reader::readPositions(LineList::Index after, LineList::Index last)
{
    while (true) {
        // Cleared on every turn, the last included, so the per-position buffers are empty when the
        // loop ends.
        positionLines_.clear();
        positionText_.clear();
        ordinalNumber_.clear();
        if (fileLines_.empty()) break;
        ctx_.ui.pumpMessages();
        const LineList::Index b = fileLines_.find(keys::positionBegin, after);
        if (b == LineList::npos || (last != LineList::npos && b > last)) break;
        const BlockSpan span = findBlockEnd(fileLines_, b, BlockKind::Position, last);
        copyTrimmed(fileLines_, b, span.last, positionLines_);
        positionLines_.erase(positionLines_.first());
        if (span.closed) positionLines_.erase(positionLines_.last());
        if (!span.closed) {
            // The ordinal for the message is read here, before readPosition takes the [OZ] line
            // out.
            const LineList::Index oz = positionLines_.find(keys::ordinalNumber);
            reportUnclosed(BlockKind::Position, fileLines_, b, span,
                           oz == LineList::npos
                               ? std::string()
                               : std::string(common::trimSpaceAndControls(fieldValue(positionLines_.at(oz), "[OZ]"))));
        }
        fileLines_.eraseRange(b, span.last);
        setProgressFromFile();
        after = span.last;
        readPosition();
    }
}

void Gaeb2000Reader::readPosition()
{
    std::string ordinal = common::cutToChars(takeKey(positionLines_, keys::ordinalNumber), 40);
    ordinalNumber_ = ordinal;
    positionOz_ = std::string(common::trimSpaceAndControls(ordinal));
    const std::string quantity = common::cutToChars(takeKey(positionLines_, keys::quantity), 40);
    const std::string unit = common::cutToChars(takeKey(positionLines_, keys::unit), 40);
    // Taken out only so that they do not end up in the texts.
    takeKey(positionLines_, keys::standardTextNumber);
    takeKey(positionLines_, keys::textBlockLongText);
    const std::string unitPrice = common::cutToChars(takeKey(positionLines_, keys::unitPrice), 80);
    const std::string totalPrice = common::cutToChars(takeKey(positionLines_, keys::totalPrice), 80);

    assembleShortText(positionLines_);

    std::string label = kNormalPosition;
    bool withTotal = true;
    LineList::Index bedarf = positionLines_.find(keys::positionKind);
    if (bedarf != LineList::npos) {
        const std::string value = fieldValue(positionLines_.at(bedarf), "[Bedarf]");
        label = common::cutToChars(value, 80);
        withTotal = false;
        for (const PositionKind& kind : kPositionKinds) {
            if (value == kind.bedarf) {
                label = kind.label;
                withTotal = kind.withTotal;
                break;
            }
        }
        positionLines_.erase(bedarf);
    }

    // From here on failure messages show the formatted ordinal; positionOz_ keeps the trimmed
    // unformatted one.
    ordinal = common::cutToChars(formatPosition(ordinal, ozMask_), 40);
    ordinalNumber_ = ordinal;

    steps_.guarded("GAEB2000-Modul „Positionen“, Abschnitt: Position einfügen\n\n", [&] {
        // Noted before beginPosition, so the row recorded is the one the position starts on;
        // readOwnPositions builds its ranges from it.
        area_.notePosition(layout_.positionRow());
        layout_.beginPosition(ordinal);
        // A blank price reads as 0 instead of going to readFileNumber.
        auto price = [](const std::string& text) {
            return std::string(common::trimSpaceAndControls(text)).empty() ? 0.0 : readFileNumber(text);
        };
        if (!layout_.isBid()) {
            // A quantity still to be determined comes blank or not at all: its cell stays
            // empty, and the unit, prices and label go in as for any position.
            TenderPositionCells cells;
            if (!std::string(common::trimSpaceAndControls(quantity)).empty()) cells.quantity = readFileNumber(quantity);
            cells.unit = unit;
            cells.knownUnitPrice = price(unitPrice);
            cells.withTotal = withTotal;
            cells.kindLabel = label;
            layout_.completePosition(cells);
        } else {
            // A bid takes only unit price and total; quantity, unit, kind label and total flag are
            // not used.
            BidPositionCells cells;
            cells.unitPrice = price(unitPrice);
            cells.total = price(totalPrice);
            layout_.completePosition(cells);
        }
        ctx_.ui.pumpMessages();
    });

    steps_.guarded("GAEB2000-Modul „Positionen“, Abschnitt: Kurztext einfügen\n\n", [&] { writeShortTextRows(); });
    // Not guarded: an exception here leaves readPositions and ends the range at the caller's
    // catch.
    writeLongText();
}

}  // namespace converter::gaeb2000
