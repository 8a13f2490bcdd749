#include "common/windows/busy_cursor.hpp"

#include <QApplication>

namespace common {

BusyCursor::~BusyCursor() { set(false); }

void BusyCursor::set(bool busy)
{
    if (busy == busy_) return;
    busy_ = busy;
    // Qt stacks override cursors: each one set is taken back exactly once.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace common
