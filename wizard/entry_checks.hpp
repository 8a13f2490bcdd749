// The checks of step 2: the ordinal number at the first position row, the entries that
// must not be empty, and the column letters shown in step 3. The window and batch mode
// run the same checks with the same messages.
//
//     wizard::FirstRowCheck c = wizard::ozCheck("01.02.03.0010", 8);  // passed, hasLongOz
//     wizard::emptyEntriesCheck(data);    // "" when every entry is there, else the message
#pragma once

#include "wizard/bid_data.hpp"

#include "common/ui.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wizard {

/// The characters of an ordinal number that are not dots (code points).
int ozLengthWithoutDots(std::string_view oz);

/// The first row's verdict. `hasLongOz` is meaningful only when the text passed.
struct FirstRowCheck {
    bool passed = false;
    bool hasLongOz = false;
    /// With hasLongOz: the first row from the first position on whose number needs the long
    /// format, and that number.
    int longOzRow = 0;
    std::string longOz;
};

/// Whether `text`, the cell in column A at `row`, reads as an ordinal number: not empty,
/// only digits, dots, blanks and "_", at least one character besides dots, and the row
/// between 2 and 65000. hasLongOz is set when 10 or more characters are not dots.
FirstRowCheck ozCheck(std::string_view text, int row);

/// The message listing the empty entries of step 2 in their order, or "" when none is empty.
std::string emptyEntriesCheck(const BidData& data);

/// The longest name a bid file takes in full: tender, client and bidder.
constexpr std::size_t kNameLength = 60;
/// The most letters of the currency's short name.
constexpr std::size_t kCurrencyLength = 4;
/// The VAT rates a bid may carry, in tenths of a percent: 0 to 30 %.
constexpr int kVatTenthsMinimum = 0;
constexpr int kVatTenthsMaximum = 300;

/// An entry of step 2 that does not fit its field: how step 2 names it (with the batch
/// option in parentheses when asked for) and what fits, with what was entered.
struct EntryMisfit {
    std::string label;    ///< "Bezeichnung der Ausschreibung" or "... (--tender)"
    std::string problem;  ///< "höchstens 60 Zeichen, eingegeben 72"
};

/// The entries that do not fit, in the order of the window: a name longer than
/// `kNameLength` characters, a currency that is not 1 to `kCurrencyLength` letters (A to Z,
/// also with umlaut or accent). Empty entries are emptyEntriesCheck's, not listed here. Nothing
/// is cut to fit: what does not fit is refused, so the bid never carries less than typed.
std::vector<EntryMisfit> entryMisfits(const BidData& data, bool withOptions = false);

/// The message listing `entryMisfits`, or "" when every entry fits.
std::string entryLimitsCheck(const BidData& data, bool withOptions = false);

/// The VAT rate as typed in step 2 or given with --vat: a number from 0 to 30 with at
/// most one decimal place, comma or point ("19", "7,5", "7.5"; blanks around it count
/// for nothing). Nothing for anything else, e.g. "35", "7,55", "7%" or "".
std::optional<VatRate> readVatRate(std::string_view text);

/// What fits as a VAT rate, for the message when `readVatRate` refused `text`:
/// "Mehrwertsteuer in Prozent: „35“ geht nicht; möglich sind 0 bis 30 ...". `label` names
/// the entry ("Mehrwertsteuer in Prozent" or "... (--vat)").
std::string vatRateRefusal(std::string_view text, std::string_view label = "Mehrwertsteuer in Prozent");

/// The message naming each entry of step 2 that holds a line break, tab or other control
/// character, or "" when none does. Such a character would break a D84's fixed lines and
/// has no place in a name.
std::string entryCharactersCheck(const BidData& data);

/// What an X84 needs of the bidder besides the name: the message listing what is missing
/// or longer than the bid's fields take (name 40, street 40, postcode 20, city 40
/// characters), or "" when the name and address fit. The fields are named as step 2 names
/// them, with the batch option in parentheses.
std::string bidderAddressCheck(const BidData& data);

/// "Da die Länge der Positionsnummer 9 Stellen überschreitet, ..." shown before a P84 is made.
extern const char* const kP84Notice;

/// The letter of a column from 1 to 26; 0 gives the character of code 0. Any other
/// number beeps, shows "Spalte nicht im gültigen Bereich" and gives code 0 too.
char columnLetter(int column, common::Ui& ui);

/// The rows of step 3's list: field name and column letters, for the ordinal numbers
/// standing in column `firstColumn` (1 = A).
std::vector<std::pair<std::string, std::string>> columnOverview(int firstColumn, common::Ui& ui);

}  // namespace wizard
