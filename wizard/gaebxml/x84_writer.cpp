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

/// A sheet row with an ordinal number, from the first position on.
struct SheetPosition {
    int tableRow;
    std::string oz;
    bool priced;  ///< column E holds something
};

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

std::vector<SheetPosition> sheetPositions(const BidRun& run, int firstRow)
{
    std::vector<SheetPosition> positions;
    for (int row = firstRow; row < run.rowCount(); ++row) {
        run.writeprogress(row);
        std::string_view oz = common::trimSpaceAndControls(run.cell(0, row));
        if (!oz.empty()) positions.push_back({row, std::string(oz), !run.cell(4, row).empty()});
    }
    return positions;
}

/// Stops unless the tender is the one the workbook came from: the names of its header rows
/// above the first position, and at least half of its numbers known.
void refuseForeignTender(const BidRun& run, pugi::xml_node root, TenderBill& bill,
                         const std::vector<SheetPosition>& positions, int firstRow, const std::string& tenderName)
{
    std::vector<std::string> reasons;
    for (const NameRule& rule : kNameRules) {
        for (int row = 0; row < firstRow; ++row) {
            if (common::trimSpaceAndControls(run.cell(0, row)) != rule.sheetLabel) continue;
            std::string_view inSheet = run.cell(1, row);
            std::string_view inTender = trimmedText(descend(root, rule.tenderPath));
            if (!collapsedBlanks(inSheet).empty() && !sameName(inSheet, inTender))
                reasons.push_back(std::string(rule.caption) + " in der Arbeitsmappe \"" + collapsedBlanks(inSheet) +
                                  "\", in der Ausschreibung \"" + collapsedBlanks(inTender) + "\"");
        }
    }
    std::size_t known = 0;
    for (const SheetPosition& p : positions) known += bill.find(p.oz) != nullptr;
    if (known * 2 < positions.size())
        reasons.push_back("nur " + std::to_string(known) + " von " + std::to_string(positions.size()) +
                          " Ordnungszahlen des Blattes stehen in der Ausschreibung");
    if (reasons.empty()) return;
    std::string list;
    for (const std::string& r : reasons) list += "\n- " + r;
    throw BidStop("Die Ausschreibungsdatei " + tenderName + " gehört nicht zu dieser Arbeitsmappe:" + list +
                  "\n\nBitte die Ausschreibung wählen, aus der die Arbeitsmappe konvertiert wurde." + kStopTail);
}

/// The sheet's numbers the tender does not know, with and without a price.
struct UnknownNumbers {
    std::vector<std::string> priced, unpriced;
    int firstPricedSheetRow = 0;
};

/// Gives each item the prices of its row, read as the D84 writer reads them: the unit
/// price in thousandths, the total in cents, the unit price's sign for both.
UnknownNumbers takePrices(const BidRun& run, const WriterSettings& settings, TenderBill& bill,
                          const std::vector<SheetPosition>& positions)
{
    UnknownNumbers unknown;
    const char decimal = settings.locale.decimalSeparator;
    for (const SheetPosition& p : positions) {
        TenderItem* item = bill.find(p.oz);
        if (!item) {
            if (p.priced && unknown.priced.empty()) unknown.firstPricedSheetRow = run.sheetRow(p.tableRow);
            (p.priced ? unknown.priced : unknown.unpriced).push_back(p.oz);
            continue;
        }
        if (item->tableRow >= 0)
            run.stopAt(p.tableRow, "Die Ordnungszahl " + p.oz + " steht schon in der Zeile " +
                                       std::to_string(run.sheetRow(item->tableRow)) + " und noch einmal in der Zeile ");
        item->tableRow = p.tableRow;
        if (!p.priced) continue;
        const int row = p.tableRow;
        const bool negative = run.negativePrices(row);
        auto amount = [&](int column, int decimals, const char* what) -> std::optional<long long> {
            std::optional<long long> units;
            try {
                units = amountUnits(cleanAmount(run.cell(column, row), decimal), settings.locale, decimals);
            } catch (const std::exception& e) {
                run.stopAt(row, std::string("Fehler bei der Verarbeitung des ") + what + ".\n\n" +
                                    common::describeError(e) + "\n\nin der Zeile ");
            }
            if (units && negative) *units = -*units;
            return units;
        };
        item->unitPriceMills = amount(4, 3, "Einzelpreises");
        item->totalCents = amount(5, 2, "Gesamtpreises");
    }
    return unknown;
}

