// What the wizard collects in step 2 and the writers put into the bid file's header.
#pragma once

#include <string>
#include <string_view>

namespace wizard {

/// A VAT rate with at most one decimal place, held in tenths of a percent so that it is
/// exact and a sum's VAT is computed in whole numbers. Some trades bid at rates such as
/// 7,5 %. A whole number is a whole rate, as it always was: 19 is 19 %.
///
///     wizard::VatRate rate = 19;                  // 19 %, rate.tenths() == 190
///     wizard::VatRate::fromTenths(75).text(',');  // "7,5"
class VatRate {
public:
    constexpr VatRate(int wholePercent = 19) : tenths_(wholePercent * 10) {}
    static constexpr VatRate fromTenths(int tenths)
    {
        VatRate rate;
        rate.tenths_ = tenths;
        return rate;
    }

    constexpr int tenths() const { return tenths_; }
    /// The rate in hundredths of a percent, as the bid files carry it with two decimals.
    constexpr long long hundredths() const { return tenths_ * 10LL; }
    constexpr bool isWhole() const { return tenths_ % 10 == 0; }
    /// The rate as a person writes it: "19" for a whole rate, else "7" + `decimalSeparator` + "5".
    std::string text(char decimalSeparator) const
    {
        std::string whole = std::to_string(tenths_ / 10);
        if (isWhole()) return whole;
        return whole + decimalSeparator + std::to_string(tenths_ % 10);
    }
    bool operator==(const VatRate&) const = default;

private:
    int tenths_;
};

struct BidData {
    std::string tenderName;             ///< "Bezeichnung der Ausschreibung", at most 60 characters
    std::string clientName;             ///< "Name des Auftraggebers", at most 60 characters
    std::string bidderName;             ///< "Name des Auftragnehmers (Bieter)", at most 60 characters
    /// The bidder's address, which an X84 carries with the name (the others do not).
    std::string bidderStreet;    ///< "Straße und Hausnummer"
    std::string bidderPostcode;  ///< "Postleitzahl"
    std::string bidderCity;      ///< "Ort"
    std::string currencyCode = "Euro";  ///< at most 4 characters
    VatRate vatPercent;                 ///< 0 to 30 with at most one decimal place, 19 by default
    int firstPositionRow = 8;           ///< sheet row of the first position, 2 to 400 in the window
    bool transferAllTexts = true;       ///< "alle Positionstexte übergeben"
    std::string tenderPath;             ///< X84 only: the GAEB DA XML tender the prices go into
};

/// The bid files: GAEB 90 for ordinal numbers of at most 9 characters besides their
/// dots, GAEB 2000 for longer ones, and GAEB DA XML for a bill converted from an
/// XML tender, which the bid is written into.
enum class BidFormat { D84, P84, X84 };

/// The file ending of a format, without the dot: "d84", "p84" or "x84".
inline const char* fileEnding(BidFormat format)
{
    switch (format) {
    case BidFormat::P84: return "p84";
    case BidFormat::X84: return "x84";
    case BidFormat::D84: break;
    }
    return "d84";
}

/// The format of a bid beside X84: D84, or P84 when an OZ is too long for GAEB 90.
inline BidFormat classicBidFormat(bool longOz) { return longOz ? BidFormat::P84 : BidFormat::D84; }

/// Whether a path names its file as a format's (any case): "Angebot.X84" for X84.
inline bool namesFormat(std::string_view path, BidFormat format)
{
    const std::string_view ending = fileEnding(format);
    if (path.size() < ending.size() + 1 || path[path.size() - ending.size() - 1] != '.') return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        char c = path[path.size() - ending.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

/// The format the bid is written in: X84 when the chosen file is named so, else the
/// classic format the ordinal numbers allow.
inline BidFormat bidFormatFor(std::string_view path, bool longOz)
{
    return namesFormat(path, BidFormat::X84) ? BidFormat::X84 : classicBidFormat(longOz);
}

}  // namespace wizard
