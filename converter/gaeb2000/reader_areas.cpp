// The bill's areas, nested to any depth, and their positions.
#include "converter/gaeb2000/gaeb2000_reader.hpp"

#include "common/errors.hpp"
#include "converter/gaeb2000/keyword_format.hpp"

#include <array>
#include <utility>

namespace converter::gaeb2000 {

namespace {

const char* className(const std::exception& e)
{
    if (auto* known = dynamic_cast<const common::Error*>(&e)) return known->className();
    return "Exception";
}

struct PositionKind {
    const char* bedarf;  ///< the [Bedarf] value, compared with its letter case
    const char* label;
    bool withTotal;
};
constexpr const char* kNormalPosition = "*** Normalposition, Typ NNN";
constexpr std::array kPositionKinds = {
    PositionKind{"E", "*** Bedarfsposition ohne G-Preis, Typ NEN", false},
    PositionKind{"A", "*** Alternativposition, Typ ANN", false},
    PositionKind{"G", "*** Grundposition, Typ GNN", false},
    PositionKind{"M", "*** Bedarfsposition mit G-Preis, Typ NMN", true},
    PositionKind{"", kNormalPosition, true},
};

}  // namespace

bool Gaeb2000Reader::holdsCompletePosition(const LineList& list) const
{
    if (list.empty()) return false;
    LineList::Index b = list.find("#begin[Position]");
    LineList::Index e = list.find("#end[Position]");
    return b != LineList::npos && e != LineList::npos && b < e;
}

void Gaeb2000Reader::writeAreaTitle()
{
    areaNumber_ = formatBereich(areaNumber_, ozMask_);
    subtotalNumber_ = areaNumber_;
    subtotalTitle_ = cutChars(areaTitle_, 150);
    layout_.positionsSheet->select();
    const std::string heading = "LV-Bereich " + areaNumber_ + ", " + areaTitle_;
    host::Range cell = layout_.positionsSheet->cells(layout_.positionRow, 2);
    cell.setValue(heading);
    cell.setFontColor(host::xl::ColorBlue);
    ++layout_.positionRow;
    areaFirstRow_ = layout_.positionRow;
    hinweistext(heading + "\r\n");
}

void Gaeb2000Reader::writePendingSubtotalLabel(const std::string& prefix, std::size_t maxChars)
{
    if (!layout_.options().createSubtotals || subtotalTitle_.empty() || !layout_.subtotalsSheet) return;
    layout_.subtotalsSheet->select();
    layout_.subtotalsSheet->cells(layout_.subtotalRow, 1)
        .setValue(cutChars(prefix + subtotalNumber_ + " " + subtotalTitle_, maxChars));
    subtotalNumber_.clear();
    subtotalTitle_.clear();
}

void Gaeb2000Reader::lvBereich()
{
    try {
        blockLines_.clear();
        while (true) {
            areaNumber_.clear();
            areaTitle_.clear();
            subtotalNumber_.clear();
            subtotalTitle_.clear();
            LineList::Index s = fileLines_.empty() ? LineList::npos : fileLines_.find("#begin[LVBereich]");
            if (s == LineList::npos) {
                // A bill without areas, or positions after the last area.
                blockLines_.clear();
                if (!fileLines_.empty()) {
                    areaLines_.clear();
                    copyTrimmed(fileLines_, fileLines_.first(), fileLines_.last(), areaLines_);
                    positionen();
                }
                areaLines_.clear();
                break;
            }

            // The area's own closing line: count the openings and closings after it.
            long opened = 1, closed = 0;
            LineList::Index e = LineList::npos;
            for (LineList::Index j = fileLines_.next(s); j != LineList::npos; j = fileLines_.next(j)) {
                if (holdsKey(fileLines_.at(j), "#begin[LVBereich]")) ++opened;
                if (holdsKey(fileLines_.at(j), "#end[LVBereich]")) ++closed;
                if (opened == closed) {
                    e = j;
                    break;
                }
            }
            if (e == LineList::npos) break;  // an area that is never closed ends the bill

            blockLines_.clear();
            copyTrimmed(fileLines_, s, e, blockLines_);
            fileLines_.eraseRange(s, e);
            setProgressFromFile();
            blockLines_.erase(blockLines_.first());
            blockLines_.erase(blockLines_.last());

            LineList::Index oz = blockLines_.find("[OZ]");
            if (oz != LineList::npos) {
                areaNumber_ = cutChars(trimBlanks(fieldValue(blockLines_.at(oz), "[OZ]")), 20);
                blockLines_.erase(oz);
            }
            // The title may run over several lines up to its "[end]"; a title whose "[end]"
            // is missing stops before the next marker line rather than swallow the area's
            // positions.
            const char* key = "[Bez]";
            LineList::Index t = blockLines_.find(key);
            if (t == LineList::npos) {
                key = "[BezTX]";
                t = blockLines_.find(key);
            }
            if (t != LineList::npos) {
                std::string joined;
                LineList::Index lastJoined = t;
                for (LineList::Index j = t; j != LineList::npos; j = blockLines_.next(j)) {
                    if (j != t && (holdsKey(blockLines_.at(j), "#begin[") || holdsKey(blockLines_.at(j), "#end[")))
                        break;
                    std::size_t from = joined.size() >= 4 ? joined.size() - 4 : 0;
                    joined += blockLines_.at(j);
                    lastJoined = j;
                    if (findNoCase(joined, "[end]", from) != std::string::npos) break;
                }
                areaTitle_ = deleteLineKey("[end]", deleteLineKey(key, joined));
                blockLines_.eraseRange(t, lastJoined);
            }
            if (!areaNumber_.empty() && !areaTitle_.empty()) {
                areaTitle_ = trimBlanks(areaTitle_);
                writeAreaTitle();
            }

            if (opened < 2) {
                writePendingSubtotalLabel("LV-Bereich ", 182);
                if (!blockLines_.empty()) {
                    std::swap(areaLines_, blockLines_);
                    blockLines_.clear();
                    positionen();
                }
            } else {
                lvUnterBereiche();
            }
        }
    } catch (const std::exception& ex) {
        showPlain("Verarbeitungsfehler auf LV-Hauptbereich-Ebene" + areaNumber_ + "\n" + "\n" + className(ex) + ": " +
                  ex.what());
    }
    writeCollectedNotes();
}

void Gaeb2000Reader::lvUnterBereiche()
{
    try {
        areaLines_.clear();
        ctx_.ui.pumpMessages();
        while (true) {
            areaNumber_.clear();
            areaTitle_.clear();
            bool stop = false;
            LineList::Index ns = LineList::npos, ne = LineList::npos;
            if (!blockLines_.empty()) {
                ns = blockLines_.find("#begin[LVBereich]");
                if (ns != LineList::npos) ne = blockLines_.find("#end[LVBereich]", ns);
            }
            if (ns == LineList::npos || ne == LineList::npos) break;

            // From the first opening to the first closing line: the first area together
            // with all areas opened inside it before that line.
            copyTrimmed(blockLines_, ns, ne, areaLines_);
            blockLines_.eraseRange(ns, ne);

            LineList::Index c = 0;
            while (c != LineList::npos && !stop) {
                c = areaLines_.find("#begin[LVBereich]");
                LineList::Index p = areaLines_.find("#begin[Position]");
                if (c != LineList::npos) areaLines_.erase(c);
                if (p != LineList::npos && c != LineList::npos && c > p) stop = true;
                LineList::Index o = areaLines_.find("[OZ]");
                // A number that comes after a position's opening is the position's.
                if (o != LineList::npos && (p == LineList::npos || o > p)) continue;
                if (o != LineList::npos) {
                    areaNumber_ = cutChars(fieldValue(areaLines_.at(o), "[OZ]"), 20);
                    areaLines_.erase(o);
                }
                const char* key = "[Bez]";
                LineList::Index t = areaLines_.find(key);
                if (t == LineList::npos) {
                    key = "[BezTX]";
                    t = areaLines_.find(key);
                }
                if (t != LineList::npos) {
                    areaTitle_ = fieldValue(areaLines_.at(t), key);
                    areaLines_.erase(t);
                }
                if (!areaNumber_.empty() && !areaTitle_.empty()) {
                    areaTitle_ = trimRight(areaTitle_);
                    writeAreaTitle();
                    areaNumber_.clear();
                    areaTitle_.clear();
                }
            }
            // Stopped at a position before a further area: its lines wait for the next turn.
            if (c != LineList::npos) continue;
            writePendingSubtotalLabel("", 171);
            positionen();
        }
        // Positions that no turn reached (after a stopped last turn, or standing beside
        // nested areas) are read here rather than lost.
        if (holdsCompletePosition(areaLines_)) {
            writePendingSubtotalLabel("", 171);
            positionen();
        }
        if (holdsCompletePosition(blockLines_)) {
            std::swap(areaLines_, blockLines_);
            blockLines_.clear();
            positionen();
        }
        areaLines_.clear();
    } catch (const std::exception& ex) {
        ctx_.reportFailure("Verarbeitungsfehler auf LV-Unterbereich-Ebene " + areaNumber_ + "\n" + "\n" +
                               "Bezeichnung: " + areaTitle_ + "\n" + "\n",
                           ex);
    }
}

void Gaeb2000Reader::positionen()
{
    try {
        while (true) {
            positionLines_.clear();
            positionText_.clear();
            ordinalNumber_.clear();
            if (areaLines_.empty()) break;
            ctx_.ui.pumpMessages();
            LineList::Index b = areaLines_.find("#begin[Position]");
            LineList::Index e = areaLines_.find("#end[Position]");
            if (b == LineList::npos || e == LineList::npos || b >= e) break;
            copyTrimmed(areaLines_, b, e, positionLines_);
            areaLines_.eraseRange(b, e);
            advanceProgress(static_cast<std::int64_t>(positionLines_.size()) - 1);
            positionLines_.erase(positionLines_.first());
            positionLines_.erase(positionLines_.last());
            readPosition();
        }
        guarded("GAEB2000-Modul \"Positionen\", Abschnitt: Teilsummenformel einfügen\n\n", [&] {
            if (!layout_.options().createSubtotals || !layout_.subtotalsSheet) return;
            if (areaFirstRow_ <= 0 || lastPositionRow_ < areaFirstRow_) return;
            layout_.subtotalsSheet->select();
            layout_.subtotalsSheet->cells(layout_.subtotalRow, 2)
                .setFormula(WorkbookLayout::subtotalFormula(areaFirstRow_, lastPositionRow_));
            ++layout_.subtotalRow;
            areaFirstRow_ = 0;
            lastPositionRow_ = 0;
        });
    } catch (const std::exception& ex) {
        ctx_.reportFailure("GAEB2000-Modul \"Positionen\", Position: " + ordinalNumber_ + "\n" + "\n", ex);
    }
}

void Gaeb2000Reader::readPosition()
{
    std::string ordinal = cutChars(takeKey(positionLines_, "[OZ]"), 40);
    ordinalNumber_ = ordinal;
    const std::string quantity = cutChars(takeKey(positionLines_, "[Menge]"), 40);
    const std::string unit = cutChars(takeKey(positionLines_, "[ME]"), 40);
    takeKey(positionLines_, "[StLNr]");
    takeKey(positionLines_, "[LangtextTB]");
    const std::string unitPrice = cutChars(takeKey(positionLines_, "[EP]"), 80);
    const std::string totalPrice = cutChars(takeKey(positionLines_, "[GB]"), 80);

    assembleShortText(positionLines_);

    std::string label = kNormalPosition;
    bool withTotal = true;
    LineList::Index bedarf = positionLines_.find("[Bedarf]");
    if (bedarf != LineList::npos) {
        const std::string value = fieldValue(positionLines_.at(bedarf), "[Bedarf]");
        label = cutChars(value, 80);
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

    ordinal = cutChars(formatPosition(ordinal, ozMask_), 40);
    ordinalNumber_ = ordinal;

    guarded("GAEB2000-Modul \"Positionen\", Abschnitt: Position einfügen\n\n", [&] {
        const int r = layout_.positionRow;
        host::Worksheet& sheet = *layout_.positionsSheet;
        lastPositionRow_ = r;
        sheet.select();
        sheet.cells(r, 1).setValue(ordinal);
        auto price = [](const std::string& text) { return trimBlanks(text).empty() ? 0.0 : readFileNumber(text); };
        if (!layout_.isBid()) {
            // A quantity still to be determined comes blank or not at all: its cell stays
            // empty, and the unit, prices and label go in as for any position.
            if (!trimBlanks(quantity).empty()) sheet.cells(r, 3).setValue(readFileNumber(quantity));
            sheet.cells(r, 4).setValue(unit);
            ctx_.ui.pumpMessages();
            layout_.writeTenderPrices(r, price(unitPrice), withTotal);
            ctx_.ui.pumpMessages();
            host::Range kindCell = sheet.cells(r, 2);
            kindCell.setValue(label);
            kindCell.setFontColor(host::xl::ColorRed);
        } else {
            sheet.cells(r, 3).setFormula(layout_.bidQuantityFormula(r));
            sheet.cells(r, 5).setValue(price(unitPrice));
            sheet.cells(r, 6).setValue(price(totalPrice));
        }
        ctx_.ui.pumpMessages();
        ++layout_.positionRow;
    });

    guarded("GAEB2000-Modul \"Positionen\", Abschnitt: Kurztext einfügen\n\n", [&] { writeShortTextRows(); });
    writeLongText();
}

}  // namespace converter::gaeb2000
