// The pure rules of the XML reader: texts cut into rows of a cell's width, and the ordinal
// numbers built from the breakdown lengths. Nothing here touches a workbook.
#pragma once

#include "common/text.hpp"  // cutToChars, which the reader uses beside these rules

#include <string>
#include <string_view>
#include <vector>

namespace converter::gaebxml {

/// Widest text a row of the workbook takes, in characters (code points).
inline constexpr std::size_t kRowWidth = 140;

/// A text cut into rows of at most 140 characters. A row that is cut ends at the last blank
/// among its first 140 characters, the blank staying at its end; without such a blank it
/// holds exactly 140 characters. An empty text gives no row.
///
///     cutIntoRows(std::string(300, 'x'))   // 140, 140 and 20 characters
///     cutIntoRows("")                       // {}
std::vector<std::string> cutIntoRows(std::string_view text);
/// The same rows as parts of `text`, which must outlive them: the writers hand each row
/// straight to its cell, without a copy of its own.
std::vector<std::string_view> cutIntoRowViews(std::string_view text);

/// The item number left-padded with "0" to `length` characters; one already
/// that long or longer stays as it is; an empty number or a length of 0 or less gives "".
/// At most 100 zeros are added: longer numbers are cut to 100 characters anyway.
///
///     paddedItemNumber("10", 4)   // "0010"
std::string paddedItemNumber(std::string_view itemNumber, int length);

/// The area number left-padded with "0" to `length`, then "."; a length of
/// 0 or less gives ""; an empty number gives `length` zeros and ".".
///
///     paddedAreaNumber("1", 2)  // "01."
std::string paddedAreaNumber(std::string_view areaNumber, int length);

/// The `index`-th character (from 1) of the OZ mask as a length. Throws EConvertError when
/// the mask has no such character or it is not a digit.
int maskDigit(std::string_view ozMask, int index);

/// The number of area levels of a mask: one less than its digits, two less when the
/// breakdown has an index (an index length other than "0").
int areaLevelCount(std::string_view ozMask, std::string_view indexLength);

/// The area number completed with zero parts up to the mask's area levels (the reader's
/// completedAreaNumber adds the failure's report). `built` holds the number as far as it
/// was completed, also when a mask character that is not a digit makes it throw
/// EConvertError.
///
///     completeAreaNumber("01.", "22241", "1", built)  // "01.00.00."
std::string completeAreaNumber(std::string_view areaNumber, std::string_view ozMask, std::string_view indexLength,
                               std::string& built);

}  // namespace converter::gaebxml
