// Fuzz bytes as a priced sheet "Positionsteil": a few dozen rows of ordinal numbers, kind
// labels, texts and number cells holding numbers, text, error values, huge, negative and
// NaN-like values. The sheet is read as the wizard reads it, the bid is checked for each
// format, and when the check finds no error the format's writer runs into memory.
//
// What must hold, else the run aborts:
//   - the bid's sums: the net is the sum of the totals its lines carry, the VAT is the net
//     times the rate to the cent, the gross is both; a line's total is its unit price times
//     its quantity to the cent;
//   - a writer given a bid without errors throws nothing but wizard::BidStop, and the D84
//     and P84 writers not even that, since the check refuses every sum they cannot hold;
//   - the file's frame: a D84 line is 80 bytes and CR LF, numbered without gaps, its
//     amounts those of the bid; a P84 opens and closes its sections in order and keeps
//     every value free of brackets; an X84 is XML of phase 84 whose prices and totals are
//     the bid's. The frame is checked on what was written up to a stop as well.
//
// The input is read front to back, one byte a choice (see Script). Its first byte sets up
// the run:
//   bit 0     English prices (decimal '.') instead of German
//   bit 1     only prices, no texts
//   bit 2     ordinal numbers of 11 digits (a P84's) instead of the tender's 8
//   bit 3     the first position row is 9 instead of 8
//   bits 4-6  the VAT rate, from kVatRates
//   bit 7     the currency "CHF" instead of "Euro"
// Then one row after another, each a kind and its cells (see addRow). The seeds in
// fuzz/seeds/bid_writers spell them in ASCII.
#include "fuzz_support.hpp"

#include "wizard/bid_check.hpp"
#include "wizard/bid_data.hpp"
#include "wizard/bid_writer.hpp"
#include "wizard/gaeb2000/p84_writer.hpp"
#include "wizard/gaeb90/d84_writer.hpp"
#include "wizard/gaebxml/tender_bill.hpp"
#include "wizard/gaebxml/x84_writer.hpp"
#include "wizard/priced_sheet.hpp"
#include "wizard/tender_positions.hpp"

#include "common/codepage.hpp"
#include "common/host/model/workbook.hpp"
#include "common/locale_settings.hpp"
#include "common/positions_sheet.hpp"
#include "common/ui.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

namespace sheet_layout = common::positions_sheet;

// A sheet of a few dozen rows reaches every branch of the reading and the check; more
// rows only slow the run down.
constexpr int kMaxRows = 64;
constexpr std::size_t kMaxText = 160;
constexpr int kVatRates[] = {19, 7, 0, 16, 30, 5, 19, 19};

