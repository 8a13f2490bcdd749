// The items of one item list: the price row with number, kind, quantity, unit and price
// cells, then the short text, long text and sub-descriptions, an outline group over the
// long text, and after the last item the area's subtotal.
#include "converter/gaebxml/gaebxml_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/gaebxml/text_rows.hpp"

#include <array>
#include <cstdio>

namespace converter::gaebxml {

namespace {

/// How Provis and ALNSerNo make an item's kind. `bid` marks the row that holds only in the
/// bid phase; an unknown Provis gets no label.
struct ItemKindRule {
    std::string_view provis;  ///< upper case; empty for an item without Provis
    bool alternative;         ///< ALNSerNo present and not "0"
    int phase;                ///< 84, 0 for the tender phases, -1 for any
    const char* label;
    bool noTotal;
};

constexpr std::array<ItemKindRule, 7> kItemKinds = {{
    {"", false, 84, "*** Angebotsposition", false},
    {"", false, 0, "*** Normalposition", false},
    {"", true, -1, "*** Normalposition (Alternative)", true},
    {"WITHTOTAL", false, -1, "*** Bedarfsposition mit G-Preis", false},
    {"WITHTOTAL", true, -1, "*** Bedarfsposition mit G-Preis (Alternative)", true},
    {"WITHOUTTOTAL", false, -1, "*** Bedarfsposition ohne G-Preis", true},
    {"WITHOUTTOTAL", true, -1, "*** Bedarfsposition ohne G-Preis", true},
}};

/// The value of a child the item must have; a missing or empty one is a failure.
std::string requiredValue(const XmlNode& item, std::string_view name)
{
    std::optional<std::string> v = item.child(name).value();
    if (!v) throw common::EConvertError("Das Element „" + std::string(name) + "“ hat keinen Wert");
    return *v;
}

std::string replaceDots(std::string text, char decimalSeparator, bool all)
{
    for (char& c : text) {
        if (c == '.') {
            c = decimalSeparator;
            if (!all) break;
        }
    }
    return text;
}

/// The kind label of a row whose quantity is no number, with that quantity as the file
/// writes it. The label still starts as the kind does, so the bid wizard keeps taking the
/// cell for one the converter made.
std::string labelWithQuantity(const std::string& kind, const std::string& quantity)
{
    return (kind.empty() ? std::string() : kind + ", ") + "Menge: " + quantity;
}

/// A note on one item: its OZ and sheet row, so that the person finds it in the workbook,
/// then what was missing; the row alone when no OZ could be formed.
std::string positionNote(const std::string& oz, int row, const std::vector<std::string>& unread)
{
    std::string note = oz.empty() ? "Position in Zeile " + std::to_string(row)
                                  : "Position " + oz + " (Zeile " + std::to_string(row) + ")";
    for (std::size_t i = 0; i < unread.size(); ++i) note += (i == 0 ? ": " : ", ") + unread[i];
    return note;
}

}  // namespace

bool GaebXmlReader::writeItemList(const XmlNode& itemList)
{
    if (!itemList.hasChildNodes()) return false;
    for (XmlNode child = itemList.firstChild(), next; !child.isNull(); child = next) {
        next = child.nextSibling();  // taken before the child may be discarded
        if (!child.hasName("Item") || !child.hasAttribute("ID") || !child.hasAttribute("RNoPart")) continue;
        writeItem(child);
        // A written item is never read again: its memory goes to the rows still to come,
        // so that a large bill is not held twice, as document and as workbook.
        child.discard();
    }

    if (!st_.area.sumIntoSubtotals(layout_)) return false;
    pump();
    return true;
}

std::vector<std::string> GaebXmlReader::readItemValues(const XmlNode& item, XmlItemValues& v)
{
    const char decimal = ctx().locale.decimalSeparator;
    // Each value is read on its own: a missing quantity (an item whose quantity is still to
    // be determined) must not cost the unit or the price that the file does carry.
    std::vector<std::string> unread;
    auto attempt = [&unread](const std::string& whenMissing, auto&& read) {
        try {
            read();
        } catch (const std::exception&) {
            unread.push_back(whenMissing);
        }
    };
    attempt("die Ordnungszahl lässt sich nicht bilden (Positionsnummer „" + item.attribute("RNoPart").value_or("") +
                "“)",
            [&] {
                std::string oz = st_.areaNumber +
                                 paddedItemNumber(*item.attribute("RNoPart"),
                                                static_cast<int>(ctx().locale.strToInt(st_.itemLength)));
                if (std::optional<std::string> index = item.attribute("RNoIndex")) {
                    // Without an index in the breakdown the index is taken as it stands, so
                    // that two items that differ only in it keep different numbers.
                    int indexLength = static_cast<int>(ctx().locale.strToInt(st_.indexLength));
                    oz += "." + (indexLength > 0 ? paddedItemNumber(*index, indexLength) : *index);
                }
                v.itemOz = common::cutToChars(oz, 100);
            });
    if (!isBid()) {
        attempt("keine Menge angegeben", [&] {
            const std::string source = requiredValue(item, "Qty");
            v.quantity = ctx().locale.tryStrToFloat(common::cutToChars(replaceDots(source, decimal, false), 50));
            // A quantity that is no number would make every total above it an error value:
            // C stays empty, the text is kept beside the kind and noted like a missing one.
            if (!v.quantity) {
                v.unreadQuantity = common::cutToChars(source, 50);
                unread.push_back("die Menge „" + v.unreadQuantity + "“ ist keine Zahl");
            }
        });
        attempt("keine Einheit angegeben", [&] { v.unit = common::cutToChars(requiredValue(item, "QU"), 50); });
    }
    // A price that is not a number is a failure of reading, not of writing, so the row is
    // still written and the rest of the list follows.
    auto price = [&](std::string_view name, const std::string& what, std::optional<double>& into) {
        if (item.findChild(name).isNull()) return;
        attempt(what + " lässt sich nicht lesen", [&] {
            const std::string text = common::cutToChars(item.findChild(name).value().value_or(""), 100);
            into = ctx().locale.tryStrToFloat(replaceDots(text, decimal, true));
            if (!into) unread.push_back(what + (text.empty() ? " hat keinen Wert" : " „" + text + "“ ist keine Zahl"));
        });
    };
    price("UP", "der Einheitspreis", v.unitPrice);
    if (isBid()) price("IT", "der Gesamtbetrag", v.totalPrice);
    return unread;
}

void GaebXmlReader::readItemKind(const XmlNode& item, XmlItemValues& v)
{
    std::string provis = common::upperCase(item.childValue("Provis").value_or(""));
    std::optional<std::string> serial = item.childValue("ALNSerNo");
    bool alternative = serial && *serial != "0";
    for (const ItemKindRule& rule : kItemKinds) {
        if (rule.provis != provis || rule.alternative != alternative) continue;
        if (rule.phase == 84 && !isBid()) continue;
        if (rule.phase == 0 && isBid()) continue;
        v.itemKind = rule.label;
        v.noTotal = rule.noTotal;
        return;
    }
    v.itemKind.clear();  // a Provis of another value
    v.noTotal = false;
}

void GaebXmlReader::writeItem(const XmlNode& item)
{
    steps_.stopBeyondSheet(layout_.positionRow());
    XmlItemValues v;
    const std::vector<std::string> unread = readItemValues(item, v);
    steps_.guardedWithMessage("Fehler bei der Ermittlung der Positionsart", [&] { readItemKind(item, v); });

    const int row = layout_.positionRow();
    if (!unread.empty()) steps_.note(positionNote(v.itemOz, row, unread));
    st_.area.notePosition(row);
    layout_.beginPosition(v.itemOz);
    pump();
    writeItemCells(v);
    pump();

    writeShortText(item);
    const bool withLongText = !ctx().options.onlyShortText;
    const int longTextFirstRow = layout_.positionRow();
    if (withLongText) writeLongText(item);
    writeSubDescription(item);
    if (withLongText) groupLongText(longTextFirstRow);
}

void GaebXmlReader::writeItemCells(const XmlItemValues& v)
{
    const std::string label = v.unreadQuantity.empty() ? v.itemKind : labelWithQuantity(v.itemKind, v.unreadQuantity);
    if (!isBid()) {
        // A unit price that a tender carries goes to the base price; E stays the bidder's.
        TenderPositionCells cells;
        cells.quantity = v.quantity;
        cells.unit = v.unit;
        cells.knownUnitPrice = layout_.hasCalcColumns() ? v.unitPrice : std::nullopt;
        cells.withTotal = !v.noTotal;
        cells.kindLabel = label;
        layout_.completePosition(cells);
        return;
    }
    BidPositionCells cells;
    cells.unitPrice = v.unitPrice;
    cells.total = v.totalPrice;
    cells.quantityFromPrices = v.unitPrice && *v.unitPrice > 0;
    cells.unitPriceAsInput = true;
    cells.kindLabel = label;
    layout_.completePosition(cells);
}

void GaebXmlReader::writeShortText(const XmlNode& item)
{
    XmlNode description = item.child("Description");
    XmlNode outline = description.child("CompleteText").child("OutlineText").child("OutlTxt").child("TextOutlTxt");
    XmlNode paragraph = outline.child("p");
    if (paragraph.child("span").value()) {
        // A short text of several paragraphs keeps all of them.
        for (const XmlNode& p : outline.childrenNamed("p")) writeItemText(p);
        return;
    }
    if (outline.child("span").value()) {
        writeItemText(outline);
        return;
    }
    XmlNode plainOutline = description.child("OutlineText").child("OutlTxt").child("TextOutlTxt");
    if (plainOutline.child("span").value()) writeItemText(plainOutline);
}

void GaebXmlReader::writeLongText(const XmlNode& item)
{
    writeDetailText(item.child("Description").child("CompleteText").child("DetailTxt"));
}

void GaebXmlReader::writeDetailText(const XmlNode& detail)
{
    // Text blocks and text complements alternate in a long text: every one of them is
    // written, in the order of the file.
    for (XmlNode part = detail.firstChild(); !part.isNull(); part = part.nextSibling()) {
        if (part.hasName("Text")) {
            for (XmlNode piece = part.firstChild(); !piece.isNull(); piece = piece.nextSibling()) {
                if (piece.hasName("p"))
                    writeItemText(piece);
                else if (piece.hasName("span") || !piece.isElement())
                    writeSpanText(piece);  // also text standing in the block without a span
                else
                    writeNestedText(piece);
            }
        }
        if (part.hasName("TextComplement")) writeTextComplement(part);
    }
}

void GaebXmlReader::writeNestedText(const XmlNode& element)
{
    // Tables and lists in a long text: each cell, entry or paragraph that holds spans
    // gives its rows, in document order, so that their text is not lost.
    for (const XmlNode& inner : element.descendants())
        if (!inner.findChild("span").isNull()) writeItemText(inner);
}

void GaebXmlReader::writeSubDescription(const XmlNode& item)
{
    // Every sub-description is written; an item may carry several.
    for (const XmlNode& sub : item.childrenNamed("SubDescr")) {
        XmlNode complete = sub.child("Description").child("CompleteText");
        const XmlNode shortText = spanHolder(complete.child("OutlineText").child("OutlTxt").child("TextOutlTxt"));
        if (!shortText.isNull()) {
            steps_.stopBeyondSheet(layout_.positionRow());
            layout_.writePositionLabel("Unterbeschreibung:", host::xl::ColorBlue);
            pump();
            writeItemText(shortText);
        }
        if (ctx().options.onlyShortText) continue;
        // The long text of a sub-description is read as an item's: all its blocks and
        // complements, not only the first block.
        writeDetailText(complete.child("DetailTxt"));
    }
}

void GaebXmlReader::groupLongText(int firstRow)
{
    layout_.groupLongText(firstRow, "LV-Bereich");
    pump();
}

}  // namespace converter::gaebxml
