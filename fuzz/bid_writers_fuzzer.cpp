// Arbitrary bytes as the priced sheet's CSV export: the table is loaded from them and both
// bid writers run on it into memory. A stop is an answer the person would see and is
// fine; anything else thrown, and any file whose frame a GAEB reader would misread,
// aborts. The frame is checked on what was written up to a stop as well, since the
// writers stream and a stopped run has already written part of the file.
//
// The first byte sets up the run, the rest is the CSV text, heading lines of a foreign
// layout cut as the export's are (the seeds use '0' to '7'):
//   bit 0  separator ',' instead of ';'
//   bit 1  English prices (decimal '.') instead of German
//   bit 2  only prices, no texts
#include "wizard/bid_run.hpp"
#include "wizard/csv_table.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/gaeb2000/p84_writer.hpp"
#include "wizard/gaeb90/d84_writer.hpp"

#include "common/ui.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void violated(const char* what, std::string_view line)
{
    std::fprintf(stderr, "bid writer frame broken: %s\n  line: \"%.*s\"\n", what, static_cast<int>(line.size()),
                 line.data());
    std::abort();
}

// The file's lines without their CR LF. A file must end with CR LF and hold no other
// CR or LF: a lone one would start a line that the reader takes for a record of its own.
std::vector<std::string_view> crlfLines(std::string_view file)
{
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        std::size_t end = file.find("\r\n");
        if (end == std::string_view::npos) violated("file does not end with CR LF", file);
        std::string_view line = file.substr(0, end);
        if (line.find_first_of("\r\n") != std::string_view::npos) violated("lone CR or LF inside a line", line);
        lines.push_back(line);
        file.remove_prefix(end + 2);
    }
    return lines;
}

// Every D84 record is 80 bytes and numbered 000001, 000002, ... in columns 75-80. A whole
// file opens with record 00 and closes with record 99.
void checkD84(std::string_view file, bool whole)
{
    long expected = 1;
    std::vector<std::string_view> lines = crlfLines(file);
    if (whole && (lines.empty() || !lines.front().starts_with("00") || !lines.back().starts_with("99")))
        violated("D84 without record 00 first and 99 last", lines.empty() ? file : lines.back());
    for (std::string_view line : lines) {
        if (line.size() != 80) violated("D84 record not 80 bytes", line);
        char number[8];
        std::snprintf(number, sizeof number, "%06ld", expected);
        if (line.substr(74) != number) violated("D84 record number out of sequence", line);
        ++expected;
    }
}

bool holdsBracket(std::string_view text) { return text.find_first_of("[]") != std::string_view::npos; }

// Every P84 line is a section line "#begin[Name]" / "#end[Name]" or a field
// "[Key]value[end]"; only a long text may run over several lines until its "[end]".
// No value holds a bracket, so "[end]" inside a text can never close its field early.
// A whole file also closes every section it opened, in order.
void checkP84(std::string_view file, bool whole)
{
    constexpr std::string_view end = "[end]";
    bool inLongText = false;
    std::vector<std::string_view> open;
    for (std::string_view line : crlfLines(file)) {
        if (inLongText) {
            if (line.ends_with(end)) {
                line.remove_suffix(end.size());
                inLongText = false;
            }
            if (holdsBracket(line)) violated("P84 long text holds a bracket", line);
            continue;
        }
        if (line.starts_with("#begin[") || line.starts_with("#end[")) {
            bool begins = line[1] == 'b';
            std::string_view name = line.substr(begins ? 7 : 5);
            if (!name.ends_with(']')) violated("P84 section line does not end with ]", line);
            name.remove_suffix(1);
            if (name.empty() || holdsBracket(name)) violated("P84 section name", line);
            if (begins) {
                open.push_back(name);
            } else {
                if (open.empty() || open.back() != name) violated("P84 section closed out of order", line);
                open.pop_back();
            }
            continue;
        }
        if (!line.starts_with('[')) violated("P84 line is neither section nor field", line);
        std::size_t keyEnd = line.find(']');
        if (keyEnd == std::string_view::npos || keyEnd == 1) violated("P84 field without key", line);
        std::string_view key = line.substr(1, keyEnd - 1);
        std::string_view value = line.substr(keyEnd + 1);
        if (value.ends_with(end))
            value.remove_suffix(end.size());
        else if (key == "Langtext")
            inLongText = true;
        else
            violated("P84 field does not end with [end]", line);
        if (holdsBracket(key) || holdsBracket(value)) violated("P84 value holds a bracket", line);
    }
    if (whole && inLongText)
        violated("P84 long text never ends", file.substr(file.size() > 200 ? file.size() - 200 : 0));
    if (whole && !open.empty()) violated("P84 section left open", open.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    const char separator = setup & 1 ? ',' : ';';
    std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string text(csv);
    const int removed = wizard::DelHeadlines(text);
    wizard::CsvTable table;
    table.LoadFromCSV(text, separator);

    // The wizard goes on only with a first number that passes its check in step 2, so the
    // writers never see another one. Taken here from the first row that has one.
    std::string firstOz;
    for (int row = 0; row < table.rowCount() && firstOz.empty(); ++row) {
        std::string_view a = table.cell(0, row);
        if (wizard::pos_check(a, 8).passed) firstOz = a;
    }
    if (firstOz.empty()) return 0;

    wizard::BidData bid;
    bid.TenderName = "Kita [Neubau] Los 1";
    bid.ClientName = "Stadt Musterhausen";
    bid.BidderName = "Bau GmbH";
    bid.TransferAllTexts = !(setup & 4);
    wizard::WriterSettings settings;
    if (setup & 2) settings.locale = common::LocaleSettings::english();
    settings.now.tm_year = 2026 - 1900;
    settings.now.tm_mon = 2;
    settings.now.tm_mday = 14;
    settings.now.tm_hour = 9;
    settings.now.tm_min = 30;

    common::RecordingUi ui;
    wizard::BidRun run(table, removed, ui);
    {
        std::ostringstream out;
        bool whole = true;
        try {
            wizard::D84Writer(bid, settings, run, out).write(firstOz);
        } catch (const wizard::BidStop&) {
            whole = false;
        }
        checkD84(out.str(), whole);
    }
    {
        std::ostringstream out;
        bool whole = true;
        try {
            wizard::P84Writer(bid, settings, run, out).write(firstOz);
        } catch (const wizard::BidStop&) {
            whole = false;
        }
        checkP84(out.str(), whole);
    }
    return 0;
}
