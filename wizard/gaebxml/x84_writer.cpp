#include "wizard/gaebxml/x84_writer.hpp"

#include "wizard/bid_check.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/gaebxml/schema_check.hpp"
#include "wizard/gaebxml/tender_bill.hpp"
#include "wizard/gaebxml/xml_tender.hpp"
#include "wizard/gaebxml/xml_text.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"
#include "lumvaro_version.hpp"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace wizard {

using gaebxml::childNamed;
using gaebxml::localName;
using gaebxml::trimmedText;
using gaebxml::TenderBill;
using gaebxml::TenderItem;
using gaebxml::TenderParts;
using gaebxml::XmlTender;

namespace {

constexpr const char* kStopTail = "\n\nProgrammabbruch!";
// A message lists this many numbers; a longer list would not fit on the screen.
constexpr std::size_t kListedNumbers = 30;
// A schema message lists this many of its findings.
constexpr std::size_t kListedSchemaErrors = 10;

// The header rows of a converted bill that name what the tender names.
constexpr std::string_view kProjectPath[] = {"PrjInfo", "NamePrj"};
constexpr std::string_view kBillPath[] = {"Award", "BoQ", "BoQInfo", "LblBoQ"};
struct NameRule {
    std::string_view sheetLabel;
    std::string_view caption;
    std::span<const std::string_view> tenderPath;
};
const NameRule kNameRules[] = {
    {"Projektname:", "Projektname", kProjectPath},
    {"LV-Bezeichnung:", "LV-Bezeichnung", kBillPath},
};

// What a bid keeps of the tender's children, in the order the bid's schema wants them:
// the tender's text for each name it has. Everything else of the tender (texts, the
// client, dates, catalogues, remarks) is no part of a bid.
constexpr const char* kProjectKept[] = {"NamePrj", "PrjID", "LblPrj"};
constexpr const char* kCurrencyKept[] = {"Cur", "CurLbl"};
constexpr const char* kBreakdownKept[] = {"Type", "LblBoQBkdn", "Length", "Num", "Alignment"};

// The bidder's name and address as an X84 carries them (the limits are the check's).
struct AddressField {
    const char* element;
    const std::string BidData::*value;
};
constexpr AddressField kAddressFields[] = {
    {"Name1", &BidData::bidderName},
    {"Street", &BidData::bidderStreet},
    {"PCode", &BidData::bidderPostcode},
    {"City", &BidData::bidderCity},
};

pugi::xml_node descend(pugi::xml_node node, std::span<const std::string_view> path)
{
    for (std::string_view name : path) node = childNamed(node, name);
    return node;
}

// Names as the sheet and the tender hold them: the sheet's may be cut, blanks may differ.
std::string collapsedBlanks(std::string_view text)
{
    std::string out;
    for (char c : common::trimSpaceAndControls(text)) {
        bool blank = static_cast<unsigned char>(c) <= ' ';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

bool sameName(std::string_view sheet, std::string_view tender)
{
    std::string a = collapsedBlanks(sheet), b = collapsedBlanks(tender);
    return a == b || (!a.empty() && b.starts_with(a));
}

std::string numberList(const std::vector<std::string>& numbers)
{
    std::string list;
    for (std::size_t i = 0; i < numbers.size() && i < kListedNumbers; ++i) list += "\n  " + numbers[i];
    if (numbers.size() > kListedNumbers)
        list += "\n  ... und " + std::to_string(numbers.size() - kListedNumbers) + " weitere";
    return list;
}



/// Stops unless the tender is the one the workbook came from: the names of its header rows
/// above the first position, and at least half of its numbers known.
void refuseForeignTender(const PricedSheet& sheet, pugi::xml_node root, TenderBill& bill,
                         const std::string& tenderName)
{
    std::vector<std::string> reasons;
    for (const NameRule& rule : kNameRules) {
        for (const HeaderRow& row : sheet.headerRows) {
            if (row.label != rule.sheetLabel) continue;
            std::string_view inTender = trimmedText(descend(root, rule.tenderPath));
            if (!collapsedBlanks(row.value).empty() && !sameName(row.value, inTender))
                reasons.push_back(std::string(rule.caption) + " in der Arbeitsmappe „" + collapsedBlanks(row.value) +
                                  "“, in der Ausschreibung „" + collapsedBlanks(inTender) + "“");
        }
    }
    std::size_t known = 0;
    for (const BidPosition& p : sheet.positions) known += bill.find(p.oz) != nullptr;
    if (known * 2 < sheet.positions.size())
        reasons.push_back("nur " + std::to_string(known) + " von " + std::to_string(sheet.positions.size()) +
                          " Ordnungszahlen des Blattes stehen in der Ausschreibung");
    if (reasons.empty()) return;
    std::string list;
    for (const std::string& r : reasons) list += "\n- " + r;
    throw BidStop("Die Ausschreibungsdatei " + tenderName + " gehört nicht zu dieser Arbeitsmappe:" + list +
                  "\n\nBitte die Ausschreibung wählen, aus der die Arbeitsmappe konvertiert wurde." + kStopTail);
}

/// Gives each item the prices of its line of the bid; stops when a priced line has no
/// item, or a number stands twice.
void takePrices(const Bid& bid, TenderBill& bill, const std::string& tenderName)
{
    std::vector<std::string> unknownPriced;
    int firstUnknownRow = 0;
    for (const BidLine& line : bid.lines) {
        const BidPosition& p = *line.position;
        TenderItem* item = bill.find(p.oz);
        if (!item) {
            if (line.unitPriceMills == 0) continue;
            if (unknownPriced.empty()) firstUnknownRow = p.sheetRow;
            unknownPriced.push_back(p.oz);
            continue;
        }
        if (item->tableRow >= 0)
            throw BidStop("Die Ordnungszahl " + p.oz + " steht schon in der Zeile " + std::to_string(item->tableRow) +
                              " und noch einmal in der Zeile " + std::to_string(p.sheetRow) + kStopTail,
                          p.sheetRow);
        item->tableRow = p.sheetRow;
        item->textRows = &p.textRows;
        item->unitPriceMills = line.unitPriceMills;
        item->totalCents = line.totalCents;
        if (p.quantity.isNumber()) item->quantity = p.quantity.value;
    }
    if (!unknownPriced.empty())
        throw BidStop("Diese bepreisten Positionen der Arbeitsmappe stehen nicht in der Ausschreibung " + tenderName +
                          ":" + numberList(unknownPriced) + "\n\nIhre Preise gingen im Angebot verloren." + kStopTail,
                      firstUnknownRow);
}

/// Stops when an item that must be priced has no line in the bid.
void stopOnLostPrices(const TenderBill& bill)
{
    std::vector<std::string> missing;
    for (const TenderItem& item : bill.items())
        if (!item.unitPriceMills && item.needsPrice) missing.push_back(item.oz);
    if (!missing.empty())
        throw BidStop("Diese Positionen der Ausschreibung haben in der Arbeitsmappe keinen Einheitspreis:" +
                      numberList(missing) + kStopTail);
}

/// The namespace of the tender's root, the phase named 84 where the tender's names 83
/// ("…/DA83/3.2" becomes "…/DA84/3.2"; the versions before 3.2 name no phase).
std::string bidNamespace(pugi::xml_node root)
{
    std::string_view name = root.name();
    std::size_t colon = name.find(':');
    std::string attribute = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    std::string value = root.attribute(attribute.c_str()).value();
    if (std::size_t at = value.find("GAEB_DA_XML/DA83"); at != std::string::npos) value.replace(at + 14, 2, "84");
    return value;
}

/// Builds the bid for phase 84: a new document that carries what the bid's schema allows,
/// taken from the tender (its structure, IDs, numbers and quantities) and the bid (prices,
/// totals, the bidder). The tender's texts, client and the rest stay out.
class BidDocument {
public:
    BidDocument(const BidWriting& w, const TenderParts& tender) : w_(w), tender_(tender) {}

    std::string build(const TenderBill& bill)
    {
        items_ = &bill.items();
        // An item takes some 150 bytes of the bid.
        xml_.reserve(4096 + bill.items().size() * 160);
        xml_.open("GAEB");
        xml_.attribute("xmlns", bidNamespace(tender_.root));
        gaebInfo();
        project();
        award();
        xml_.close();
        return xml_.take();
    }

private:
    /// The tender's children of these names, each with its text, in this order.
    void keep(pugi::xml_node from, std::span<const char* const> names)
    {
        for (const char* name : names)
            if (std::string_view text = trimmedText(childNamed(from, name)); !text.empty()) xml_.element(name, text);
    }

    void gaebInfo()
    {
        pugi::xml_node tenderInfo = childNamed(tender_.root, "GAEBInfo");
        xml_.open("GAEBInfo");
        xml_.element("Version", trimmedText(childNamed(tenderInfo, "Version")));
        xml_.element("VersDate", trimmedText(childNamed(tenderInfo, "VersDate")));
        const std::tm& now = w_.settings.now;
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", (now.tm_year + 1900) % 10000, (now.tm_mon + 1) % 100,
                      now.tm_mday % 100);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.tm_hour % 100, now.tm_min % 100, now.tm_sec % 100);
        xml_.element("Date", date);
        xml_.element("Time", time);
        xml_.element("ProgSystem", "Bietvaro");
        xml_.element("ProgName", "Bietvaro " LUMVARO_VERSION);
        xml_.close();
    }

    void project()
    {
        pugi::xml_node tenderProject = childNamed(tender_.root, "PrjInfo");
        if (trimmedText(childNamed(tenderProject, "NamePrj")).empty()) return;
        xml_.open("PrjInfo");
        keep(tenderProject, kProjectKept);
        xml_.close();
    }

    void award()
    {
        xml_.open("Award");
        xml_.element("DP", "84");
        pugi::xml_node tenderAwardInfo = childNamed(tender_.award, "AwardInfo");
        if (!trimmedText(childNamed(tenderAwardInfo, "Cur")).empty()) {
            xml_.open("AwardInfo");
            keep(tenderAwardInfo, kCurrencyKept);
            xml_.close();
        }
        xml_.open("CTR");
        xml_.open("Address");
        for (const AddressField& field : kAddressFields)
            xml_.element(field.element, common::validUtf8(w_.data.*field.value));
        xml_.close();
        xml_.close();
        boq();
        xml_.close();
    }

    void boq()
    {
        xml_.open("BoQ");
        xml_.attribute("ID", tender_.boq.attribute("ID").value());
        pugi::xml_node tenderInfo = childNamed(tender_.boq, "BoQInfo");
        xml_.open("BoQInfo");
        std::string name(trimmedText(childNamed(tenderInfo, "Name")));
        xml_.element("Name", name.empty() ? std::string("LV") : common::cutToChars(name, 20));
        for (pugi::xml_node b = tenderInfo.first_child(); b; b = b.next_sibling()) {
            if (localName(b) != "BoQBkdn") continue;
            xml_.open("BoQBkdn");
            keep(b, kBreakdownKept);
            xml_.close();
        }
        const Bid& bid = w_.bid;
        xml_.open("Totals");
        xml_.element("Total", X84Writer::decimalText(bid.netCents, 2));
        // A decimal of two places by the schema: 19 % is "19.00", 7,5 % is "7.50".
        xml_.element("VAT", X84Writer::decimalText(w_.data.vatPercent.hundredths(), 2));
        xml_.element("TotalNet", X84Writer::decimalText(bid.netCents, 2));
        xml_.element("VATAmount", X84Writer::decimalText(bid.vatCents, 2));
        xml_.element("TotalGross", X84Writer::decimalText(bid.grossCents, 2));
        xml_.close();
        xml_.close();
        xml_.open("BoQBody");
        body(childNamed(tender_.boq, "BoQBody"));
        xml_.close();
        xml_.close();
    }

    /// The areas and items of a body; returns the sum of the totals in it, in cents.
    long long body(pugi::xml_node from)
    {
        long long cents = 0;
        for (pugi::xml_node child = from.first_child(); child; child = child.next_sibling()) {
            if (localName(child) == "BoQCtgy") {
                xml_.open("BoQCtgy");
                xml_.attribute("ID", child.attribute("ID").value());
                xml_.attribute("RNoPart", child.attribute("RNoPart").value());
                long long areaCents = 0;
                if (pugi::xml_node inner = childNamed(child, "BoQBody")) {
                    xml_.open("BoQBody");
                    areaCents = body(inner);
                    xml_.close();
                }
                // An area's total follows its body, so it is known by the time it is written.
                xml_.open("Totals");
                xml_.element("Total", X84Writer::decimalText(areaCents, 2));
                xml_.close();
                xml_.close();
                cents += areaCents;
            } else if (localName(child) == "Itemlist") {
                xml_.open("Itemlist");
                cents += items(child);
                xml_.close();
            }
        }
        return cents;
    }

    long long items(pugi::xml_node from)
    {
        long long cents = 0;
        for (pugi::xml_node child = from.first_child(); child; child = child.next_sibling()) {
            if (localName(child) != "Item" || !child.attribute("ID") || !child.attribute("RNoPart")) continue;
            xml_.open("Item");
            for (const char* attribute : {"ID", "RNoPart", "RNoIndex"})
                if (pugi::xml_attribute a = child.attribute(attribute)) xml_.attribute(attribute, a.value());
            const TenderItem* known = itemOf(child);
            const TenderItem* priced = known && known->unitPriceMills ? known : nullptr;
            // The quantity the bid's total was computed from: the sheet's, where the bidder
            // priced the item, so that quantity, unit price and total always agree.
            std::optional<long long> sheetQuantity =
                priced && priced->quantity && priced->totalCents ? roundedUnits(*priced->quantity, 3) : std::nullopt;
            if (sheetQuantity)
                xml_.element("Qty", X84Writer::decimalText(*sheetQuantity, 3));
            else if (std::string_view quantity = trimmedText(childNamed(child, "Qty")); !quantity.empty())
                xml_.element("Qty", quantity);
            if (priced) {
                w_.progress(done_++);
                xml_.element("UP", X84Writer::decimalText(*priced->unitPriceMills, 3));
                if (priced->totalCents) {
                    xml_.element("IT", X84Writer::decimalText(*priced->totalCents, 2));
                    if (priced->countsInTotal) cents += *priced->totalCents;
                }
                bidderTexts(*priced);
            }
            xml_.close();
        }
        return cents;
    }

    /// The text complements the bidder filled in the item's rows, each with its mark.
    void bidderTexts(const TenderItem& item)
    {
        if (item.bidderComplements.empty() || !item.textRows) return;
        std::size_t from = 0;
        bool opened = false;
        for (const gaebxml::BidderComplement& complement : item.bidderComplements) {
            std::optional<std::string> entry = gaebxml::bidderEntry(complement, *item.textRows, from);
            if (!entry) {
                // The bidder may have written into it; the bid must not drop that unsaid.
                if (w_.notes)
                    w_.notes->push_back({BidFinding::Severity::Note, item.tableRow, item.oz,
                                         "Die Textergänzung „" + complement.caption + " … " + complement.tail +
                                             "“ steht in keiner Textzeile unter der Position, die mit ihrem Anfang "
                                             "beginnt und mit ihrem Ende endet; sie geht nicht ins Angebot."});
                continue;
            }
            if (entry->empty()) continue;
            if (!opened) {
                xml_.open("Description");
                xml_.open("CompleteText");
                xml_.open("DetailTxt");
                opened = true;
            }
            xml_.open("TextComplement");
            xml_.attribute("Kind", "Bidder");
            if (!complement.markLabel.empty()) xml_.attribute("MarkLbl", complement.markLabel);
            xml_.open("ComplBody");
            xml_.open("p");
            xml_.element("span", common::validUtf8(*entry));
            xml_.close();
            xml_.close();
            xml_.close();
        }
        if (!opened) return;
        xml_.close();
        xml_.close();
        xml_.close();
    }

    const BidWriting& w_;
    const TenderParts& tender_;
    gaebxml::XmlText xml_;
    /// The bill's entry of an Item element. The bill lists the items in the order this walk
    /// meets them, so the next entry is the one; any other order is looked up.
    const TenderItem* itemOf(pugi::xml_node element)
    {
        const std::vector<TenderItem>& items = *items_;
        if (next_ < items.size() && items[next_].node == element) return &items[next_++];
        if (byNode_.empty())
            for (const TenderItem& item : items) byNode_.emplace(item.node.internal_object(), &item);
        auto found = byNode_.find(element.internal_object());
        return found == byNode_.end() ? nullptr : found->second;
    }

    const std::vector<TenderItem>* items_ = nullptr;
    std::size_t next_ = 0;
    std::unordered_map<pugi::xml_node_struct*, const TenderItem*> byNode_;
    std::size_t done_ = 0;
};

/// Stops when the bid does not pass its schema, naming the element and the reason; says
/// which schema it passed, or that none was at hand.
std::string refuseInvalidBid(const std::string& xml, const std::vector<std::filesystem::path>& folders,
                             std::string_view namespaceUri, std::string_view version)
{
    std::optional<std::filesystem::path> schema = gaebxml::findBidSchema(namespaceUri, folders);
    if (!schema)
        return "Schemaprüfung: für GAEB DA XML " + std::string(version) +
               " ist keine Schemadatei eingerichtet; das Angebot wurde nicht gegen das Schema geprüft.";
    std::vector<gaebxml::SchemaError> errors;
    try {
        errors = gaebxml::validate(xml, *schema);
    } catch (const common::EFileError& e) {
        throw BidStop(std::string(e.what()) + "\nDas Angebot wurde nicht geschrieben." + kStopTail);
    }
    if (errors.empty()) return "Schemaprüfung: gültig nach " + schema->filename().string();
    std::string list;
    for (std::size_t i = 0; i < errors.size() && i < kListedSchemaErrors; ++i) {
        const gaebxml::SchemaError& e = errors[i];
        list += "\n- Zeile " + std::to_string(e.line) + (e.element.empty() ? "" : ", Element " + e.element) + ": " +
                e.reason;
    }
    if (errors.size() > kListedSchemaErrors)
        list += "\n- ... und " + std::to_string(errors.size() - kListedSchemaErrors) + " weitere";
    throw BidStop("Das Angebot besteht die Prüfung gegen das GAEB-Schema " + schema->filename().string() +
                  " nicht; es wurde nicht geschrieben." + list + kStopTail);
}

}  // namespace

