#include "wizard/gaeb90/d84_writer.hpp"

#include "wizard/entry_checks.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"

#include <array>
#include <cstdio>

namespace wizard {

namespace {

// A text cell holding one of these is a kind label or an area title of the converter.
constexpr std::string_view kTextRowMarkers[] = {"*** Normalposition", "*** Bedarfsposition",   "*** Alternativposition",
                                                "*** Grundposition",  "*** Leitende Position", "LV-Gruppe",
                                                "LV-Bereich",         "Unterbereich"};
// The position row's own text is checked against the same labels but for "LV-Bereich".
constexpr std::string_view kShortTextMarkers[] = {
    "*** Normalposition", "*** Bedarfsposition", "*** Alternativposition", "*** Grundposition", "*** Leitende Position",
    "LV-Gruppe",          "Unterbereich"};

constexpr int kTextWidth = 55;
constexpr const char* kStopTail = "\n\nProgrammabbruch!";

// The header records as data: each field is a value of the bid and its width. Text values
// go out in the OEM code page, blank-padded; fixed texts and the date as they stand.
enum class HeaderValue { Fixed, Bidder, Tender, Client, Currency, Date, Mask };
struct HeaderField {
    HeaderValue value;
    int width;
    std::string_view fixed = {};
};
struct HeaderRecord {
    std::string_view type;
    std::initializer_list<HeaderField> fields;
};
const std::array<HeaderRecord, 6> kHeaderRecords = {{
    {"00", {{HeaderValue::Fixed, 60, "        84L"}, {HeaderValue::Mask, 9}, {HeaderValue::Fixed, 3, "90 "}}},
    {"01", {{HeaderValue::Bidder, 40}, {HeaderValue::Fixed, 8}, {HeaderValue::Date, 8}, {HeaderValue::Fixed, 16}}},
    {"02", {{HeaderValue::Tender, 60}, {HeaderValue::Fixed, 12}}},
    {"03", {{HeaderValue::Client, 60}, {HeaderValue::Fixed, 12}}},
    {"04", {{HeaderValue::Bidder, 60}, {HeaderValue::Fixed, 12}}},
    {"08", {{HeaderValue::Currency, 6}, {HeaderValue::Currency, 6}, {HeaderValue::Fixed, 60}}},
}};

// The texts of a cell as the record 26 lines take them: one piece per line of the cell,
// since a line break inside a fixed-width record would break the file.
template <class F> void forEachCellLine(std::string_view text, F&& apply)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        apply(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

}  // namespace

D84Writer::D84Writer(const BidData& data, const WriterSettings& settings, const BidRun& run, std::ostream& out)
    : data_(data), settings_(settings), run_(run), out_(out)
{
}

std::string D84Writer::oz_schema(std::string_view position)
{
    std::string mask;
    std::string_view rest = position;
    for (char level : {'1', '2', '3', '4'}) {
        std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) break;
        mask.append(dot, level);
        rest.remove_prefix(dot + 1);
    }
    mask.append(rest.size(), 'P');
    if (mask.size() > 9) mask.resize(9);
    if (mask.size() < 9) {
        mask += 'I';
        mask.append(9 - mask.size(), '0');
    }
    return mask;
}

std::string D84Writer::make_posnr(std::string_view posnr)
{
    std::string digits;
    for (char c : posnr)
        if (c != '.') digits += c;
    return padChars(digits, 9);
}

std::string D84Writer::satzcount(long long satznr)
{
    std::string digits = std::to_string(satznr);
    if (digits.size() > 6) digits.resize(6);
    return std::string(6 - digits.size(), '0') + digits;
}

std::string D84Writer::ANSI2ASCII4(std::string_view text) const
{
    return common::fromUtf8(text, settings_.oemCodePage);
}

void D84Writer::writeRecord(const std::string& body)
{
    std::string line = body + satzcount(NextRecordNumber);
    // Every field was cut or padded to its width; a line of another length means a code
    // page that is not one byte a character, and such a file would be read wrong.
    if (line.size() != 80)
        throw common::EConvertError("Satz " + body.substr(0, 2) + " hat " + std::to_string(line.size()) +
                                    " statt 80 Zeichen (Codepage " + settings_.oemCodePage + ")");
    out_ << line << "\r\n";
    ++NextRecordNumber;
}

void D84Writer::write(const std::string& FirstOz)
{
    run_.stopOnFailure(-1, "Fehler beim Erstellen von Kopfdaten!\rProgrammabbruch", [&] { writeHeader(FirstOz); });
    run_.ui().setBusy(true);

    int TableRow = run_.findFirstOz(FirstOz);
    if (TableRow < 0)
        throw BidStop("Die erste Positionsnummer " + FirstOz + " wurde im csvReader nicht gefunden." + kStopTail);

    for (; TableRow < run_.rowCount(); ++TableRow) {
        run_.writeprogress(TableRow);
        bool hasOz = !run_.cell(0, TableRow).empty();
        bool hasQuantity = !run_.cell(2, TableRow).empty();
        bool hasUnit = !run_.cell(3, TableRow).empty();
        bool hasUnitPrice = !run_.cell(4, TableRow).empty();
        if (hasOz && hasQuantity) {
            if (!hasUnit || !hasUnitPrice) run_.stopAt(TableRow, "Fehlende Mengeneinheit oder E-Preis in der Zeile ");
            run_.checkOzShape(TableRow, FirstOz);
            int row = TableRow;
            run_.stopOnFailure(row, "Kritischer Verarbeitungsfehler, Typ 23\nin der Zeile ", [&] { create23csv(row); });
        }
        if (!hasOz && hasQuantity && hasUnit && hasUnitPrice)
            run_.stopAt(TableRow, "Fehlende Positionsnummer in der Zeile ");
        if (!hasOz && !run_.cell(1, TableRow).empty() && data_.TransferAllTexts) {
            int row = TableRow;
            run_.stopOnFailure(row, "Kritischer Verarbeitungsfehler, Typ 26\nin der Zeile ",
                               [&] { TableRow = create26csv(row); });
        }
        run_.showRow(TableRow);
    }
    create99csv(run_.rowCount() - 1);
    run_.ui().setBusy(false);
}

void D84Writer::writeHeader(const std::string& FirstOz)
{
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%04d", settings_.now.tm_mday % 100, (settings_.now.tm_mon + 1) % 100,
                  (settings_.now.tm_year + 1900) % 10000);
    for (const HeaderRecord& record : kHeaderRecords) {
        std::string body(record.type);
        for (const HeaderField& field : record.fields) {
            auto text = [&](const std::string& value) { return ANSI2ASCII4(padChars(value, field.width)); };
            switch (field.value) {
            case HeaderValue::Fixed: body += padChars(field.fixed, field.width); break;
            case HeaderValue::Bidder: body += text(data_.BidderName); break;
            case HeaderValue::Tender: body += text(data_.TenderName); break;
            case HeaderValue::Client: body += text(data_.ClientName); break;
            case HeaderValue::Currency: body += text(data_.CurrencyCode); break;
            case HeaderValue::Date: body += date; break;
            case HeaderValue::Mask: body += oz_schema(FirstOz); break;
            }
        }
        writeRecord(body);
    }
}

