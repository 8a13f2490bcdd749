/*
 * Builds, from a GAEB DA XML BoQ element, the list of its Items with the ordinal number each gets
 * from the breakdown lengths and the RNoPart of its areas, plus its pricing flags and bidder text
 * complements. The constructor reads every BoQBkdn before the walk, because walk and addItem pad
 * each part with those lengths. byKey_ maps the ozKey of each number to an index into items_, so
 * find accepts numbers padded differently. bidderEntry then matches each complement against the
 * text rows under an item's sheet row.
 */
#include "wizard/gaebxml/tender_bill.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/gaebxml/ordinal_parts.hpp"
#include "common/text.hpp"

#include <algorithm>
#include <charconv>

namespace wizard::gaebxml {

using common::gaebxml::paddedPart;

namespace {

// The area levels of a breakdown; "Item" and "Index" are the position's own parts.
constexpr std::string_view kAreaLevelTypes[] = {"Lot", "BoQLevel"};

// A missing or non-numeric Length leaves the value at 0, since from_chars does not touch it on
// failure.
int lengthOf(pugi::xml_node breakdown)
{
    std::string_view text = trimmedText(childNamed(breakdown, "Length"));
    int length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return length;
}

// Far beyond the few area levels a breakdown allows, far below what a walk's stack takes.
constexpr int kDeepestAreas = 256;

// How deep the elements below `root` nest, counted without recursion.
int nestingDepth(pugi::xml_node root)
{
    // An iterative pre-order walk that descends only into elements and climbs back through parents
    // until a sibling follows. This lets a pathologically deep document be measured without
    // exhausting the stack. For root > a > b it returns 2.
    int deepest = 0, depth = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
        if (node.first_child() && node.type() == pugi::node_element) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling() && node != root) {
            node = node.parent();
            --depth;
        }
        // Climbing back to the root means every node below it has been visited.
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return deepest;
}

// The text of a complement's part as the converter writes it into the sheet: every span
// and every text standing without one, in the part and in its paragraphs, each after a
// blank; trimmed.
void appendPieces(pugi::xml_node parent, std::string& text, bool intoParagraphs)
{
    // Each piece is prefixed with a blank, and complementPartText trims the leading one away.
    // Paragraphs are entered only one level deep, so a span inside a p counts but a p inside a p
    // does not.
    for (pugi::xml_node piece = parent.first_child(); piece; piece = piece.next_sibling()) {
        if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata)
            text.append(" ").append(piece.value());
        else if (localName(piece) == "span")
            text.append(" ").append(piece.text().get());
        else if (intoParagraphs && localName(piece) == "p")
            appendPieces(piece, text, false);
    }
}

std::string complementPartText(pugi::xml_node part)
{
    std::string text;
    appendPieces(part, text, true);
    return std::string(common::trimSpaceAndControls(text));
}

std::vector<BidderComplement> bidderComplementsOf(pugi::xml_node item)
{
    std::vector<BidderComplement> complements;
    // If any of these elements is missing, detail is a null node with no children, and the result
    // is empty.
    pugi::xml_node detail = childNamed(childNamed(childNamed(item, "Description"), "CompleteText"), "DetailTxt");
    for (pugi::xml_node part = detail.first_child(); part; part = part.next_sibling()) {
        if (localName(part) != "TextComplement" || std::string_view(part.attribute("Kind").value()) != "Bidder")
            continue;
        complements.push_back({part.attribute("MarkLbl").value(), complementPartText(childNamed(part, "ComplCaption")),
                               complementPartText(childNamed(part, "ComplBody")),
                               complementPartText(childNamed(part, "ComplTail"))});
    }
    return complements;
}

}  // namespace

std::optional<std::string> bidderEntry(const BidderComplement& complement, const std::vector<std::string>& rows,
                                       std::size_t& from)
{
    // A complement without caption and tail cannot be told from any other text row.
    if (complement.caption.empty() && complement.tail.empty()) return std::nullopt;
    // Searching starts at from, so complements are matched to rows in order and one row cannot
    // serve two complements.
    for (std::size_t i = from; i < rows.size(); ++i) {
        std::string_view row = common::trimSpaceAndControls(rows[i]);
        // The length check keeps caption and tail from overlapping, so the count in the substr
        // below cannot underflow.
        if (row.size() < complement.caption.size() + complement.tail.size() || !row.starts_with(complement.caption) ||
            !row.ends_with(complement.tail))
            continue;
        from = i + 1;
        // With caption "Erzeugnis '" and tail "'", the row "Erzeugnis 'Muster 500'" gives "Muster
        // 500".
        std::string_view body = common::trimSpaceAndControls(
            row.substr(complement.caption.size(), row.size() - complement.caption.size() - complement.tail.size()));
        // An empty string means the row was found but the bidder left the tender's body unchanged.
        if (body == complement.body) return std::string();
        return std::string(body);
    }
    return std::nullopt;
}

std::string_view localName(pugi::xml_node node) { return common::gaebxml::localName(node.name()); }

std::string_view trimmedText(pugi::xml_node node) { return common::trimSpaceAndControls(node.text().get()); }

