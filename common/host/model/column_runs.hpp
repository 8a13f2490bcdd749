// Neighbouring columns with equal settings, taken together: a file keeps one entry for
// such a run ("E:H"), and so does the text dump.
//
//     for (const host::ColumnRun& run : host::columnRuns(sheet))
//         write(run.first, run.last, run.settings);
#pragma once

#include "common/host/model/workbook.hpp"

#include <vector>

namespace host {

struct ColumnRun {
    int first, last;  ///< from 1, inclusive
    ColumnSettings settings;
};

/// The runs of equal column settings up to the last column set, leaving out columns that
/// have neither a width nor a style.
inline std::vector<ColumnRun> columnRuns(const Worksheet& sheet)
{
    std::vector<ColumnRun> runs;
    const int last = sheet.lastSetColumn();
    int c = 1;
    while (c <= last) {
        const ColumnSettings& s = *sheet.columnSettings(c);
        int end = c;
        while (end < last && sheet.columnSettings(end + 1)->width == s.width &&
               sheet.columnSettings(end + 1)->style == s.style)
            ++end;
        if (s.width || s.style) runs.push_back({c, end, s});
        c = end + 1;
    }
    return runs;
}

}  // namespace host
