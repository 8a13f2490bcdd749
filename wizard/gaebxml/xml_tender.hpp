// A GAEB DA XML request for bids (X83), read once for the whole X84 run: the bid check
// compares the sheet with its items, and the writer builds the bid from its structure and
// IDs. An X83 of a large bill is tens of megabytes; reading it twice cost more than the
// rest of the run.
//
//     wizard::gaebxml::XmlTender tender(data.tenderPath);   // throws BidStop
//     std::vector<wizard::TenderPosition> items = tender.bill().positions();
#pragma once

#include "wizard/gaebxml/tender_bill.hpp"

#include <pugixml.hpp>

#include <optional>
#include <string>

namespace wizard::gaebxml {

/// The parts of the tender the bid is built from.
struct TenderParts {
    pugi::xml_node root, award, phase, boq;
};

class XmlTender {
public:
    /// Reads the file whole. Throws BidStop when it cannot be read or is no GAEB DA XML
    /// request for bids (phase 83) with a bill, common::EXmlError when it nests deeper
    /// than any real bill.
    explicit XmlTender(const std::string& path);
    XmlTender(const XmlTender&) = delete;
    XmlTender& operator=(const XmlTender&) = delete;

    const std::string& path() const { return path_; }
    const TenderParts& parts() const { return parts_; }
    TenderBill& bill() { return *bill_; }

private:
    std::string path_;
    pugi::xml_document doc_;
    TenderParts parts_;
    std::optional<TenderBill> bill_;
};

}  // namespace wizard::gaebxml
