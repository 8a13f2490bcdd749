// The reader's start, its section order and the header sections before the bill.
#include "converter/gaeb2000/gaeb2000_reader.hpp"

#include "common/errors.hpp"
#include "converter/gaeb2000/block_ends.hpp"
#include "converter/gaeb2000/keyword_format.hpp"

namespace converter::gaeb2000 {

// Takes the source's bytes over by moving them; the rich-text converter uses the same ANSI code
// page as the file's decoding.
Gaeb2000Reader::Gaeb2000Reader(WorkbookLayout& layout, ReaderSource& source)
    : layout_(layout), ctx_(layout.context()), steps_(layout), sourcePath_(source.path),
      sourceBytes_(std::move(source.bytes)), richText_(ctx_.codePages.ansi)
{
}

// Example: 1000 lines at the start and 600 left give progress 400.
void Gaeb2000Reader::setProgressFromFile()
{
    // Every block read is taken out of the file's lines, so the lines gone are the progress.
    ctx_.ui.setProgress(totalLines_ - static_cast<std::int64_t>(fileLines_.size()));
}

// Starts at the first line held at or after first and appends each line up to last, as
// appendTrimmed leaves it.
void Gaeb2000Reader::copyTrimmed(const LineList& from, LineList::Index first, LineList::Index last, LineList& to)
{
    for (LineList::Index i = from.next(first - 1); i != LineList::npos && i <= last; i = from.next(i))
        to.appendTrimmed(from, i);
}

// Tells the markers of kind, the ordinal if any, and the file's line numbers of the opening and of
// the line where the block was cut off.
void Gaeb2000Reader::reportUnclosed(BlockKind kind, const LineList& lines, LineList::Index begin, const BlockSpan& span,
                                    const std::string& ordinalNumber)
{
    steps_.tell(unclosedBlockMessage(openingMarker(kind), closingMarker(kind), ordinalNumber, lines.sourceLine(begin),
                                     lines.sourceLine(span.last)));
}

// Only the first line holding key is taken out; later lines with the same key stay, and an absent
// key gives an empty string.
std::string Gaeb2000Reader::takeKey(LineList& list, const LineList::Needle& key)
{
    LineList::Index i = list.find(key);
    if (i == LineList::npos) return {};
    std::string value = fieldValue(list.at(i), key.upper());
    list.erase(i);
    return value;
}

// Runs the whole read inside runUntilStopped: sheets, source, progress maximum, exchange phase,
// then run and cleanup. A phase other than 81, 83 or 84, or none, stops with StopAndDiscard.
ReaderEnd Gaeb2000Reader::start()
{
    exchangePhase_.clear();
    return steps_.runUntilStopped([this] {
        steps_.createSheets();
        loadSource();

        totalLines_ = static_cast<std::int64_t>(fileLines_.size());
        ctx_.ui.setProgressMaximum(totalLines_);

        // The exchange phase: "[DP]" is looked for with its letter case.
        LineList::Index dp = fileLines_.findCaseSensitive("[DP]");
        if (dp != LineList::npos) {
            // For a line "[DP]83[end]" the value is "83" once "[DP]" and the "[end]" are gone; the
            // case-sensitive search ensures find locates "[DP]".
            std::string value(fileLines_.at(dp));
            value.erase(value.find("[DP]"), 4);
            exchangePhase_ = common::cutToChars(common::trimSpaceAndControls(deleteLineKey("[end]", value)), 50);
        }
        if (exchangePhase_ != "81" && exchangePhase_ != "83" && exchangePhase_ != "84")
            steps_.stop("--- GAEB 2000 ---\nKann die Austauschphase von " + sourcePath_ + " nicht ermitteln!" + "\n" +
                            "Programmabbruch.",
                        {.end = ReaderEnd::StopAndDiscard, .beep = true, .leaveBusy = true, .clearStatus = true});
        layout_.setPhase(std::stoi(exchangePhase_));

        steps_.guarded("GAEB2000-Modul, NumberFormat\n\n", [this] { layout_.formatTextColumns(); });
        ctx_.ui.pumpMessages();
        ctx_.ui.setBusy(true);
        run();
        // What the frame's finishing does not do for this reader.
        fileLines_.clear();
        std::string().swap(sourceText_);
        ctx_.ui.setProgress(totalLines_);
        return ReaderEnd::Finish;
    });
}

// Decoding is a required step handled with StopAndKeep on failure; afterwards the bytes are
// released and the text is split into line views.
void Gaeb2000Reader::loadSource()
{
    steps_.required("--- GAEB 2000 ---\n\n", {.end = ReaderEnd::StopAndKeep}, [&] {
        if (!sourceBytes_) throw common::EFileError("Die Datei " + sourcePath_ + " kann nicht gelesen werden.");
        sourceText_ = decodeKeywordFile(std::move(*sourceBytes_), ctx_.codePages.ansi);
    });
    sourceBytes_.reset();
    // The lines point into the text, which stays as it is until they are cleared: a file
    // is held once, not once more line by line. Each line keeps its number in the file,
    // so that a message can say where a fault stands.
    ctx_.ui.setBusy(true);
    fileLines_.adoptFileLines(splitLineViews(sourceText_));
    // The STLB references are no part of the bill as shown; they go before anything is read.
    static const LineList::Needle kStandardTextReference("[STLBBau");
    try {
        // Each search goes on from the erased line, so consecutive reference lines all go.
        for (LineList::Index i = fileLines_.find(kStandardTextReference); i != LineList::npos;
             i = fileLines_.find(kStandardTextReference, i))
            fileLines_.erase(i);
    } catch (const std::exception&) {
        // On a failure the lines are built afresh from the text, so no reference is taken out, and
        // the fault is told.
        fileLines_.adoptFileLines(splitLineViews(sourceText_));
        steps_.tell("STLB-Check fehlgeschlagen.");
    }
    ctx_.ui.setBusy(false);
}

// Resets the area heading and the pending subtotal label; area_'s sum is left as it is.
void Gaeb2000Reader::clearArea()
{
    areaNumber_.clear();
    areaTitle_.clear();
    subtotalNumber_.clear();
    subtotalTitle_.clear();
}

// Resets every buffer of the read and runs the sections in order; a step's failure is told with
// its message and the next step still runs.
void Gaeb2000Reader::run()
{
    layout_.restartRows();
    clearArea();
    area_.clear();
    collectedNotes_.clear();
    blockLines_.clear();
    positionLines_.clear();
    noteText_.clear();
    positionText_.clear();
    ctx_.ui.setBusy(true);

    struct Step {
        void (Gaeb2000Reader::*run)();
        const char* message;
        bool onlyWithNotes;
    };
    // lvInfo precedes lvBereich because it builds ozMask_, which area numbers and ordinals are
    // formatted with; when notes are not exported the note steps are skipped and their blocks stay
    // in the file's lines.
    static const Step steps[] = {
        {&Gaeb2000Reader::gaebInfo, "Fehler bei GAEBInfo", false},
        {&Gaeb2000Reader::prjInfo, "Fehler bei PrjInfo", false},
        {&Gaeb2000Reader::vergabeInfo, "Fehler bei VergabeInfo", false},
        {&Gaeb2000Reader::auftraggeber, "Fehler bei Auftraggeber", false},
        {&Gaeb2000Reader::lvInfo, "Fehler bei LVInfo", false},
        {&Gaeb2000Reader::zusatztext, "Fehler bei Zusatz- oder Haupthinweistext", true},
        {&Gaeb2000Reader::hauptHinweistext, "Fehler bei Zusatz- oder Haupthinweistext", true},
        {&Gaeb2000Reader::lvBereich, "Fehler bei LVBereich", false},
    };
    for (const Step& step : steps) {
        if (step.onlyWithNotes && !layout_.options().exportNotes) continue;
        // Busy is turned off before the areas, whose reading pumps messages.
        if (step.run == &Gaeb2000Reader::lvBereich) ctx_.ui.setBusy(false);
        try {
            (this->*step.run)();
        } catch (const std::exception&) {
            ctx_.ui.setBusy(false);
            steps_.tell(step.message);
        }
    }
}

// Copies the lines from the first opening of name to its first closing, each left-trimmed and,
// with dropMarkers, without any marker line, then erases them from the file. A missing marker or a
// closing before the opening takes nothing.
void Gaeb2000Reader::takeSection(const std::string& name, bool dropMarkers)
{
    blockLines_.clear();
    if (fileLines_.empty()) return;
    LineList::Index s = fileLines_.find("#begin[" + name + "]");
    LineList::Index e = fileLines_.find("#end[" + name + "]");
    if (s == LineList::npos || e == LineList::npos || e < s) return;
    for (std::string& line : fileLines_.linesBetween(s, e)) {
        std::string trimmed = std::string(common::trimSpaceAndControlsLeft(line));
        if (dropMarkers && (holdsKey(trimmed, "#begin[") || holdsKey(trimmed, "#end["))) continue;
        blockLines_.append(std::move(trimmed));
    }
    fileLines_.eraseRange(s, e);
    setProgressFromFile();
}

// Takes the section out of the file's lines; none of it is written.
void Gaeb2000Reader::gaebInfo()
{
    steps_.guarded("Verarbeitungsfehler auf GAEB-Info-Ebene\n\n", [&] { takeSection("GAEBInfo", true); });
}

// Writes the first [Bez] of the project section to header row 1 when it has a value.
void Gaeb2000Reader::prjInfo()
{
    steps_.guarded("Verarbeitungsfehler auf PRJ-Info-Ebene\n\n", [&] {
        takeSection("PrjInfo", true);
        LineList::Index i = blockLines_.find("[Bez]");
        if (i == LineList::npos) return;
        std::string name = fieldValue(blockLines_.at(i), "[Bez]");
        if (!name.empty()) layout_.writeHeaderRow(1, "Projektname:", name);
    });
}

void Gaeb2000Reader::vergabeInfo()
{
    steps_.guarded("Verarbeitungsfehler auf VergabeInfo-Ebene\n\n", [&] { takeSection("VergabeInfo", true); });
}

// Writes the client from [Name1] to header row 4; heading texts, price formats and heading styles
// follow in their own steps, which run even without an AG section.
void Gaeb2000Reader::auftraggeber()
{
    steps_.guarded("GAEB2000-Modul „Arbeitgeber“, Abschnitt 1\n\n", [&] {
        takeSection("AG", false);
        layout_.positionsSheet()->select();
        LineList::Index i = blockLines_.find("[Name1]");
        if (i == LineList::npos) return;
        std::string client = common::cutToChars(fieldValue(blockLines_.at(i), "[Name1]"), 150);
        if (!client.empty()) layout_.writeHeaderRow(4, "Auftraggeber:", client);
    });
    steps_.guarded("GAEB2000-Modul sa3, Abschnitt 2\n\n", [&] {
        layout_.writeHeadingTexts();
        layout_.formatPriceColumns();
    });
    steps_.guarded("GAEB2000-Modul „Arbeitgeber“, Abschnitt 2\n\n", [&] {
        layout_.styleHeadings();
        ctx_.ui.pumpMessages();
    });
}

// Writes the bill's name and date to header rows 2 and 3 and builds ozMask_ from each LVGlied's
// [Laenge] in file order: area levels of 2 and 2 and a position level of 4 give "224", cut to 20
// characters.
void Gaeb2000Reader::lvInfo()
{
    steps_.guarded("GAEB2000-Modul „LVInfo“\n\n", [&] {
        ozMask_.clear();
        takeSection("LVInfo", false);
        layout_.positionsSheet()->select();

        // The LVGlied sections carry a [Bez] of their own (the level's name); they are
        // taken out first so that the bill's name is never taken for a level's.
        std::vector<std::vector<std::string>> levels;
        // Takes the LVGlied blocks out pair by pair; stops when a marker is missing or the closing
        // comes first.
        while (true) {
            LineList::Index s = blockLines_.find("#begin[LVGlied]");
            LineList::Index e = blockLines_.find("#end[LVGlied]");
            if (s == LineList::npos || e == LineList::npos || e < s) break;
            levels.push_back(blockLines_.linesBetween(s, e));
            blockLines_.eraseRange(s, e);
        }

        LineList::Index bez = blockLines_.find("[Bez]");
        if (bez != LineList::npos)
            layout_.writeHeaderRow(
                2, "LV-Bezeichnung:", common::cutToChars(fieldValue(blockLines_.at(bez), "[Bez]"), 250));
        LineList::Index datum = blockLines_.find("[Datum]");
        if (datum != LineList::npos)
            layout_.writeHeaderRow(3,
                                   "LV-Datum:", common::cutToChars(fieldValue(blockLines_.at(datum), "[Datum]"), 100));

        bool firstAreaLevel = true, positionLevel = true;
        for (const auto& level : levels) {
            positionLines_.clear();
            for (const std::string& line : level)
                positionLines_.append(std::string(common::trimSpaceAndControlsLeft(line)));
            LineList::Index length = positionLines_.find("[Laenge]");
            // A level without [Laenge] adds nothing to the mask.
            if (length == LineList::npos) continue;
            std::string value =
                std::string(common::trimSpaceAndControlsRight(fieldValue(positionLines_.at(length), "[Laenge]")));
            bool isArea = positionLines_.find("[Typ]LVStufe") != LineList::npos;
            bool isPosition = positionLines_.find("[Typ]Position") != LineList::npos;
            // The first area level and the position level must be whole numbers.
            if ((isArea && firstAreaLevel) || (isPosition && positionLevel)) {
                // Only the first area level and the first position level go to strToInt; its
                // result is not kept.
                ctx_.locale.strToInt(value);
                (isArea ? firstAreaLevel : positionLevel) = false;
            }
            if (isArea) ozMask_ = common::cutToChars(ozMask_ + value, 20);
            if (isPosition) ozMask_ = common::cutToChars(ozMask_ + value, 20);
        }
        positionLines_.clear();
        // Written even when the mask is empty.
        layout_.writeHeaderRow(common::positions_sheet::kOzMaskRow, "OZ-Maske:", ozMask_);
    });
}

}  // namespace converter::gaeb2000