[[noreturn]] void violated(const char* what, std::string_view detail)
{
    std::fprintf(stderr, "bid broken: %s\n  at: \"%.*s\"\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// ------------------------------------------------------------------------- the tender

// The tender an X84 is written into: twelve items in two areas under one, numbered in the
// shape 01.01.0010. Only the first two must be priced, so a sheet that prices them passes
// the writer's own stops and its prices and totals reach the file; the others are
// provisional, an alternative, a lump sum and an item with index.
constexpr const char* kTender = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.2">
  <GAEBInfo><Version>3.2</Version></GAEBInfo>
  <PrjInfo><NamePrj>Kita</NamePrj></PrjInfo>
  <Award>
    <DP>83</DP>
    <AwardInfo><Cur>EUR</Cur></AwardInfo>
    <OWN><Address><Name1>Stadt</Name1></Address></OWN>
    <BoQ ID="B1">
      <BoQInfo>
        <Name>LV</Name>
        <LblBoQ>Kita Neubau</LblBoQ>
        <BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>
        <BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>
        <BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn>
        <BoQBkdn><Type>Index</Type><Length>1</Length></BoQBkdn>
      </BoQInfo>
      <BoQBody>
        <BoQCtgy ID="C1" RNoPart="1"><LblTx>Rohbau</LblTx><BoQBody>
          <BoQCtgy ID="C11" RNoPart="1"><LblTx>Erdarbeiten</LblTx><BoQBody><Itemlist>
            <Item ID="I1" RNoPart="10"><Qty>12.500</Qty><QU>m2</QU><Description/></Item>
            <Item ID="I2" RNoPart="20"><Qty>1.000</Qty><QU>St</QU><Description/></Item>
            <Item ID="I3" RNoPart="30"><Provis>WithTotal</Provis><Qty>3.000</Qty><QU>m</QU><Description/></Item>
            <Item ID="I4" RNoPart="40"><Provis>WithoutTotal</Provis><Qty>2.000</Qty><QU>St</QU><Description/></Item>
            <Item ID="I5" RNoPart="50"><ALNGroupNo>1</ALNGroupNo><ALNSerNo>1</ALNSerNo><Qty>1.000</Qty><QU>St</QU><Description/></Item>
            <Item ID="I6" RNoPart="60"><Provis>WithTotal</Provis><LumpSumItem>Yes</LumpSumItem><QU>psch</QU><Description/></Item>
            <Item ID="I7" RNoPart="70"><Provis>WithTotal</Provis><Qty>0.001</Qty><QU>t</QU><Description/></Item>
            <Item ID="I8" RNoPart="70" RNoIndex="A"><Provis>WithTotal</Provis><Qty>4.000</Qty><QU>m</QU><Description/></Item>
          </Itemlist></BoQBody></BoQCtgy>
          <BoQCtgy ID="C12" RNoPart="2"><LblTx>Mauerarbeiten</LblTx><BoQBody><Itemlist>
            <Item ID="I9" RNoPart="10"><Provis>WithTotal</Provis><Qty>100.000</Qty><QU>m3</QU><Description/></Item>
            <Item ID="I10" RNoPart="20"><Provis>WithTotal</Provis><Qty>99999.999</Qty><QU>m2</QU><Description/></Item>
            <Item ID="I11" RNoPart="30"><Provis>WithoutTotal</Provis><Qty>5.000</Qty><QU>St</QU><Description/></Item>
            <Item ID="I12" RNoPart="40"><Provis>WithTotal</Provis><Qty>1.000</Qty><QU>psch</QU><Description/></Item>
          </Itemlist></BoQBody></BoQCtgy>
        </BoQBody></BoQCtgy>
      </BoQBody>
    </BoQ>
  </Award>
</GAEB>
)";

struct Tender {
    std::string path;
    std::vector<wizard::TenderPosition> positions;
};

// Written once and read once through the converter, as the wizard reads a tender before
// its check; every input then shares it.
const Tender& tender()
{
    static const Tender* t = [] {
        auto* made = new Tender;
        made->path = fuzzsupport::privateFolder("bid-writers") + "/tender.x83";
        if (!fuzzsupport::writeInput(made->path, reinterpret_cast<const std::uint8_t*>(kTender), std::strlen(kTender)))
            violated("the tender cannot be written", made->path);
        try {
            made->positions =
                wizard::readTenderPositions(made->path, common::LocaleSettings::german(), {"CP850", "CP1252"})
                    .positions;
        } catch (const std::exception& e) {
            violated("the tender cannot be read", e.what());
        }
        return made;
    }();
    return *t;
}

// ------------------------------------------------------------------------- the sheet

/// The fuzzer's bytes, one choice at a time; zero once they run out.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return done() ? 0 : data_[at_++]; }
    /// The bytes up to the next '|' or the end, at most kMaxText of them; the '|' is taken.
    /// Every workbook reader hands on valid UTF-8 only, so a broken sequence becomes U+FFFD
    /// here as it does there; control characters and line breaks stay.
    std::string word()
    {
        std::string text;
        while (!done()) {
            char c = static_cast<char>(next());
            if (c == '|') break;
            if (text.size() < kMaxText) text += c;
        }
        return common::validUtf8(text);
    }
    /// The next eight bytes as a double, whatever bit pattern they make.
    double rawDouble()
    {
        std::uint8_t bytes[sizeof(double)] = {};
        for (std::uint8_t& b : bytes) b = next();
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Amounts where rounding, the fields' widths and the sums are decided: half a thousandth,
// a unit price that rounds past the D84's eight digits and the largest that does not,
// values that only some formats take or none, the smallest, zero of both signs and the
// negative.
constexpr double kNumbers[] = {
    0.0,   1.0,    12.5,   0.0005,       1234.5675,   -10.0, 99999999.9995, 1e10,  1e20,   -0.0,
    2.675, 1e-300, 9.0e14, 99999999.999, 100000000.0, 0.125, 1e17,          -1e17, 3.0e11, 1e300,
};

// Formulas whose value is an error, ones the host does not compute, text, and the first
// position row's quantity.
constexpr const char* kFormulas[] = {
    "=1/0", "=NA()", "=A8+1", "=SQRT(-1)", "=NOSUCHFUNCTION(1)", "=C8", "=ROUND(1/3,5)", "=\"Text\"", "=-1E+300*1E+300",
};

constexpr const char* kKindLabels[] = {
    "*** Normalposition",
    "*** Normalposition, Typ NNN",
    "*** Bedarfsposition, Typ BNN",
    "*** Bedarfsposition ohne G-Preis",
    "*** Alternativposition, Typ ANN",
    "*** Normalposition (Alternative)",
    "*** Grundposition",
    "*** Leitende Position",
    "*** Angebotsposition",
    "  *** Bedarfsposition mit G-Preis",
};

constexpr const char* kUnits[] = {"m2", "m3", "St", "t", "psch", " m ", "Std.", "m²"};

constexpr const char* kHeaderLabels[] = {"Projektname:", "LV-Bezeichnung:", "OZ-Maske:", "Auftraggeber:"};

/// Builds the sheet row by row.
class SheetBuilder {
public:
    SheetBuilder(host::Worksheet& sheet, Script& script, bool longNumbers)
        : sheet_(sheet), script_(script), longNumbers_(longNumbers)
    {
        sheet_.setName(sheet_layout::kSheetName);
        sheet_.range("A:B").setNumberFormat("@");
        const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"};
        for (int c = 1; c <= 6; ++c) sheet_.cells(sheet_layout::kHeadingRow, c).setValue(headings[c - 1]);
    }

    void build()
    {
        while (!script_.done() && row_ < sheet_layout::kFirstPositionRow + kMaxRows) addRow(script_.next());
    }

private:
    /// One row of the kind `kind` names, or one of the header block above the headings.
    ///   P  position: number, column B, quantity, unit, unit price, total
    ///   T  a text row under the position      A  an area's title
    ///   S  quantity, unit and price without a number
    ///   H  a header row ("Projektname:" ...), into rows 1 to 6
    ///   R  every cell given as a value        E  an empty row
    void addRow(std::uint8_t kind)
    {
        switch (kind) {
        case 'P': position(); break;
        case 'T': sheet_.cells(row_++, sheet_layout::kTextColumn).setValue(script_.word()); break;
        case 'A': sheet_.cells(row_++, sheet_layout::kTextColumn).setValue("LV-Gruppe " + script_.word()); break;
        case 'S': strayPrice(); break;
        case 'H': header(); break;
        case 'R':
            for (int c = 1; c <= 6; ++c) value(row_, c, script_.next());
            ++row_;
            break;
        case 'E': ++row_; break;
        default: addRow(static_cast<std::uint8_t>("PPPPTTASHRE"[kind % 11]));
        }
    }

    void position()
    {
        sheet_.cells(row_, sheet_layout::kOzColumn).setValue(ordinalNumber(script_.next()));
        columnB(script_.next());
        value(row_, sheet_layout::kQuantityColumn, script_.next());
        unit(script_.next());
        value(row_, sheet_layout::kUnitPriceColumn, script_.next());
        value(row_, sheet_layout::kTotalColumn, script_.next());
        ++row_;
    }

    void strayPrice()
    {
        value(row_, sheet_layout::kQuantityColumn, '1');
        unit('0');
        value(row_, sheet_layout::kUnitPriceColumn, script_.next());
        ++row_;
    }

    void header()
    {
        std::string label = kHeaderLabels[script_.next() % std::size(kHeaderLabels)];
        std::string text = script_.word();
        if (headerRow_ >= sheet_layout::kHeadingRow) return;
        sheet_.cells(headerRow_, sheet_layout::kOzColumn).setValue(label);
        sheet_.cells(headerRow_, sheet_layout::kTextColumn).setValue(text);
        ++headerRow_;
    }

    /// The ordinal number of a position row.
    ///   n  the next number: the tender's, then on in its shape (or the long shape)
    ///   d  the previous number again      s  the one after the next: one left out
    ///   b  a number below all others, in an area 00 no tender has
    ///   l  a number of 11 digits          x  the next number with an index ".A"
    ///   c  the next number with a line break in it
    ///   w  the bytes up to '|' as they stand
    std::string ordinalNumber(std::uint8_t how)
    {
        switch (how) {
        case 'n': return numberAt(next_++);
        case 'd': return numberAt(next_ > 0 ? next_ - 1 : 0);
        case 's': return numberAt((next_ += 2) - 1);
        case 'b': {
            char text[32];
            std::snprintf(text, sizeof text, "01.00.%04d", (++below_ % 999) * 10);
            return text;
        }
        case 'l': return longNumberAt(next_++);
        case 'x': return numberAt(next_++) + ".A";
        case 'c': {
            std::string number = numberAt(next_++);
            number.insert(3, "\n");
            return number;
        }
        case 'w': return script_.word();
        default: return ordinalNumber(static_cast<std::uint8_t>("nnnnnnnndsblxcw"[how % 15]));
        }
    }

    std::string numberAt(int i) const
    {
        if (longNumbers_) return longNumberAt(i);
        const std::vector<wizard::TenderPosition>& known = tender().positions;
        if (i < static_cast<int>(known.size())) return known[static_cast<std::size_t>(i)].oz;
        char text[32];
        std::snprintf(text, sizeof text, "01.%02d.%04d", 3 + i / 50 % 90, (i % 50 + 1) * 10);
        return text;
    }

    static std::string longNumberAt(int i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "01.02.%03d.%04d", 1 + i / 50 % 900, (i % 50 + 1) * 10);
        return text;
    }

    /// Column B of a position row.
    ///   k  a kind label, from the next byte     t  the bytes up to '|' as its short text
    ///   _  nothing
    void columnB(std::uint8_t how)
    {
        host::Range cell = sheet_.cells(row_, sheet_layout::kTextColumn);
        switch (how) {
        case 'k': cell.setValue(kKindLabels[script_.next() % std::size(kKindLabels)]); break;
        case 't': cell.setValue(script_.word()); break;
        case '_': break;
        default: columnB(static_cast<std::uint8_t>("kkkt_"[how % 5]));
        }
    }

    ///   0-7  a unit from kUnits   t  the bytes up to '|'   _  nothing
    void unit(std::uint8_t how)
    {
        host::Range cell = sheet_.cells(row_, sheet_layout::kUnitColumn);
        if (how == '_') return;
        if (how == 't') {
            cell.setValue(script_.word());
            return;
        }
        cell.setValue(kUnits[how % std::size(kUnits)]);
    }

    /// A cell of a number column (or of any column, for a row given whole).
    ///   _  empty                 0-9 A-J  a number from kNumbers
    ///   N  NaN    P  infinity    M  minus infinity
    ///   X  the next eight bytes as a double      Y  the next byte as thousandths
    ///   t  the bytes up to '|' typed in: a number when they read as one
    ///   q  the bytes up to '|' as text, the cell formatted as text
    ///   e  a formula from kFormulas              r  the total's formula of the row
    ///   f  the bytes up to '|' as a formula
    void value(int row, int column, std::uint8_t how)
    {
        host::Range cell = sheet_.cells(row, column);
        const std::string n = std::to_string(row);
        if (how >= '0' && how <= '9') {
            cell.setValue(kNumbers[how - '0']);
            return;
        }
        if (how >= 'A' && how <= 'J') {
            cell.setValue(kNumbers[10 + how - 'A']);
            return;
        }
        switch (how) {
        case '_': break;
        case 'N': cell.setValue(std::numeric_limits<double>::quiet_NaN()); break;
        case 'P': cell.setValue(std::numeric_limits<double>::infinity()); break;
        case 'M': cell.setValue(-std::numeric_limits<double>::infinity()); break;
        case 'X': cell.setValue(script_.rawDouble()); break;
        case 'Y': cell.setValue(static_cast<double>(static_cast<std::int8_t>(script_.next())) / 1000.0); break;
        case 't': cell.setValue(script_.word()); break;
        case 'q': {
            cell.setNumberFormat("@");
            cell.setValue(script_.word());
            break;
        }
        case 'e': cell.setFormula(kFormulas[script_.next() % std::size(kFormulas)]); break;
        case 'r': cell.setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)"); break;
        case 'f': cell.setFormula("=" + script_.word()); break;
        default: value(row, column, static_cast<std::uint8_t>("0123456789ABCDEFGHIJ_NPMXYtqerr"[how % 31]));
        }
    }

    host::Worksheet& sheet_;
    Script& script_;
    bool longNumbers_;
    int row_ = sheet_layout::kFirstPositionRow;
    int headerRow_ = 1;
    int next_ = 0;
    int below_ = 0;
};

