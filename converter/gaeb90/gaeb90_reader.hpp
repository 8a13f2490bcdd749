// The GAEB 90 reader: reads the source's lines record by record and fills the workbook
// through the layout. `run` is `sa0`: sheets, the lines before record 00 (with the
// contractual-rules question), the exchange phase and OZ mask; then `gaeblesen`, the
// record loop, which hands each line to the handler of its record type. Failed steps and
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
    /// The handler of a record type number (0 … 99): the dispatch table of `gaeblesen`.
    static Handler handlerFor(int recordNumber);

private:
    // sa0 and its steps; each stops the run through `steps_` when it cannot go on
    void readUpToOpeningRecord();
    void acceptOpeningRecord();
    void askForRules();

    // gaeblesen
    void readRecords();
    void resetRunState();

    // handlers
    void sa1();
    void sa2();
    void sa3();
    void consume();
    void sa11();
    void sa12();
    void sa20();
    void sa21();
    void sa23();
    void sa24();
    void sa25();
    void sa26();
    void sa31();
    void sa99();
    void falscheSatznummer();
    void regeltexte();
    void position();

    // helpers
    /// The heading row and the first position row, when record 03 has not placed them
    /// before the first record that writes a row.
    void ensurePositionRows();
    /// Record 03's sections: the client row when `client` is given, the mask row, and
    /// the first time also the heading row, the column formats and `PositionRow` = 8.
    void placeHeadings(const std::string* client);
    void groupPreviousLongText();
    std::string text(std::string_view bytes) const { return oem_(bytes); }
    std::string field(std::size_t column, std::size_t width) const { return line_.field(column, width); }
    std::string faultyLineMessage() const;
    host::Worksheet& positions() { return *layout_.positionsSheet(); }
    bool isPhase(const char* phase) const { return phase_ == phase; }
    bool tenderPhase() const { return phase_ == "81" || phase_ == "83"; }

    WorkbookLayout& layout_;
    ConversionContext& ctx_;
    ReaderSteps steps_;
    OemText oem_;
    std::unique_ptr<RecordSource> source_;
    RecordLine line_;

    // sa0
    int acceptedPhase_ = 0;  ///< record 00's phase, as the source check accepted it
    std::string phase_;      ///< the same as text, "81" … "84"
    OzMask mask_;        ///< `OzMask`, `OzWidths`
    bool rulesFound_ = false;
    bool rulesWanted_ = false;
    bool headingsPlaced_ = false;
    bool closingRecordRead_ = false;  ///< record 99 reached: the file is whole

    // group state
    std::string groupOz_;        ///< `GroupOz`
    std::string groupOzDotted_;  ///< `GroupOzDotted`
    std::string groupTitle_;     ///< `GroupTitle`
    AreaRows group_;             ///< `GroupFirstRow`, `GroupLastRow`
    int groupOpen_ = 0;          ///< `GroupOpen`
    int groupEndCount_ = 0;      ///< `GroupEndCount`

    // position and outline state
    int priceRow_ = 0;             ///< `PriceRow`
    bool inPosition_ = false;      ///< `InPosition`
    bool inNotes_ = false;         ///< `InNotes`
    bool outlinePending_ = false;  ///< `OutlinePending`
    int outlineStartRow_ = 0;      ///< `OutlineStartRow`
    std::string kindText_;         ///< kind text of the current record 21
};

}  // namespace converter::gaeb90