X84Writer::X84Writer(const BidWriting& writing) : w_(writing) {}

std::string X84Writer::decimalText(long long units, int decimals)
{
    std::string digits = zeroPadded(units, decimals + 1);
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return (units < 0 ? "-" : "") + digits;
}

void X84Writer::write()
{
    const std::string& tenderPath = w_.data.tenderPath;
    const std::string tenderName = std::filesystem::path(tenderPath).filename().string();
    if (std::string problems = bidderAddressCheck(w_.data); !problems.empty()) throw BidStop(problems + kStopTail);
    // The run read the tender for its check; read alone, the writer reads it itself.
    std::optional<XmlTender> ownTender;
    XmlTender& tender = w_.xmlTender ? *w_.xmlTender : ownTender.emplace(tenderPath);
    const TenderParts& parts = tender.parts();

    w_.ui.setBusy(true);
    TenderBill& bill = tender.bill();
    refuseForeignTender(*w_.bid.sheet, parts.root, bill, tenderName);
    takePrices(w_.bid, bill, tenderName);
    stopOnLostPrices(bill);
    const std::string xml = BidDocument(w_, parts).build(bill);
    const std::string verdict = refuseInvalidBid(xml, w_.settings.schemaFolders, bidNamespace(parts.root),
                                                 trimmedText(childNamed(childNamed(parts.root, "GAEBInfo"), "Version")));
    if (w_.verdict) *w_.verdict = verdict;
    w_.out << xml;
    w_.ui.setBusy(false);
}

}  // namespace wizard