// ------------------------------------------------------------------------- the bid

/// Round half away from zero of units × numerator / denominator, in 128 bits: what a
/// line's total must be when nothing overflowed on the way.
__int128 exactProduct(long long units, long long numerator, long long denominator)
{
    __int128 product = static_cast<__int128>(units) * numerator;
    __int128 magnitude = (product < 0 ? -product : product) + denominator / 2;
    __int128 rounded = magnitude / denominator;
    return product < 0 ? -rounded : rounded;
}

void checkSums(const wizard::Bid& bid, const wizard::PricedSheet& sheet, const wizard::BidData& data)
{
    __int128 net = 0;
    int priced = 0;
    const wizard::BidPosition* previous = nullptr;
    for (const wizard::BidLine& line : bid.lines) {
        const wizard::BidPosition* p = line.position;
        if (p < sheet.positions.data() || p >= sheet.positions.data() + sheet.positions.size())
            violated("a line whose position is none of the sheet's", "");
        if (previous && p <= previous) violated("lines out of the sheet's order", p->oz);
        previous = p;
        if (line.unitPriceMills != 0) ++priced;
        if (!line.totalCents) continue;
        if (!p->carriesTotal()) violated("a total on a position that carries none", p->oz);
        if (!p->quantity.isNumber()) violated("a total on a position without quantity", p->oz);
        std::optional<long long> quantityMills = wizard::roundedUnits(p->quantity.value, 3);
        if (!quantityMills) violated("a total from a quantity no field takes", p->oz);
        if (exactProduct(line.unitPriceMills, *quantityMills, 10000) != *line.totalCents)
            violated("a total that is not unit price times quantity",
                     p->oz + ": " + std::to_string(line.unitPriceMills) + " thousandths x " +
                         std::to_string(*quantityMills) + " thousandths gives " + std::to_string(*line.totalCents) +
                         " cents");
        net += *line.totalCents;
    }
    // A bid with errors is never written; its sums may be cut short where they grew too large.
    if (!bid.hasErrors()) {
        if (net != bid.netCents) violated("the net is not the sum of the lines' totals", bid.firstOz);
        if (exactProduct(bid.netCents, data.vatPercent.tenths(), 1000) != bid.vatCents)
            violated("the VAT", bid.firstOz);
        if (static_cast<__int128>(bid.netCents) + bid.vatCents != bid.grossCents)
            violated("the gross sum", bid.firstOz);
    }
    if (priced != bid.pricedCount) violated("the count of priced positions", bid.firstOz);
    bool noteSeen = false;
    for (const wizard::BidFinding& f : bid.findings) {
        if (f.isError() && noteSeen) violated("an error listed after a note", f.text);
        noteSeen = noteSeen || !f.isError();
    }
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

/// Digits as a number; -1 when they are not all digits.
long long digitsValue(std::string_view digits)
{
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

/// A sign column and digits as the D84 writes an amount.
long long signedAmount(char sign, std::string_view digits, std::string_view line)
{
    long long value = digitsValue(digits);
    if (value < 0 || (sign != ' ' && sign != '-')) violated("D84 amount not sign and digits", line);
    return sign == '-' ? -value : value;
}

bool isAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Every D84 record is 80 bytes and numbered 000001, 000002, ... in columns 75-80. A whole
// file opens with record 00, has a record 23 for each line of the bid with its amounts,
// and closes with record 99 and the bid's sums.
void checkD84(std::string_view file, const wizard::Bid& bid, bool whole)
{
    long expected = 1;
    std::size_t priceRecords = 0;
    std::vector<std::string_view> lines = crlfLines(file);
    if (whole && (lines.empty() || !lines.front().starts_with("00") || !lines.back().starts_with("99")))
        violated("D84 without record 00 first and 99 last", lines.empty() ? file : lines.back());
    for (std::string_view line : lines) {
        if (line.size() != 80) violated("D84 record not 80 bytes", line);
        char number[8];
        std::snprintf(number, sizeof number, "%06ld", expected);
        if (line.substr(74) != number) violated("D84 record number out of sequence", line);
        ++expected;
        if (line.starts_with("23")) {
            if (priceRecords >= bid.lines.size()) violated("D84 with more records 23 than the bid has lines", line);
            const wizard::BidLine& bidLine = bid.lines[priceRecords++];
            if (isAscii(bidLine.position->oz) && line.substr(2, 9) != wizard::D84Writer::ozField(bidLine.position->oz))
                violated("D84 record 23 with another number", line);
            if (signedAmount(line[11], line.substr(12, 11), line) != bidLine.unitPriceMills)
                violated("D84 unit price not the bid's", line);
            if (bidLine.totalCents) {
                if (signedAmount(line[23], line.substr(24, 12), line) != *bidLine.totalCents)
                    violated("D84 total not the bid's", line);
            } else if (line.substr(23, 13) != std::string(13, ' ')) {
                violated("D84 total where the bid has none", line);
            }
        }
        if (line.starts_with("99")) {
            if (digitsValue(line.substr(2, 12)) != bid.grossCents) violated("D84 gross sum not the bid's", line);
            if (digitsValue(line.substr(25, 12)) != bid.netCents) violated("D84 net sum not the bid's", line);
        }
    }
    if (whole && priceRecords != bid.lines.size()) violated("D84 without a record 23 for every line", file);
}

bool holdsBracket(std::string_view text) { return text.find_first_of("[]") != std::string_view::npos; }

// Every P84 line is a section line "#begin[Name]" / "#end[Name]" or a field
// "[Key]value[end]"; only a long text may run over several lines until its "[end]".
// No value holds a bracket, so "[end]" inside a text can never close its field early.
// A whole file also closes every section it opened, in order, and has a position
// section for each line of the bid.
void checkP84(std::string_view file, const wizard::Bid& bid, bool whole)
{
    constexpr std::string_view end = "[end]";
    bool inLongText = false;
    std::vector<std::string_view> open;
    std::size_t positions = 0;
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
                positions += name == "Position";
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
    if (whole && positions != bid.lines.size()) violated("P84 without a position for every line", file);
}

std::string_view textAt(pugi::xml_node node, const char* path) { return node.first_element_by_path(path).text().get(); }

// A whole X84 is XML of phase 84. Every item the bid prices carries the bid's unit price,
// and its total when the line has one; the totals of the items add up to the bid's net,
// which the bill's totals carry with the VAT and the gross.
void checkX84(const std::string& file, const wizard::Bid& bid)
{
    pugi::xml_document doc;
    if (!doc.load_string(file.c_str())) violated("X84 is no XML", file.substr(0, 200));
    pugi::xml_node root = doc.document_element();
    if (textAt(root, "Award/DP") != "84") violated("X84 not of phase 84", file.substr(0, 200));
    pugi::xml_node boq = root.first_element_by_path("Award/BoQ");
    wizard::gaebxml::TenderBill bill(boq);
    std::unordered_map<std::string, const wizard::BidLine*> lines;
    for (const wizard::BidLine& line : bid.lines) lines.emplace(wizard::gaebxml::ozKey(line.position->oz), &line);
    __int128 itemTotals = 0;
    for (const wizard::gaebxml::TenderItem& item : bill.items()) {
        auto found = lines.find(wizard::gaebxml::ozKey(item.oz));
        std::string_view up = textAt(item.node, "UP");
        std::string_view it = textAt(item.node, "IT");
        if (found == lines.end()) {
            if (!up.empty() || !it.empty()) violated("X84 price on an item the bid does not price", item.oz);
            continue;
        }
        const wizard::BidLine& line = *found->second;
        if (up != wizard::X84Writer::decimalText(line.unitPriceMills, 3)) violated("X84 unit price not the bid's", up);
        if (line.totalCents) {
            if (it != wizard::X84Writer::decimalText(*line.totalCents, 2)) violated("X84 total not the bid's", it);
            itemTotals += *line.totalCents;
        } else if (!it.empty()) {
            violated("X84 total where the bid has none", item.oz);
        }
    }
    if (itemTotals != bid.netCents) violated("X84 item totals do not add up to the net", file.substr(0, 200));
    pugi::xml_node totals = boq.first_element_by_path("BoQInfo/Totals");
    if (textAt(totals, "TotalNet") != wizard::X84Writer::decimalText(bid.netCents, 2) ||
        textAt(totals, "TotalGross") != wizard::X84Writer::decimalText(bid.grossCents, 2))
        violated("X84 bill totals not the bid's", textAt(totals, "TotalNet"));
}

/// The writer's file for `bid`; `whole` is false when it stopped. Anything thrown but a
/// stop aborts.
template <class Writer> std::string runWriter(const wizard::Bid& bid, const wizard::BidData& data,
                                              const wizard::WriterSettings& settings, bool& whole)
{
    common::RecordingUi ui;
    std::ostringstream out;
    whole = true;
    try {
        const wizard::BidWriting writing{bid, data, settings, ui, out};
        Writer(writing).write();
    } catch (const wizard::BidStop&) {
        whole = false;
    } catch (const std::exception& e) {
        violated("a writer threw something other than a stop", e.what());
    } catch (...) {
        violated("a writer threw something other than a stop", "");
    }
    return out.str();
}

std::string_view tail(std::string_view file) { return file.substr(file.size() > 160 ? file.size() - 160 : 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const Tender& x83 = tender();
    Script script(data, size);
    const std::uint8_t setup = script.next();

    wizard::BidData bidData;
    bidData.tenderName = "Kita [Neubau] Los 1";
    bidData.clientName = "Stadt Musterhausen";
    bidData.bidderName = "Bau & Söhne <GmbH> [Nord]";
    bidData.bidderStreet = "Hauptstraße 1";
    bidData.bidderPostcode = "12345";
    bidData.bidderCity = "Musterhausen";
    bidData.transferAllTexts = !(setup & 2);
    bidData.firstPositionRow = setup & 8 ? 9 : 8;
    bidData.vatPercent = kVatRates[(setup >> 4) & 7];
    bidData.currencyCode = setup & 128 ? "CHF" : "Euro";
    bidData.tenderPath = x83.path;
    wizard::WriterSettings settings;
    if (setup & 1) settings.locale = common::LocaleSettings::english();
    settings.now.tm_year = 2026 - 1900;
    settings.now.tm_mon = 2;
    settings.now.tm_mday = 14;
    settings.now.tm_hour = 9;
    settings.now.tm_min = 30;

    host::Application app(settings.locale);
    host::Worksheet& sheet = app.addWorkbook().sheet(1);
    SheetBuilder(sheet, script, setup & 4).build();
    const wizard::PricedSheet positions = wizard::readPricedSheet(sheet, bidData.firstPositionRow);

    for (wizard::BidFormat format : {wizard::BidFormat::D84, wizard::BidFormat::P84, wizard::BidFormat::X84}) {
        const bool xml = format == wizard::BidFormat::X84;
        const wizard::Bid bid =
            wizard::checkBid(positions, format, bidData, settings.locale, xml ? &x83.positions : nullptr);
        checkSums(bid, positions, bidData);
        if (bid.hasErrors()) continue;

        bool whole = true;
        switch (format) {
        case wizard::BidFormat::D84: {
            const std::string file = runWriter<wizard::D84Writer>(bid, bidData, settings, whole);
            checkD84(file, bid, whole);
            if (!whole) violated("D84 stopped on a bid the check passed", tail(file));
            break;
        }
        case wizard::BidFormat::P84: {
            const std::string file = runWriter<wizard::P84Writer>(bid, bidData, settings, whole);
            checkP84(file, bid, whole);
            if (!whole) violated("P84 stopped on a bid the check passed", tail(file));
            break;
        }
        case wizard::BidFormat::X84: {
            const std::string file = runWriter<wizard::X84Writer>(bid, bidData, settings, whole);
            // The X84 stops before a byte is written: a tender that does not fit the sheet.
            if (!whole && !file.empty()) violated("X84 stopped after writing", file.substr(0, 200));
            if (whole) checkX84(file, bid);
            break;
        }
        }
    }
    return 0;
}
