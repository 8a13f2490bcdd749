// The GAEB DA XML reader: loads the bill, checks its exchange phase, writes the header
// block and walks the areas and items into the workbook. The finishing is the frame's.
//
//     common::RecordingUi ui;
//     converter::SourceCheckResult found = converter::SourceCheck(ui).run("/home/anna/bill.x83");
//     converter::ReaderSource source = found.takeReaderSource("/home/anna/bill.x83");
//     converter::RunSetup run(common::LocaleSettings::german(), ui, source.kind, converter::ConversionOptions{});
//     converter::gaebxml::GaebXmlReader reader(run.layout(), source);
//     converter::ReaderEnd end = reader.start();   // Finish: the frame finishes and saves
//
// The methods carry the names under which the reader's steps are known; each guarded
// step reports its own failure and goes on as the step says.
#pragma once

#include "converter/area_rows.hpp"
#include "converter/gaebxml/xml_document.hpp"
#include "converter/reader_steps.hpp"
#include "converter/readers.hpp"
#include "converter/workbook_layout.hpp"

#include <optional>
#include <string>
#include <vector>

namespace converter::gaebxml {

/// The reader's state of one run (first values as `readBill` sets them).
struct XmlReaderState {
    std::string exchangePhase;      ///< text of GAEB/Award/DP
    std::string ozMask;             ///< the OZ mask, one digit per breakdown level
    int levelCount = 0;             ///< characters of the mask
    std::string itemLength;         ///< Length of the Item breakdown
    std::string indexLength = "0";  ///< Length of the Index breakdown
    std::string areaNumber;         ///< dotted number of the area walked
    std::string areaHeading;        ///< text of the latest area row
    std::string subtotalTitle;      ///< label of the area being written
    AreaRows area;                  ///< the rows of the next subtotal
};

/// The values of one item as read from the file (OZ, quantity, unit, prices, kind).
struct XmlItemValues {
    std::string itemOz;  ///< the item's OZ as the sheet shows it
    std::optional<double> quantity;
    std::string unreadQuantity;  ///< a Qty that is no number, as the file writes it
    std::string unit;
    std::optional<double> unitPrice;
    std::optional<double> totalPrice;
    std::string itemKind;  ///< the label of the item's kind; empty for an unknown Provis
    bool noTotal = false;  ///< the kind carries no total price (an alternative, a contingency without one)
};

class GaebXmlReader {
public:
    /// Takes the bytes the source check read; the path only names the file in messages.
    GaebXmlReader(WorkbookLayout& layout, ReaderSource& source);

    /// Names "Positionsteil", creates the optional sheets and runs `readBill`.
    ReaderEnd start();
    /// Loads the document (a file that cannot be opened ends the run), checks root and phase, writes the header block and walks the
    /// bill. Finish: the frame finishes the workbook.
    ReaderEnd readBill();

    /// The OZ mask from the BoQBkdn elements; sets `itemLength` and `indexLength` of the state.
    std::string ozMaskFromBreakdown();
    /// Header block rows 1 to 5 and the heading row.
    void writeHeaderBlock();
    /// The area number completed with zero parts up to the mask's area levels.
    std::string completedAreaNumber(const std::string& areaNumber);

    /// The walk of level 1 over the bill's BoQBody.
    void walkBody(const XmlNode& body);
    /// The walk of one level (1 to 6) over a BoQBody; `walkBody` is the walk of level 1.
    void walkLevel(int level, const XmlNode& element);

    /// The items of one Itemlist. Returns whether a subtotal row was written.
    bool writeItemList(const XmlNode& itemList);

    /// Text writers: item texts in column B of "Positionsteil", notes in column A of
    /// "Hinweistext"; each moves its row cursor past what it wrote.
    void writeItemText(const XmlNode& element);
    /// Where a text's spans stand: in its first paragraph ("p"), or in the element itself,
    /// as some programs write it; a null node when neither holds a span with text.
    static XmlNode spanHolder(const XmlNode& text);
    void writeSpanText(const XmlNode& span);
    void writeTextComplement(const XmlNode& complement);
    void writeAreaNote(const std::string& areaLabel, const XmlNode& area);
    void writeBillNote(const XmlNode& noteNode);

    const XmlReaderState& state() const { return st_; }
    XmlReaderState& state() { return st_; }
    XmlDocument& document() { return doc_; }

private:
    ConversionContext& ctx() { return layout_.context(); }
    host::Worksheet& positions() { return *layout_.positionsSheet(); }
    void pump();
    /// Reads and parses the file; a file that cannot be opened or parsed stops the run.
    void loadDocument();
    bool isBid() const { return st_.exchangePhase == "84"; }

    void writeAreaRow(int level, const XmlNode& element, const XmlNode& area);
    void buildAreaTitle(int level, const XmlNode& area);
    /// The notes of an area, the area's heading before the first of them.
    void writeAreaNotes(const std::vector<XmlNode>& texts);
    void writeAreaContent(int level, const XmlNode& area);
    void writeItem(const XmlNode& item);
    /// Reads what the item carries; returns what could not be read, in the words of a
    /// note ("keine Menge angegeben"), empty when everything was read.
    std::vector<std::string> readItemValues(const XmlNode& item, XmlItemValues& v);
    void readItemKind(const XmlNode& item, XmlItemValues& v);
    /// The item's cells beside its OZ and its kind label; then the row below.
    void writeItemCells(const XmlItemValues& v);
    void writeShortText(const XmlNode& item);
    void writeLongText(const XmlNode& item);
    /// The Text blocks and TextComplements of a DetailTxt, in document order.
    void writeDetailText(const XmlNode& detail);
    void writeSubDescription(const XmlNode& item);
    void writeNestedText(const XmlNode& element);
    void groupLongText(int firstRow);
    /// Where a text's rows go: column B of "Positionsteil" or column A of "Hinweistext".
    enum class TextLane { PositionText, Notes };
    /// Writes one text into rows of its lane; failures of a cut piece or the last piece are
    /// reported with their titles when given, else passed on. Returns false when a write
    /// failed.
    bool writeRows(TextLane lane, std::string_view text, const char* cutTitle, const char* lastTitle);
    void writeNoteRows(std::string_view text);
    /// One span of a note into its rows; a failure is reported and the next span follows.
    void writeNoteSpan(const XmlNode& span);

    WorkbookLayout& layout_;
    ReaderSteps steps_;
    std::string sourcePath_;
    std::optional<std::string> sourceBytes_;
    XmlDocument doc_;
    XmlReaderState st_;
};

}  // namespace converter::gaebxml
