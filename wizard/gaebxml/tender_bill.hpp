// The bill of a GAEB DA XML tender as the X84 writer needs it: every Item with the ordinal
// number the converter gave its row, whether it must carry a price, and whether its total
// counts. The numbers are built from the breakdown (BoQBkdn) and the RNoPart of each area
// and item, as the converter builds them, so that a sheet row finds its item.
//
//     wizard::gaebxml::TenderBill bill(boqNode);
//     wizard::gaebxml::TenderItem* item = bill.find("01.02.0010");
//     if (item && item->needsPrice) ...
#pragma once

#include "wizard/tender_positions.hpp"

#include "common/gaebxml/ordinal_parts.hpp"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wizard::gaebxml {

/// The name of an element without its namespace prefix: "g:Item" gives "Item".
std::string_view localName(pugi::xml_node node);
/// The first child of `node` with the local name `name`, as the converter finds it too.
using common::gaebxml::childNamed;
/// The text of an element without the blanks and control characters around it.
std::string_view trimmedText(pugi::xml_node node);

/// An ordinal number as matching compares it: each part between the dots without blanks
/// and leading zeros, so "01.02.0010" and "1.2.10" are the same number. Only the zeros a
/// part is padded with go, a part of zeros stays "0".
std::string ozKey(std::string_view oz);

/// A text complement the tender leaves to the bidder (Kind "Bidder"): in the sheet it is the
/// text row the converter wrote from its caption, body and tail, and the bidder fills in the
/// body there ("Erzeugnis '...'" becomes "Erzeugnis 'Muster 500'").
struct BidderComplement {
    std::string markLabel;  ///< MarkLbl, which ties the bidder's text to its place
    std::string caption;    ///< the texts of each part, trimmed, as the sheet row holds them
    std::string body;
    std::string tail;
};

struct TenderItem {
    pugi::xml_node node;
    std::string oz;             ///< as the converter writes it: "01.02.0010", "01.02.0010.1"
    bool needsPrice = true;     ///< not provisional (Provis), no alternative, not "not applicable"
    bool countsInTotal = true;  ///< neither an alternative nor provisional without total
    // Filled from the sheet.
    int tableRow = -1;                        ///< the sheet row that priced it; -1 when none did
    std::optional<long long> unitPriceMills;  ///< UP in thousandths
    std::optional<long long> totalCents;      ///< IT in cents
    std::optional<double> quantity;           ///< the quantity the total was computed from
    std::vector<BidderComplement> bidderComplements;
    const std::vector<std::string>* textRows = nullptr;  ///< the texts under its sheet row
};

/// What the bidder wrote into a complement's row: the first of `rows` from `from` on that
/// begins with the caption and ends with the tail, without them; empty when the body is as
/// the tender left it; nothing when no row is the complement's. `from` moves past the row
/// taken.
std::optional<std::string> bidderEntry(const BidderComplement& complement, const std::vector<std::string>& rows,
                                       std::size_t& from);

class TenderBill {
public:
    /// Walks the BoQ element's body. Items without ID or RNoPart are no positions.
    explicit TenderBill(pugi::xml_node boq);

    std::vector<TenderItem>& items() { return items_; }
    const std::vector<TenderItem>& items() const { return items_; }
    /// The item of an ordinal number from the sheet; nullptr when the tender has none.
    TenderItem* find(std::string_view oz);

    /// The items as the bid check compares them with the sheet: number, quantity (Qty)
    /// and unit (QU), as the converter writes them into the sheet.
    std::vector<TenderPosition> positions() const;

private:
    void walk(pugi::xml_node body, int depth, const std::string& number);
    void addItem(pugi::xml_node item, int depth, const std::string& areaNumber);

    std::vector<int> areaLengths_;  // per area level (Lot, BoQLevel), from the breakdown
    int itemLength_ = 0;
    int indexLength_ = 0;
    std::vector<TenderItem> items_;
    std::unordered_map<std::string, std::size_t> byKey_;
};

}  // namespace wizard::gaebxml
