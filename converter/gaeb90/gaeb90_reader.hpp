// The GAEB 90 reader: reads the source's lines record by record and fills the workbook
// through the layout. `run` first sets up the sheets, reads the lines before record 00
// (with the contractual-rules question), the exchange phase and OZ mask; then the record
// loop (`readRecords`) hands each line to the handler of its record type. Failed steps and
// stops go through the readers' shared ReaderSteps.
//
//     converter::WorkbookLayout layout(ctx, converter::LayoutVariant::forKind(SourceKind::Gaeb90));
//     converter::gaeb90::Gaeb90Reader reader(layout);
//     converter::ReaderEnd end = reader.run(source);  // the bytes the source check read
#pragma once

#include "converter/area_rows.hpp"
#include "converter/gaeb90/oem_text.hpp"
#include "converter/gaeb90/record_format.hpp"
#include "converter/reader_steps.hpp"
#include "converter/readers.hpp"

#include <memory>
#include <optional>
#include <string>

namespace converter::gaeb90 {

class RecordSource;

class Gaeb90Reader {
public:
    explicit Gaeb90Reader(WorkbookLayout& layout);
    ~Gaeb90Reader();

    /// Reads the whole source. Finish when every line was read; a stop otherwise, with
    /// the user told why.
    ReaderEnd run(ReaderSource& source);

    /// A record handler; it reads the reader's current line.
    using Handler = void (Gaeb90Reader::*)();
    /// The handler of a record type number (0 … 99): the dispatch table of the record loop.
    static Handler handlerFor(int recordNumber);

private:
    // the start of a run up to record 00; each step stops the run through `steps_` when it cannot go on
    void readUpToOpeningRecord();
    void acceptOpeningRecord();
    void askForRules();

    // the record loop
    void readRecords();
    void resetRunState();

    // the handlers of the record types
    void readBillNameAndDate();       ///< 01
    void readProjectName();           ///< 02
    void readClientAndMask();         ///< 03
    void skipRecord();                ///< records that carry nothing for the workbook
    void openGroup();                 ///< 11
    void readGroupTitle();            ///< 12
    void startGroupNotes();           ///< 20
    void readPosition();              ///< 21
    void readPrices();                ///< 23
    void readSubDescription();        ///< 24
    void readShortText();             ///< 25
    void readLongTextLine();          ///< 26
    void closeGroup();                ///< 31
    void readClosingRecord();         ///< 99
    void handleUnknownRecord();       ///< a record type this reader does not know
    void appendContractualRule();     ///< T1, when the rules are wanted
    /// The kind label of the position being read, in a step of its own; none for a kind
    /// that has no label.
    std::optional<std::string> kindLabelOfPosition();

    // helpers
    /// The heading row and the first position row, when record 03 has not placed them
    /// before the first record that writes a row.
    void ensurePositionRows();
    /// Record 03's sections: the client row when `client` is given, the mask row, and
    /// the first time also the heading row, the column formats and the layout's position row set to 8.
    void placeHeadings(const std::string* client);
    void groupPreviousLongText();
    std::string text(std::string_view bytes) const { return oem_(bytes); }
    std::string field(std::size_t column, std::size_t width) const { return line_.field(column, width); }
    std::string faultyLineMessage() const;
    host::Worksheet& positions() { return *layout_.positionsSheet(); }
    bool isPhase(int phase) const { return phase_ == phase; }
    bool tenderPhase() const { return phase_ == 81 || phase_ == 83; }

    WorkbookLayout& layout_;
    ConversionContext& ctx_;
    ReaderSteps steps_;
    OemText oem_;
    std::unique_ptr<RecordSource> source_;
    RecordLine line_;

    // read up to record 00
    int acceptedPhase_ = 0;  ///< record 00's phase, as the source check accepted it
    int phase_ = 0;          ///< the phase in force once record 00 is read; 0 before
    OzMask mask_;        ///< record 00's OZ mask and the widths of its parts
    bool rulesFound_ = false;
    bool rulesWanted_ = false;
    bool headingsPlaced_ = false;
    bool closingRecordRead_ = false;  ///< record 99 reached: the file is whole

    // group state
    std::string groupOz_;        ///< OZ of the open group, as written in record 11
    std::string groupOzDotted_;  ///< the same OZ dotted by the mask, as the sheets show it
    std::string groupTitle_;     ///< title of the open group, from record 12
    AreaRows group_;             ///< rows of the open group, for its subtotal
    int groupOpen_ = 0;          ///< groups opened since the last subtotal; 0 when none is open
    int groupEndCount_ = 0;      ///< group ends (record 31) read since the last subtotal

    // position and outline state
    int priceRow_ = 0;             ///< row of the current position, where its unit price goes
    bool inPosition_ = false;      ///< text records now belong to a position's long text
    bool inNotes_ = false;         ///< text records now go to the notes sheet
    bool outlinePending_ = false;  ///< the current position's first long-text row is still to come
    int outlineStartRow_ = 0;      ///< first long-text row of the latest position, grouped when the next one starts
    std::string kindText_;         ///< kind text of the current record 21
};

}  // namespace converter::gaeb90
