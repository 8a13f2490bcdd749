// What the three bid writers share: what they are given, how they report their progress,
// and the one way they stop. A writer takes the checked bid and emits its lines; it never
// reads the workbook and never decides a price itself.
//
//     wizard::BidWriting writing{bid, data, settings, ui, out};
//     wizard::D84Writer(writing).write();
//
// A writer never shows a stop itself: it throws BidStop, and the bid file's frame shows
// the message, selects the row in the workbook and removes the unfinished file.
#pragma once

#include "wizard/bid_check.hpp"
#include "wizard/bid_data.hpp"

#include "common/locale_settings.hpp"
#include "common/ui.hpp"

#include <ctime>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wizard {

namespace gaebxml {
class XmlTender;
}

/// A stop through the error routine: the message the person sees and the
/// sheet row to select in the workbook (0 when no row caused it).
class BidStop : public std::runtime_error {
public:
    explicit BidStop(const std::string& message, int sheetRow = 0) : std::runtime_error(message), sheetRow_(sheetRow) {}
    int sheetRow() const { return sheetRow_; }

private:
    int sheetRow_;
};

/// The settings a writer takes from the system: the locale of the dates, the code pages of
/// the files, and the moment of writing (fixed by tests).
struct WriterSettings {
    common::LocaleSettings locale = common::LocaleSettings::german();
    std::string oemCodePage = "CP850";
    std::string ansiCodePage = "CP1252";
    std::tm now{};
    /// Where the GAEB DA XML schemas an X84 is checked against are looked for; an X84 of a
    /// version without a schema there is written unchecked.
    std::vector<std::filesystem::path> schemaFolders;

    /// The current local time.
    static std::tm currentTime();
};

/// One writer's run: the bid, the wizard's entries, the settings, the person and the file.
struct BidWriting {
    const Bid& bid;
    const BidData& data;
    const WriterSettings& settings;
    common::Ui& ui;
    std::ostream& out;
    /// Where a writer says what it checked of its file beyond the bid ("Schemaprüfung:
    /// gültig nach ..."); may be null.
    std::string* verdict = nullptr;
    /// The X84's tender as the run read it for the bid check; the X84 writer reads the
    /// tender named in the data itself when this is null.
    gaebxml::XmlTender* xmlTender = nullptr;
    /// What a writer finds while writing that the person must hear of, though the file is
    /// written all the same (a bidder's entry it could not place); may be null.
    std::vector<BidFinding>* notes = nullptr;

    /// Reports the progress at the bid's line `index`: the gauges, and its sheet row beside
    /// "Bearbeite Zeile".
    void progress(std::size_t index) const;
};

/// Whether an ordinal number has the levels of the first one: as many parts between its
/// dots, each as long, or one part more of one character (the index). A bid file keeps its
/// numbers without dots and the reader cuts them by the first number's lengths, so any
/// other shape would come back as another number. A number holding a control character
/// (a line break in the cell) never has the shape.
bool sameOzShape(std::string_view oz, std::string_view firstOz);

/// `units` as at least `width` digits, zero-padded on the left (sign not included).
std::string zeroPadded(long long units, int width);

/// The first `count` code points, blank-padded on the right to `count`.
std::string padChars(std::string_view text, std::size_t count);

/// The number without its dots.
std::string withoutDots(std::string_view oz);

}  // namespace wizard