// Each part is trimmed and stripped of leading zeros: "01.02.0010" becomes "1.2.10", and "00"
// becomes "0".
std::string ozKey(std::string_view oz)
{
    std::string key;
    for (;;) {
        std::size_t dot = oz.find('.');
        std::string_view part = common::trimSpaceAndControls(oz.substr(0, dot));
        std::size_t firstKept = part.find_first_not_of('0');
        // A part of only zeros keeps one "0"; an empty part (as in "1..2") stays empty.
        part = firstKept == std::string_view::npos ? (part.empty() ? part : std::string_view("0"))
                                                   : part.substr(firstKept);
        key += part;
        if (dot == std::string_view::npos) return key;
        key += '.';
        oz.remove_prefix(dot + 1);
    }
}

TenderBill::TenderBill(pugi::xml_node boq)
{
    pugi::xml_node info = childNamed(boq, "BoQInfo");
    for (pugi::xml_node b = info.first_child(); b; b = b.next_sibling()) {
        if (localName(b) != "BoQBkdn") continue;
        std::string_view type = trimmedText(childNamed(b, "Type"));
        bool areaLevel = false;
        // Lot and BoQLevel breakdowns are both area levels; their order among BoQInfo's children
        // gives the order of areaLengths_.
        for (std::string_view t : kAreaLevelTypes) areaLevel = areaLevel || type == t;
        if (areaLevel) areaLengths_.push_back(lengthOf(b));
        if (type == "Item") itemLength_ = lengthOf(b);
        if (type == "Index") indexLength_ = lengthOf(b);
    }
    // The walks below descend once per area; a tender nested deeper than any real bill is
    // refused before they start.
    if (nestingDepth(boq) > kDeepestAreas)
        throw common::EXmlError("Die Ausschreibung ist zu tief verschachtelt (mehr als " +
                                std::to_string(kDeepestAreas) + " Ebenen) und wird nicht gelesen.");
    // The number starts empty, and each area adds its padded part followed by a dot, for example
    // "01." and then "01.02.".
    walk(childNamed(boq, "BoQBody"), 0, {});
}

void TenderBill::walk(pugi::xml_node body, int depth, const std::string& number)
{
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        std::string_view name = localName(child);
        if (name == "BoQCtgy") {
            std::string_view part = child.attribute("RNoPart").value();
            // An area nested deeper than the breakdown names gets length 0 for its part.
            int length =
                depth < static_cast<int>(areaLengths_.size()) ? areaLengths_[static_cast<std::size_t>(depth)] : 0;
            walk(childNamed(child, "BoQBody"), depth + 1, number + paddedPart(part, length) + ".");
        } else if (name == "Itemlist") {
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling())
                if (localName(item) == "Item" && item.attribute("ID") && item.attribute("RNoPart"))
                    addItem(item, depth, number);
        }
    }
}

void TenderBill::addItem(pugi::xml_node item, int depth, const std::string& areaNumber)
{
    TenderItem entry;
    entry.node = item;
    entry.oz = areaNumber;
    // Items of an area above the deepest level get a zero part for each level left out;
    // items standing directly in the bill's body get none.
    if (depth > 0)
        for (std::size_t level = static_cast<std::size_t>(depth); level < areaLengths_.size(); ++level)
            entry.oz += std::string(static_cast<std::size_t>(std::max(areaLengths_[level], 1)), '0') + ".";
    entry.oz += paddedPart(item.attribute("RNoPart").value(), itemLength_);
    if (pugi::xml_attribute index = item.attribute("RNoIndex"))
        entry.oz += "." + paddedPart(index.value(), indexLength_);

    std::string provis = common::upperCase(trimmedText(childNamed(item, "Provis")));
    std::string_view serial = trimmedText(childNamed(item, "ALNSerNo"));
    bool alternative = childNamed(item, "ALNSerNo") && serial != "0";
    bool notApplicable = static_cast<bool>(childNamed(item, "NotAppl"));
    // Any Provis text, whatever its value, frees the item from needing a price. Only
    // "WITHOUTTOTAL" (compared upper-cased) removes it from the total.
    entry.needsPrice = provis.empty() && !alternative && !notApplicable;
    entry.countsInTotal = !alternative && provis != "WITHOUTTOTAL";
    entry.bidderComplements = bidderComplementsOf(item);

    // The index is taken before push_back, so it is the new entry's position. For a duplicate key
    // emplace keeps the first item, and find returns that one.
    byKey_.emplace(ozKey(entry.oz), items_.size());
    items_.push_back(std::move(entry));
}

std::vector<TenderPosition> TenderBill::positions() const
{
    std::vector<TenderPosition> out;
    out.reserve(items_.size());
    for (const TenderItem& item : items_) {
        TenderPosition p;
        p.oz = item.oz;
        std::string_view quantity = trimmedText(childNamed(item.node, "Qty"));
        double value = 0;
        // An empty or unparsable Qty leaves quantity unset rather than 0.
        if (!quantity.empty() &&
            std::from_chars(quantity.data(), quantity.data() + quantity.size(), value).ec == std::errc())
            p.quantity = value;
        p.unit = std::string(trimmedText(childNamed(item.node, "QU")));
        out.push_back(std::move(p));
    }
    return out;
}

TenderItem* TenderBill::find(std::string_view oz)
{
    auto found = byKey_.find(ozKey(oz));
    // The result points into items_.
    return found == byKey_.end() ? nullptr : &items_[found->second];
}

}  // namespace wizard::gaebxml
