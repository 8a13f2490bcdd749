/*
 * Checks the entries of step 2 and builds the German messages that the window and batch mode show
 * for them. Each check returns an empty string or an empty list when nothing is wrong, so callers
 * only test for emptiness. Tables of pointers to BidData members name the entries, and the order
 * of each table sets the order of the listed lines. Lengths are counted with codePointCount on the
 * text as validUtf8 returns it. readVatRate and vatRateRefusal go together: the second builds the
 * message for text the first refused.
 */
#include "wizard/entry_checks.hpp"

#include "common/codepage.hpp"
#include "common/text.hpp"

#include <algorithm>

namespace wizard {

const char* const kP84Notice =
    "Da die Länge der Positionsnummer 9 Stellen überschreitet,\n\nwird eine P84-Datei im GAEB2000-Format erstellt.";

// Dots are counted as bytes and subtracted from the code-point count, so "01.02.0010" gives 10 − 2
// = 8.
int ozLengthWithoutDots(std::string_view oz)
{
    std::string valid = common::validUtf8(oz);
    return static_cast<int>(common::codePointCount(valid)) -
           static_cast<int>(std::count(valid.begin(), valid.end(), '.'));
}

FirstRowCheck ozCheck(std::string_view text, int row)
{
    FirstRowCheck check;
    // An empty cell fails before any other test and leaves every field at its default.
    if (text.empty()) return check;
    auto allowed = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '_'; };
    // Only these ASCII characters pass, so blanks and underscores count toward the length below
    // just as digits do.
    if (!std::all_of(text.begin(), text.end(), allowed)) return check;
    int count = ozLengthWithoutDots(text);
    // A text of dots alone, such as "...", has a count of 0 and fails.
    if (row < 2 || row > 65000 || count < 1) return check;
    check.passed = true;
    // "01.02.03.0010" has 10 characters besides dots and needs the long format; "01.02.0010", with
    // 8, does not.
    check.hasLongOz = count >= 10;
    if (check.hasLongOz) {
        check.longOzRow = row;
        check.longOz = std::string(text);
    }
    return check;
}

std::string emptyEntriesCheck(const BidData& data)
{
    // The order of the list is the order of the fields in the window.
    const std::pair<const std::string*, const char*> entries[] = {
        {&data.tenderName, "          - Bezeichnung der Ausschreibung\n"},
        {&data.clientName, "          - Name des Auftraggebers\n"},
        {&data.bidderName, "          - Name des Auftragnehmers\n"},
        {&data.currencyCode, "          - Kurzbezeichnung der Währung\n"},
    };
    std::string missing;
    // Each empty entry adds its indented line, so the message lists them in the order of the
    // array.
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
// These limits differ from kNameLength: a bidder name of 50 characters passes entryMisfits but is
// refused for an X84.
constexpr AddressEntry kAddressEntries[] = {
    {&BidData::bidderName, "Name des Auftragnehmers (--bidder)", 40},
    {&BidData::bidderStreet, "Straße und Hausnummer (--bidder-street)", 40},
    {&BidData::bidderPostcode, "PLZ (--bidder-postcode)", 20},
    {&BidData::bidderCity, "Ort (--bidder-city)", 40},
};

// Every entry as step 2 names it, for the message about control characters.
struct NamedEntry {
    const std::string BidData::*value;
    const char* label;
};
constexpr NamedEntry kNamedEntries[] = {
    {&BidData::tenderName, "Bezeichnung der Ausschreibung"},
    {&BidData::clientName, "Name des Auftraggebers"},
    {&BidData::bidderName, "Name des Auftragnehmers"},
    {&BidData::bidderStreet, "Straße und Hausnummer"},
    {&BidData::bidderPostcode, "PLZ"},
    {&BidData::bidderCity, "Ort"},
    {&BidData::currencyCode, "Kurzbezeichnung der Währung"},
};

}  // namespace