void D84Writer::create23csv(int row)
{
    std::string_view oz = run_.cell(0, row);
    if (pos_toolong(oz) > 9) run_.stopAt(row, "Positionsnummer mit mehr als 9 Stellen in der Zeile ");
    std::string_view unitPriceText = run_.cell(4, row);
    std::string_view totalText = run_.cell(5, row);
    bool negative = run_.negativePrices(row);
    std::string sign = negative ? "-" : " ";

    char decimal = settings_.locale.decimalSeparator;
    auto amount = [&](std::string_view text, int decimals, int width, const char* what, const char* name) {
        std::optional<long long> units;
        try {
            units = amountUnits(cleanAmount(common::utf8Prefix(text, 20), decimal), settings_.locale, decimals);
        } catch (const std::exception& e) {
            run_.stopAt(row, std::string("Fehler bei der Verarbeitung des ") + what + ".\n\n" +
                                 common::describeError(e) + "\n\nin der Zeile ");
        }
        std::string digits = zeroPadded(units.value_or(0), width);
        if (static_cast<int>(digits.size()) > width)
            run_.stopAt(row, std::string(name) + " " + std::string(text) +
                                 " hat mehr Stellen, als die D84-Datei fasst (" + std::to_string(width - decimals) +
                                 " vor dem Komma),\nin der Zeile ");
        return std::pair{digits, units.value_or(0)};
    };
    auto [unitPrice, unitCents] = amount(unitPriceText, 3, 11, "Einzelpreises", "Der E-Preis");
    auto [total, totalCents] = amount(totalText, 2, 12, "Gesamtpreises", "Der G-Preis");
    (void)unitCents;
    netTotalCents_ += negative ? -totalCents : totalCents;

    writeRecord("23" + ANSI2ASCII4(make_posnr(oz)) + sign + unitPrice + sign + total + std::string(38, ' '));
    if (data_.TransferAllTexts) Kurztexte(row);
}

