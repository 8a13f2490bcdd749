#include "wizard/gaebxml/x84_writer.hpp"

#include "wizard/gaebxml/tender_bill.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <vector>

namespace wizard {

using gaebxml::childNamed;
using gaebxml::localName;
using gaebxml::TenderBill;
using gaebxml::TenderItem;

namespace {

constexpr const char* kStopTail = "\n\nProgrammabbruch!";
// A message lists this many numbers; a longer list would not fit on the screen.
constexpr std::size_t kListedNumbers = 30;

// Kept from the tender as it stands: declaration, comments, processing instructions and
// the blanks between elements, so that only the bid's own values differ when saved raw.
constexpr unsigned kTenderParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                         pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata;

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

// Where a new element goes among an element's children: after the last one of these
// names, else before the first of `before`, else at the end.
struct Placement {
    std::initializer_list<std::string_view> after;
    std::initializer_list<std::string_view> before;
};
const Placement kUnitPricePlace{{"Qty", "QtyTBD", "QtySplit", "QU"}, {"Description"}};
const Placement kItemTotalPlace{
    {"UP", "UPComp1", "UPComp2", "UPComp3", "UPComp4", "UPComp5", "UPComp6", "DiscountPcnt"}, {"Description"}};
const Placement kAreaTotalsPlace{{"BoQBody"}, {}};
const Placement kBillTotalsPlace{{"BoQBkdn", "NoUPComps", "LblUPComp1", "LblUPComp2", "LblUPComp3", "LblUPComp4",
                                  "LblUPComp5", "LblUPComp6", "LblTime"},
                                 {"Ctlg"}};
const Placement kContractorPlace{{"DP", "AwardInfo", "OWN"}, {"AddText", "BoQ"}};

std::string_view trimmedText(pugi::xml_node node) { return common::trimSpaceAndControls(node.text().get()); }

// New elements take the prefix the document uses for its own, so they land in its namespace.
std::string prefixOf(pugi::xml_node node)
{
    std::string_view name = node.name();
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

pugi::xml_node placedChild(pugi::xml_node parent, std::string_view name, const Placement& place)
{
    if (pugi::xml_node existing = childNamed(parent, name)) return existing;
    std::string qualified = prefixOf(parent) + std::string(name);
    pugi::xml_node last;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        for (std::string_view n : place.after)
            if (c.type() == pugi::node_element && localName(c) == n) last = c;
    if (last) return parent.insert_child_after(qualified.c_str(), last);
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        for (std::string_view n : place.before)
            if (c.type() == pugi::node_element && localName(c) == n)
                return parent.insert_child_before(qualified.c_str(), c);
    return parent.append_child(qualified.c_str());
}

void setText(pugi::xml_node element, const std::string& text)
{
    // Whatever the element held (blanks, a stale value) gives way to the one value.
    while (element.first_child()) element.remove_child(element.first_child());
    element.text().set(text.c_str());
}

// A Totals element written anew: its children in this order, each a decimal.
void writeTotals(pugi::xml_node owner, const Placement& place,
                 std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    pugi::xml_node totals = placedChild(owner, "Totals", place);
    while (totals.first_child()) totals.remove_child(totals.first_child());
    std::string prefix = prefixOf(owner);
    for (const auto& [name, value] : values)
        totals.append_child((prefix + std::string(name)).c_str()).text().set(value.c_str());
}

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

// Every BoQCtgy below a body, at any depth.
template <class F> void forEachArea(pugi::xml_node body, F&& visit)
{
    for (pugi::xml_node area = body.first_child(); area; area = area.next_sibling()) {
        if (localName(area) != "BoQCtgy") continue;
        visit(area);
        forEachArea(childNamed(area, "BoQBody"), visit);
    }
}

bool startsWithByteOrderMark(const std::string& path)
{
    char head[3] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, sizeof head);
    return in.gcount() == 3 && head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF';
}

/// The parts of the tender the bid changes.
struct TenderParts {
    pugi::xml_node root, award, phase, boq;
};

/// Loads the tender whole; stops when it is no GAEB DA XML request for bids (phase 83).
TenderParts loadTender(pugi::xml_document& doc, const std::string& path)
{
    pugi::xml_parse_result loaded = doc.load_file(path.c_str(), kTenderParseOptions, pugi::encoding_auto);
    if (!loaded)
        throw BidStop("Die Ausschreibungsdatei " + path + " kann nicht gelesen werden:\n" + loaded.description() +
                      " (bei Byte " + std::to_string(loaded.offset) + ")" + kStopTail);
    TenderParts t;
    t.root = doc.document_element();
    t.award = childNamed(t.root, "Award");
    t.phase = childNamed(t.award, "DP");
    t.boq = childNamed(t.award, "BoQ");
    if (localName(t.root) != "GAEB" || !t.award || !t.boq)
        throw BidStop("Die Datei " + path + " ist keine GAEB-DA-XML-Ausschreibung mit Leistungsverzeichnis." +
                      kStopTail);
    if (trimmedText(t.phase) != "83")
        throw BidStop("Die Ausschreibungsdatei " + path + " hat die Austauschphase \"" +
                      std::string(trimmedText(t.phase)) +
                      "\".\nEin Angebot (X84) entsteht aus einer Angebotsaufforderung (X83)." + kStopTail);
    return t;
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
                reasons.push_back(std::string(rule.caption) + " in der Arbeitsmappe \"" + collapsedBlanks(row.value) +
                                  "\", in der Ausschreibung \"" + collapsedBlanks(inTender) + "\"");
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
        item->unitPriceMills = line.unitPriceMills;
        item->totalCents = line.totalCents;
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

/// The bidder as the contractor (CTR/Address/Name1); the client (OWN) stays.
void writeBidder(pugi::xml_node award, const std::string& bidder)
{
    pugi::xml_node contractor = placedChild(award, "CTR", kContractorPlace);
    pugi::xml_node address = childNamed(contractor, "Address");
    if (!address) address = contractor.prepend_child((prefixOf(award) + "Address").c_str());
    pugi::xml_node name = childNamed(address, "Name1");
    if (!name) name = address.prepend_child((prefixOf(award) + "Name1").c_str());
    setText(name, common::validUtf8(bidder));
}

/// The namespace of the 3.x versions names the phase ("…/DA83/3.2"); the bid names its own.
void namePhaseInNamespace(pugi::xml_node root)
{
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        std::string value = a.value();
        if (std::size_t at = value.find("GAEB_DA_XML/DA83"); at != std::string::npos) {
            value.replace(at + 14, 2, "84");
            a.set_value(value.c_str());
        }
    }
}

/// The document as UTF-8. It keeps no blanks outside its root element: the nodes there
/// (declaration, comments, the root) go out one a line, as tenders write them.
void save(pugi::xml_document& doc, bool byteOrderMark, std::ostream& out)
{
    if (pugi::xml_node declaration = doc.first_child(); declaration.type() == pugi::node_declaration)
        if (pugi::xml_attribute encoding = declaration.attribute("encoding")) encoding.set_value("UTF-8");
    if (byteOrderMark) out << "\xEF\xBB\xBF";
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling()) {
        top.print(out, "", pugi::format_raw, pugi::encoding_utf8);
        out << '\n';
    }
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
    const std::string& tenderPath = w_.data.TenderPath;
    const std::string tenderName = std::filesystem::path(tenderPath).filename().string();
    pugi::xml_document doc;
    const TenderParts tender = loadTender(doc, tenderPath);