/// Stops when an item that must be priced has no unit price, or a priced row no item;
/// returns the optional items left without a price.
std::vector<std::string> stopOnLostPrices(const BidRun& run, TenderBill& bill, const UnknownNumbers& unknown,
                                          const std::string& tenderName)
{
    std::vector<std::string> missing, optionalUnpriced;
    int firstMissingRow = 0;
    for (const TenderItem& item : bill.items()) {
        if (item.unitPriceMills) continue;
        if (item.needsPrice && missing.empty() && item.tableRow >= 0) firstMissingRow = run.sheetRow(item.tableRow);
        (item.needsPrice ? missing : optionalUnpriced).push_back(item.oz);
    }
    if (!missing.empty())
        throw BidStop("Diese Positionen der Ausschreibung haben in der Arbeitsmappe keinen Einheitspreis:" +
                          numberList(missing) + kStopTail,
                      firstMissingRow);
    if (!unknown.priced.empty())
        throw BidStop("Diese bepreisten Positionen der Arbeitsmappe stehen nicht in der Ausschreibung " + tenderName +
                          ":" + numberList(unknown.priced) + "\n\nIhre Preise gingen im Angebot verloren." + kStopTail,
                      unknown.firstPricedSheetRow);
    return optionalUnpriced;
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

X84Writer::X84Writer(const BidData& data, const WriterSettings& settings, const BidRun& run, std::ostream& out)
    : data_(data), settings_(settings), run_(run), out_(out)
{
}

std::string X84Writer::decimalText(long long units, int decimals)
{
    std::string digits = zeroPadded(units, decimals + 1);
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return (units < 0 ? "-" : "") + digits;
}

void X84Writer::write(const std::string& FirstOz)
{
    const std::string& tenderPath = data_.TenderPath;
    const std::string tenderName = std::filesystem::path(tenderPath).filename().string();
    pugi::xml_document doc;
    const TenderParts tender = loadTender(doc, tenderPath);

    run_.ui().setBusy(true);
    const int firstRow = run_.findFirstOz(FirstOz);
    if (firstRow < 0)
        throw BidStop("Die erste Positionsnummer " + FirstOz + " wurde im csvReader nicht gefunden." + kStopTail);
    TenderBill bill(tender.boq);
    const std::vector<SheetPosition> positions = sheetPositions(run_, firstRow);
    refuseForeignTender(run_, tender.root, bill, positions, firstRow, tenderName);
    const UnknownNumbers unknown = takePrices(run_, settings_, bill, positions);
    const std::vector<std::string> optionalUnpriced = stopOnLostPrices(run_, bill, unknown, tenderName);

    // The prices into the items, and each item's total into the areas above it.
    std::unordered_map<pugi::xml_node_struct*, long long> areaCents;
    for (TenderItem& item : bill.items()) {
        if (!item.unitPriceMills) continue;
        setText(placedChild(item.node, "UP", kUnitPricePlace), decimalText(*item.unitPriceMills, 3));
        if (item.totalCents) setText(placedChild(item.node, "IT", kItemTotalPlace), decimalText(*item.totalCents, 2));
        if (!item.countsInTotal || !item.totalCents) continue;
        netTotalCents_ += *item.totalCents;
        for (pugi::xml_node up = item.node.parent(); up && up != tender.boq; up = up.parent())
            if (localName(up) == "BoQCtgy") areaCents[up.internal_object()] += *item.totalCents;
    }
    forEachArea(childNamed(tender.boq, "BoQBody"), [&](pugi::xml_node area) {
        auto found = areaCents.find(area.internal_object());
        writeTotals(area, kAreaTotalsPlace, {{"Total", decimalText(found == areaCents.end() ? 0 : found->second, 2)}});
    });

    // Gross = net + VAT, the VAT rounded half away from zero to the cent, as in the D84.
    long long vatHundredths = netTotalCents_ * data_.VatPercent;
    long long vatCents = vatHundredths >= 0 ? (vatHundredths + 50) / 100 : -((-vatHundredths + 50) / 100);
    writeTotals(childNamed(tender.boq, "BoQInfo"), kBillTotalsPlace,
                {{"Total", decimalText(netTotalCents_, 2)},
                 {"VAT", decimalText(static_cast<long long>(data_.VatPercent) * 100, 2)},
                 {"TotalNet", decimalText(netTotalCents_, 2)},
                 {"VATAmount", decimalText(vatCents, 2)},
                 {"TotalGross", decimalText(netTotalCents_ + vatCents, 2)}});
    setText(tender.phase, "84");
    writeBidder(tender.award, data_.BidderName);
    namePhaseInNamespace(tender.root);

    if (!optionalUnpriced.empty())
        run_.ui().message("Ohne Preis geblieben sind diese Bedarfs-, Wahl- oder entfallenen Positionen:" +
                              numberList(optionalUnpriced),
                          common::Icon::Information);
    if (!unknown.unpriced.empty())
        run_.ui().message("Diese Ordnungszahlen der Arbeitsmappe stehen nicht in der Ausschreibung; sie tragen "
                          "keinen Preis und fehlen im Angebot:" +
                              numberList(unknown.unpriced),
                          common::Icon::Warning);
    save(doc, startsWithByteOrderMark(tenderPath), out_);
    run_.ui().setBusy(false);
}

}  // namespace wizard
