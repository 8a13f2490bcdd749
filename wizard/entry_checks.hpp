// The checks of step 2: the ordinal number at the first position row, the entries that
// must not be empty, and the column letters shown in step 3. The window and batch mode
// run the same checks with the same messages.
//
//     wizard::FirstRowCheck c = wizard::pos_check("01.02.03.0010", 8);  // passed, LongOz
//     wizard::entry_check(data);          // "" when every entry is there, else the message
#pragma once

#include "wizard/bid_data.hpp"

#include "common/ui.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wizard {

/// The characters of an ordinal number that are not dots (code points).
int pos_toolong(std::string_view oz);

/// The first row's verdict. `LongOz` is meaningful only when the text passed.
struct FirstRowCheck {
    bool passed = false;
    bool LongOz = false;
    /// With LongOz: the first row from the first position on whose number needs the long
    /// format, and that number.
    int longOzRow = 0;
    std::string longOz;
};

/// Whether `text`, the cell in column A at `row`, reads as an ordinal number: not empty,
/// only digits, dots, blanks and "_", at least one character besides dots, and the row
/// between 2 and 65000. LongOz when 10 or more characters are not dots.
FirstRowCheck pos_check(std::string_view text, int row);

/// The message listing the empty entries of step 2 in their order, or "" when none is empty.
std::string entry_check(const BidData& data);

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
char Number2ABC(int column, common::Ui& ui);

/// The rows of step 3's list: field name and column letters, for the ordinal numbers
/// standing in column `FirstColumn` (1 = A).
std::vector<std::pair<std::string, std::string>> columnOverview(int FirstColumn, common::Ui& ui);

}  // namespace wizard