std::string entryCharactersCheck(const BidData& data)
{
    std::string fields;
    for (const NamedEntry& entry : kNamedEntries) {
        const std::string& value = data.*entry.value;
        // Bytes are compared unsigned, so bytes of UTF-8 sequences (0x80 and above) are never
        // taken as control characters; only 0x00 to 0x1F and 0x7F are.
        if (std::any_of(value.begin(), value.end(), [](char c) {
                return static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) == 0x7F;
            }))
            fields += std::string("          - ") + entry.label + "\n";
    }
    if (fields.empty()) return {};
    return "          Diese Angaben enthalten einen Zeilenumbruch, Tabulator oder ein anderes Steuerzeichen:\n\n" +
           fields + "\nBitte jede Angabe als eine Zeile Text ohne Steuerzeichen eingeben.";
}

namespace {

// A letter of the currency's short name: A to Z, and the accented letters of Latin-1
// (U+00C0 to U+00FF but × and ÷, in UTF-8 C3 80 to C3 BF), which both code pages of the
// bid files, OEM and ANSI, carry. The next letter's length in bytes, 0 when none starts
// at `at`.
std::size_t letterAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must keep `at` below text.size(). A byte 0xC3 at the very end gives 0.
    const unsigned char c = byte(at);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
    // Leaving out second bytes 0x97 and 0xB7 excludes × and ÷.
    if (c == 0xC3 && at + 1 < text.size() && byte(at + 1) >= 0x80 && byte(at + 1) <= 0xBF && byte(at + 1) != 0x97 &&
        byte(at + 1) != 0xB7)
        return 2;
    return 0;
}

bool lettersOnly(std::string_view text)
{
    // Stepping by each letter's length keeps `at` on letter boundaries. An empty text gives true,
    // a case entryMisfits never reaches because it skips empty entries.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = letterAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// The entries with a limit, in the order of the window.
struct LimitedEntry {
    const std::string BidData::*value;
    const char* label;
    const char* option;
    bool currency;  ///< letters only, at most kCurrencyLength; else a name of kNameLength
};
constexpr LimitedEntry kLimitedEntries[] = {
    {&BidData::tenderName, "Bezeichnung der Ausschreibung", "--tender", false},
    {&BidData::clientName, "Name des Auftraggebers", "--client", false},
    {&BidData::bidderName, "Name des Auftragnehmers", "--bidder", false},
    {&BidData::currencyCode, "Kurzbezeichnung der Währung", "--currency", true},
};

// The text passes through validUtf8 before it is put between the German quotation marks.
std::string quoted(std::string_view text) { return "„" + common::validUtf8(text) + "“"; }

}  // namespace

std::vector<EntryMisfit> entryMisfits(const BidData& data, bool withOptions)
{
    std::vector<EntryMisfit> misfits;
    for (const LimitedEntry& entry : kLimitedEntries) {
        const std::string& value = data.*entry.value;
        // Empty entries are left to emptyEntriesCheck.
        if (value.empty()) continue;
        const std::size_t chars = common::codePointCount(common::validUtf8(value));
        std::string problem;
        // A currency fails when it is too long or when any character is not a letter: "EUR" and
        // "Euro" pass, while "Euros" (5 letters) and "€" fail.
        if (entry.currency && (chars > kCurrencyLength || !lettersOnly(value)))
            problem = "höchstens " + std::to_string(kCurrencyLength) + " Buchstaben, z. B. Euro oder EUR; eingegeben " +
                      quoted(value);
        else if (!entry.currency && chars > kNameLength)
            problem = "höchstens " + std::to_string(kNameLength) + " Zeichen, eingegeben " + std::to_string(chars);
        if (problem.empty()) continue;
        std::string label = entry.label;
        // With withOptions, the batch option follows the label, e.g. "Bezeichnung der
        // Ausschreibung (--tender)".
        if (withOptions) label += std::string(" (") + entry.option + ")";
        misfits.push_back({label, problem});
    }
    return misfits;
}

std::string entryLimitsCheck(const BidData& data, bool withOptions)
{
    std::string lines;
    for (const EntryMisfit& misfit : entryMisfits(data, withOptions))
        lines += "          - " + misfit.label + ": " + misfit.problem + "\n";
    if (lines.empty()) return {};
    return "          Diese Angaben passen nicht in die Angebotsdatei:          \n\n" + lines +
           "\nBitte kürzen oder ändern; abgeschnitten wird nichts.";
}

