// The rows of the area being read (a GAEB 90 group, a GAEB 2000 or XML area): from the
// row below its title to the row of its latest position. Its subtotal sums the totals
// of those rows. All three readers keep their area this way.
#pragma once

#include "converter/workbook_layout.hpp"

namespace converter {

class AreaRows {
public:
    /// The area's positions start at `firstRow`, the row below its title.
    void open(int firstRow) { firstRow_ = firstRow; }
    /// A position was written in `row`.
    void notePosition(int row) { lastPositionRow_ = row; }
    /// Whether the area is open and a position was written in it since.
    bool holdsPositions() const { return firstRow_ > 0 && lastPositionRow_ >= firstRow_; }
    int firstRow() const { return firstRow_; }
    int lastPositionRow() const { return lastPositionRow_; }
    /// The area is summed or left: nothing is open.
    void clear() { firstRow_ = lastPositionRow_ = 0; }

    /// When the run keeps subtotals and the area holds positions: their sum in the
    /// subtotal row under way, that row closed and the area cleared. Returns whether the
    /// sum was written.
    bool sumIntoSubtotals(WorkbookLayout& layout)
    {
        if (!layout.options().createSubtotals || !layout.subtotalsSheet() || !holdsPositions()) return false;
        layout.subtotalsSheet()->select();
        layout.sumIntoSubtotal(firstRow_, lastPositionRow_);
        layout.closeSubtotalRow();
        clear();
        return true;
    }

private:
    int firstRow_ = 0;
    int lastPositionRow_ = 0;
};

}  // namespace converter
