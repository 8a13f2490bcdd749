#include "wizard/entry_checks.hpp"

#include "common/codepage.hpp"

#include <algorithm>

namespace wizard {

const char* const kP84Notice =
    "Da die Länge der Positionsnummer 9 Stellen überschreitet,\n\nwird eine P84-Datei im GAEB2000-Format erstellt.";

int pos_toolong(std::string_view oz)
{
    std::string valid = common::validUtf8(oz);
    return static_cast<int>(common::codePointCount(valid)) -
           static_cast<int>(std::count(valid.begin(), valid.end(), '.'));
}

FirstRowCheck pos_check(std::string_view text, int row)
{
    FirstRowCheck check;
    if (text.empty()) return check;
    auto allowed = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '_'; };
    if (!std::all_of(text.begin(), text.end(), allowed)) return check;
    int count = pos_toolong(text);
    if (row < 2 || row > 65000 || count < 1) return check;
    check.passed = true;
    check.LongOz = count >= 10;
    if (check.LongOz) {
        check.longOzRow = row;
        check.longOz = std::string(text);
    }
    return check;
}

std::string entry_check(const BidData& data)
{
    // The order of the list is the order of the fields in the window.
    const std::pair<const std::string*, const char*> entries[] = {
        {&data.TenderName, "          - Bezeichnung der Ausschreibung\n"},
        {&data.ClientName, "          - Name des Auftraggebers\n"},
        {&data.BidderName, "          - Name des Auftragnehmers\n"},
        {&data.CurrencyCode, "          - Kurzbezeichnung der Währung\n"},
    };
    std::string missing;
    for (const auto& [value, line] : entries)
        if (value->empty()) missing += line;
    if (missing.empty()) return {};
    return "          Es fehlen folgende Angaben:          \n\n" + missing;
}

namespace {

// The bidder as an X84 names it; the limits are those of the GAEB DA XML address fields.
struct AddressEntry {
    const std::string BidData::*value;
    const char* label;
    std::size_t maxChars;
};
constexpr AddressEntry kAddressEntries[] = {
    {&BidData::BidderName, "Name des Auftragnehmers (--bidder)", 40},
    {&BidData::BidderStreet, "Straße und Hausnummer (--bidder-street)", 40},
    {&BidData::BidderPostcode, "PLZ (--bidder-postcode)", 20},
    {&BidData::BidderCity, "Ort (--bidder-city)", 40},
};

// Every entry as step 2 names it, for the message about control characters.
struct NamedEntry {
    const std::string BidData::*value;
    const char* label;
};
constexpr NamedEntry kNamedEntries[] = {
    {&BidData::TenderName, "Bezeichnung der Ausschreibung"},
    {&BidData::ClientName, "Name des Auftraggebers"},
    {&BidData::BidderName, "Name des Auftragnehmers"},
    {&BidData::BidderStreet, "Straße und Hausnummer"},
    {&BidData::BidderPostcode, "PLZ"},
    {&BidData::BidderCity, "Ort"},
    {&BidData::CurrencyCode, "Kurzbezeichnung der Währung"},
};

}  // namespace

std::string entryCharactersCheck(const BidData& data)
{
    std::string fields;
    for (const NamedEntry& entry : kNamedEntries) {
        const std::string& value = data.*entry.value;
        if (std::any_of(value.begin(), value.end(), [](char c) {
                return static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) == 0x7F;
            }))
            fields += std::string("          - ") + entry.label + "\n";
    }
    if (fields.empty()) return {};
    return "          Diese Angaben enthalten einen Zeilenumbruch, Tabulator oder ein anderes Steuerzeichen:\n\n" +
           fields + "\nBitte jede Angabe als eine Zeile Text ohne Steuerzeichen eingeben.";
}

std::string bidderAddressCheck(const BidData& data)
{
    std::string missing, tooLong;
    for (const AddressEntry& entry : kAddressEntries) {
        std::size_t chars = common::codePointCount(common::validUtf8(data.*entry.value));
        if (chars == 0)
            missing += std::string("          - ") + entry.label + "\n";
        else if (chars > entry.maxChars)
            tooLong += std::string("          - ") + entry.label + ": höchstens " + std::to_string(entry.maxChars) +
                       " Zeichen, eingegeben " + std::to_string(chars) + "\n";
    }
    std::string message;
    if (!missing.empty()) message += "          Für eine X84-Datei fehlen folgende Angaben:          \n\n" + missing;
    if (!tooLong.empty())
        message += std::string(message.empty() ? "" : "\n") +
                   "          Für eine X84-Datei sind diese Angaben zu lang:          \n\n" + tooLong;
    return message;
}

char Number2ABC(int column, common::Ui& ui)
{
    if (column >= 1 && column <= 26) return static_cast<char>('A' + column - 1);
    if (column != 0) {
        ui.beep();
        ui.message("Spalte nicht im gültigen Bereich", common::Icon::Error);
    }
    return '\0';
}

std::vector<std::pair<std::string, std::string>> columnOverview(int FirstColumn, common::Ui& ui)
{
    auto letter = [&](int offset) { return std::string(1, Number2ABC(FirstColumn + offset, ui)); };
    return {
        {"Positionsnummern", letter(0)},
        {"Positionstexte", letter(1)},
        {"Mengen", letter(2)},
        {"Mengeneinheiten", letter(3)},
        {"Preise", letter(4) + " und " + letter(5)},
    };
}

}  // namespace wizard