std::optional<VatRate> readVatRate(std::string_view text)
{
    // The first comma or point splits the trimmed text. A second separator stays in the fraction
    // and makes it longer than one character, so "7.5.1" fails.
    std::string_view t = common::trimSpaces(text);
    const std::size_t separator = t.find_first_of(",.");
    const std::string_view whole = t.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : t.substr(separator + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Leading zeros count for nothing ("016" is 16), but a number longer than any rate is no rate.
    if (whole.empty() || whole.size() > 3 || !digits(whole)) return std::nullopt;
    // A separator with no digit after it, as in "7,", fails just as a two-digit fraction does.
    if (separator != std::string_view::npos && (fraction.size() != 1 || !digits(fraction))) return std::nullopt;
    int tenths = 0;
    for (char c : whole) tenths = tenths * 10 + (c - '0');
    // "7,5" gives 7 and then 75 tenths; "19" gives 190; "016" gives 160.
    tenths = tenths * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    // "35" gives 350 tenths, which is above kVatTenthsMaximum, so it is refused.
    if (tenths < kVatTenthsMinimum || tenths > kVatTenthsMaximum) return std::nullopt;
    return VatRate::fromTenths(tenths);
}

std::string vatRateRefusal(std::string_view text, std::string_view label)
{
    // The bounds are shown in whole percent: 0 and 300 tenths become "0" and "30".
    return std::string(label) + ": " + quoted(text) + " geht nicht; möglich sind " +
           std::to_string(kVatTenthsMinimum / 10) + " bis " + std::to_string(kVatTenthsMaximum / 10) +
           " mit höchstens einer Nachkommastelle, z. B. 19 oder 7,5.";
}

std::string bidderAddressCheck(const BidData& data)
{
    std::string missing, tooLong;
    for (const AddressEntry& entry : kAddressEntries) {
        std::size_t chars = common::codePointCount(common::validUtf8(data.*entry.value));
        // An empty field is listed only as missing, never also as too long.
        if (chars == 0)
            missing += std::string("          - ") + entry.label + "\n";
        else if (chars > entry.maxChars)
            tooLong += std::string("          - ") + entry.label + ": höchstens " + std::to_string(entry.maxChars) +
                       " Zeichen, eingegeben " + std::to_string(chars) + "\n";
    }
    std::string message;
    // Missing and over-long fields get separate headings, with a blank line between the two parts
    // when both are there.
    if (!missing.empty()) message += "          Für eine X84-Datei fehlen folgende Angaben:          \n\n" + missing;
    if (!tooLong.empty())
        message += std::string(message.empty() ? "" : "\n") +
                   "          Für eine X84-Datei sind diese Angaben zu lang:          \n\n" + tooLong;
    return message;
}

char columnLetter(int column, common::Ui& ui)
{
    if (column >= 1 && column <= 26) return static_cast<char>('A' + column - 1);
    // Column 0 gives code 0 without any message, so nothing is shown when no column is chosen.
    if (column != 0) {
        ui.beep();
        ui.message("Spalte nicht im gültigen Bereich", common::Icon::Error);
    }
    return '\0';
}

std::vector<std::pair<std::string, std::string>> columnOverview(int firstColumn, common::Ui& ui)
{
    // Each letter is looked up on its own, so every offset past column 26 beeps, shows the message
    // once and gives a string holding code 0. For example, firstColumn 22 puts the second price
    // column at 27.
    auto letter = [&](int offset) { return std::string(1, columnLetter(firstColumn + offset, ui)); };
    // A braced list evaluates its elements left to right, so any messages come in row order. The
    // prices take the two columns after the units.
    return {
        {"Positionsnummern", letter(0)},
        {"Positionstexte", letter(1)},
        {"Mengen", letter(2)},
        {"Mengeneinheiten", letter(3)},
        {"Preise", letter(4) + " und " + letter(5)},
    };
}

}  // namespace wizard
