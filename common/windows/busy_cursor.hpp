// The wait cursor over the whole program while a run works, as both programs show it.
//
//     common::BusyCursor cursor;
//     cursor.set(true);    // the wait cursor until set(false), or until the cursor object ends
#pragma once

namespace common {

class BusyCursor {
public:
    BusyCursor() = default;
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    /// A window closed during a run leaves no wait cursor behind.
    ~BusyCursor();

    /// Shows or takes back the wait cursor; asking twice for the same changes nothing.
    void set(bool busy);
    bool busy() const { return busy_; }

private:
    bool busy_ = false;
};

}  // namespace common