void D84Writer::Kurztexte(int row)
{
    std::string_view text = run_.cell(1, row);
    if (text.empty() || holdsMarker(common::utf8Prefix(text, kTextWidth), kShortTextMarkers)) return;
    LangText26(text, row);
}

int D84Writer::create26csv(int row)
{
    const int first = row;
    for (; row < run_.rowCount(); ++row) {
        if (!run_.isTextRow(row)) break;
        std::string_view text = common::trimSpaceAndControls(run_.cell(1, row));
        if (!text.empty() && !holdsMarker(text, kTextRowMarkers)) LangText26(text, row);
        run_.showRow(row);
        run_.writeprogress(row);
    }
    // The row loop's own step lands on the row that ended the text; a text that ended at
    // once must not send the loop back onto the same row.
    return row > first ? row - 1 : first;
}

void D84Writer::writeTextRecord(std::string_view line)
{
    writeRecord("26   " + ANSI2ASCII4(padChars(line, kTextWidth)) + std::string(14, ' '));
}

void D84Writer::LangText26(std::string_view textzeile0, int)
{
    forEachCellLine(textzeile0, [&](std::string_view piece) {
        std::string_view t = common::trimSpaceAndControls(piece);
        while (common::codePointCount(t) > kTextWidth) {
            std::string_view head = common::utf8Prefix(t, kTextWidth);
            std::size_t blank = head.rfind(' ');
            // A remainder without a blank in its first 55 characters is cut hard there, so
            // that no text is lost.
            std::size_t take = blank == std::string_view::npos ? head.size() : blank + 1;
            std::string_view line = common::trimSpaceAndControls(t.substr(0, take));
            if (!line.empty()) {
                writeTextRecord(line);
                run_.ui().pumpMessages();
            }
            t.remove_prefix(take);
        }
        t = common::trimSpaceAndControls(t);
        if (!t.empty()) writeTextRecord(t);
    });
}

void D84Writer::create99csv(int lastRow)
{
    // Gross = net × (100 + VAT) / 100, rounded half away from zero to the cent.
    long long hundredths = netTotalCents_ * (100 + data_.VatPercent);
    long long grossCents = hundredths >= 0 ? (hundredths + 50) / 100 : -((-hundredths + 50) / 100);
    std::string net = zeroPadded(netTotalCents_, 12);
    std::string gross = zeroPadded(grossCents, 12);
    if (netTotalCents_ < 0 || net.size() > 12 || gross.size() > 12) {
        int row = run_.sheetRow(lastRow < 0 ? 0 : lastRow);
        throw BidStop("Die Angebotssumme ist negativ oder hat mehr als 12 Stellen und passt nicht in die D84-Datei.\n"
                      "Zeile " +
                          std::to_string(row) + kStopTail,
                      row);
    }
    // The rate goes out times 100 in four digits: 19 % is 1900, 7 % is 0700.
    std::string vat = zeroPadded(static_cast<long long>(data_.VatPercent) * 100, 4);
    if (data_.VatPercent < 0 || vat.size() > 4)
        throw BidStop("Mehrwertsteuersatz " + std::to_string(data_.VatPercent) + " % ist ungültig." + kStopTail);
    writeRecord("99" + gross + std::string(7, ' ') + vat + net + std::string(37, ' '));
}

}  // namespace wizard
