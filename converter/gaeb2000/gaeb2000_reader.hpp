// The GAEB 2000 reader: loads a keyword file, checks its exchange phase and fills the
// workbook with the header block, the areas and positions with their texts, the
// subtotals and the notes. The finishing of the workbook is the frame's.
//
//     common::RecordingUi ui;
//     converter::SourceCheckResult found = converter::SourceCheck(ui).run("/home/anna/bill.p83");
//     converter::ReaderSource source = found.takeReaderSource("/home/anna/bill.p83");
//     converter::RunSetup run(common::LocaleSettings::german(), ui, source.kind, converter::ConversionOptions{});
//     converter::gaeb2000::Gaeb2000Reader reader(run.layout(), source);
//     converter::ReaderEnd end = reader.start();   // Finish: the frame finishes and saves
#pragma once

#include "converter/area_rows.hpp"
#include "converter/gaeb2000/area_outline.hpp"
#include "converter/gaeb2000/block_ends.hpp"
#include "converter/gaeb2000/line_list.hpp"
#include "converter/gaeb2000/rtf_to_text.hpp"
#include "converter/reader_steps.hpp"
#include "converter/readers.hpp"

#include <exception>
#include <string>
#include <vector>

namespace converter::gaeb2000 {

class Gaeb2000Reader {
public:
    /// Takes the bytes the source check read; the path only names the file in messages.
    Gaeb2000Reader(WorkbookLayout& layout, ReaderSource& source);

    /// Reads the bill: sheets, loading, exchange phase, then the sections. Finish when
    /// the file was read, StopAndDiscard for a refused exchange phase, StopAndKeep when
    /// sheets could not be made or the file could not be loaded.
    ReaderEnd start();

    /// The `OzMask` built from the bill's header (for tests).
    const std::string& ozMask() const { return ozMask_; }
    const std::string& exchangePhase() const { return exchangePhase_; }

private:
    // run and header sections
    void run();
    void loadSource();
    void takeSection(const std::string& name, bool dropMarkers);
    void gaebInfo();
    void prjInfo();
    void vergabeInfo();
    void auftraggeber();
    void lvInfo();

    // areas and positions
    struct AreaVisit;
    void lvBereich();
    AreaVisit enterArea(const AreaOutline& outline, std::size_t index, bool topLevel);
    void lvUnterBereiche(const AreaOutline& outline, AreaVisit top);
    void readAreaHead(const AreaOutline::Area& area, bool topLevel);
    bool holdsOwnPositions(const AreaOutline& outline, const AreaOutline::Area& area) const;
    void readOwnPositions(AreaVisit& visit, LineList::Index after, LineList::Index last);
    void writeOwnSubtotal(const AreaVisit& visit);
    void positionen(LineList::Index after, LineList::Index last);
    void readPositions(LineList::Index after, LineList::Index last);
    void readPosition();
    void writeAreaTitle(const AreaOutline::Area& area);
    /// The area's number, title and pending subtotal label forgotten.
    void clearArea();
    /// The title of an area: the value of its key line; a top-level title may run over
    /// several lines up to its "[end]". The lines read are taken out of the file's lines.
    std::string takeAreaTitle(const char* key, LineList::Index line, LineList::Index areaLast, bool overLines);
    void writePendingSubtotalLabel(const std::string& prefix, std::size_t maxChars);

    // notes
    struct NoteSection;
    void zusatztext();
    void hauptHinweistext();
    /// The sections of one kind that stand before the bill's areas, each written to the
    /// notes sheet and taken out of the file's lines.
    void readNoteSections(const NoteSection& section);
    void collectAdditionalText(LineList::Index begin, LineList::Index last);
    void collectMainNote(LineList::Index begin, LineList::Index last);
    void hinweistext(const std::string& heading, LineList::Index areaBegin, LineList::Index areaLast);
    void writeCollectedNotes();
    void writeNoteLines(const std::vector<std::string>& lines, const char* slicedTitle, const char* lastTitle);

    // position texts
    void assembleShortText(LineList& list);
    void writeShortTextRows();
    bool prepareLongText(LineList& list);
    void writeLongTextRows(bool subDescription);
    void writeLongText();
    void unterpositionen();

    // helpers
    void setProgressFromFile();
    /// Adds the live lines from `first` to `last` to `to`, without their leading blanks.
    /// The lines are not copied: `to` is used up before `from`'s lines change.
    void copyTrimmed(const LineList& from, LineList::Index first, LineList::Index last, LineList& to);
    /// One message for a block whose closing line is missing, naming where it stands.
    void reportUnclosed(BlockKind kind, const LineList& lines, LineList::Index begin, const BlockSpan& span,
                        const std::string& ordinalNumber);
    /// The value of the first line holding the key, that line deleted; empty when none.
    std::string takeKey(LineList& list, const LineList::Needle& key);

    WorkbookLayout& layout_;
    ConversionContext& ctx_;
    ReaderSteps steps_;
    std::string sourcePath_;
    std::optional<std::string> sourceBytes_;
    std::string sourceText_;  // the file as UTF-8; the lines of fileLines_ point into it
    RichTextReader richText_;  // the bill's rich texts, in its ANSI code page

    // The file's lines, then those of the block, the position and the sub-description
    // being read. The areas are read where they stand in fileLines_: copying a top-level
    // area, which may hold the whole bill, would keep the bill in memory twice.
    LineList fileLines_, blockLines_, positionLines_, subDescriptionLines_;
    std::vector<std::string> positionText_;  ///< lines of the position text being written
    std::vector<std::string> noteText_;      ///< lines of the note text being written

    std::string exchangePhase_;
    std::int64_t totalLines_ = 0;  ///< lines of the whole file, the progress maximum
    std::string ozMask_;           ///< the OZ mask from the area and position levels

    // area state
    std::string areaNumber_, areaTitle_, subtotalNumber_, subtotalTitle_;
    AreaRows area_;               ///< rows of the area being read, for its subtotal
    std::string collectedNotes_;  ///< the area notes gathered for the notes sheet

    // the position being read
    std::string ordinalNumber_;
    std::string positionOz_;    ///< its [OZ] as in the file, for messages
    int longTextFirstRow_ = 0;  ///< first row of the position's long text, for its outline group
};

}  // namespace converter::gaeb2000