    w_.ui.setBusy(true);
    TenderBill bill(tender.boq);
    refuseForeignTender(*w_.bid.sheet, tender.root, bill, tenderName);
    takePrices(w_.bid, bill, tenderName);
    stopOnLostPrices(bill);

    // The prices into the items, and each item's total into the areas above it.
    std::unordered_map<pugi::xml_node_struct*, long long> areaCents;
    std::size_t done = 0;
    for (TenderItem& item : bill.items()) {
        if (!item.unitPriceMills) continue;
        w_.progress(done++);
        setText(placedChild(item.node, "UP", kUnitPricePlace), decimalText(*item.unitPriceMills, 3));
        if (!item.totalCents) continue;
        setText(placedChild(item.node, "IT", kItemTotalPlace), decimalText(*item.totalCents, 2));
        for (pugi::xml_node up = item.node.parent(); up && up != tender.boq; up = up.parent())
            if (localName(up) == "BoQCtgy") areaCents[up.internal_object()] += *item.totalCents;
    }
    forEachArea(childNamed(tender.boq, "BoQBody"), [&](pugi::xml_node area) {
        auto found = areaCents.find(area.internal_object());
        writeTotals(area, kAreaTotalsPlace, {{"Total", decimalText(found == areaCents.end() ? 0 : found->second, 2)}});
    });

    // The sums are the bid's: alternatives and positions without a total count in none.
    writeTotals(childNamed(tender.boq, "BoQInfo"), kBillTotalsPlace,
                {{"Total", decimalText(w_.bid.netCents, 2)},
                 {"VAT", decimalText(static_cast<long long>(w_.data.VatPercent) * 100, 2)},
                 {"TotalNet", decimalText(w_.bid.netCents, 2)},
                 {"VATAmount", decimalText(w_.bid.vatCents, 2)},
                 {"TotalGross", decimalText(w_.bid.grossCents, 2)}});
    setText(tender.phase, "84");
    writeBidder(tender.award, w_.data.BidderName);
    namePhaseInNamespace(tender.root);
    save(doc, startsWithByteOrderMark(tenderPath), w_.out);
    w_.ui.setBusy(false);
}

}  // namespace wizard
