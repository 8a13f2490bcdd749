#include "wizard/gaeb90/d84_writer.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"

#include <array>
#include <cstdio>

namespace wizard {

namespace {

constexpr int kTextWidth = 55;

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

D84Writer::D84Writer(const BidWriting& writing) : w_(writing) {}

std::string D84Writer::ozMask(std::string_view oz)
{
    std::string mask;
    std::string_view rest = oz;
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

std::string D84Writer::ozField(std::string_view oz) { return padChars(withoutDots(oz), 9); }

std::string D84Writer::recordNumberText(long long number)
{
    std::string digits = std::to_string(number);
    if (digits.size() > 6) digits.resize(6);
    return std::string(6 - digits.size(), '0') + digits;
}

std::string D84Writer::toOem(std::string_view text) const { return common::fromUtf8(text, w_.settings.oemCodePage); }

void D84Writer::writeRecord(const std::string& body)
{
    std::string line = body + recordNumberText(nextRecordNumber_);
    // Every field was cut or padded to its width; a line of another length means a code
    // page that is not one byte a character, and such a file would be read wrong.
    if (line.size() != 80)
        throw common::EConvertError("Satz " + body.substr(0, 2) + " hat " + std::to_string(line.size()) +
                                    " statt 80 Zeichen (Codepage " + w_.settings.oemCodePage + ")");
    w_.out << line << "\r\n";
    ++nextRecordNumber_;
}

void D84Writer::write()
{
    writeHeader();
    w_.ui.setBusy(true);
    for (std::size_t i = 0; i < w_.bid.lines.size(); ++i) {
        w_.progress(i);
        const BidLine& line = w_.bid.lines[i];
        writePriceRecord(line);
        if (w_.data.transferAllTexts) writeTexts(*line.position);
    }
    writeClosingRecord();
    w_.ui.setBusy(false);
}

void D84Writer::writeHeader()
{
    const std::tm& now = w_.settings.now;
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%04d", now.tm_mday % 100, (now.tm_mon + 1) % 100,
                  (now.tm_year + 1900) % 10000);
    for (const HeaderRecord& record : kHeaderRecords) {
        std::string body(record.type);
        for (const HeaderField& field : record.fields) {
            auto text = [&](const std::string& value) { return toOem(padChars(value, field.width)); };
            switch (field.value) {
            case HeaderValue::Fixed: body += padChars(field.fixed, field.width); break;
            case HeaderValue::Bidder: body += text(w_.data.bidderName); break;
            case HeaderValue::Tender: body += text(w_.data.tenderName); break;
            case HeaderValue::Client: body += text(w_.data.clientName); break;
            case HeaderValue::Currency: body += text(w_.data.currencyCode); break;
            case HeaderValue::Date: body += date; break;
            case HeaderValue::Mask: body += ozMask(w_.bid.firstOz); break;
            }
        }
        writeRecord(body);
    }
}

void D84Writer::writePriceRecord(const BidLine& line)
{
    // One sign column before each amount; a total left blank says the position has none.
    const std::string sign = line.unitPriceMills < 0 ? "-" : " ";
    std::string total(13, ' ');
    if (line.totalCents) total = (*line.totalCents < 0 ? "-" : " ") + zeroPadded(*line.totalCents, 12);
    writeRecord("23" + toOem(ozField(line.position->oz)) + sign + zeroPadded(line.unitPriceMills, 11) + total +
                std::string(38, ' '));
}

void D84Writer::writeTexts(const BidPosition& position)
{
    if (!position.shortText.empty()) writeTextLines(position.shortText);
    for (const std::string& text : position.textRows) writeTextLines(text);
}

void D84Writer::writeTextRecord(std::string_view line)
{
    writeRecord("26   " + toOem(padChars(line, kTextWidth)) + std::string(14, ' '));
}

void D84Writer::writeTextLines(std::string_view text)
{
    forEachCellLine(text, [&](std::string_view piece) {
        std::string_view t = common::trimSpaceAndControls(piece);
        // Measured by the first 55 characters only, so a long cell is cut in one pass.
        for (std::string_view head = common::utf8Prefix(t, kTextWidth); head.size() < t.size();
             head = common::utf8Prefix(t, kTextWidth)) {
            std::size_t blank = head.rfind(' ');
            // A remainder without a blank in its first 55 characters is cut hard there, so
            // that no text is lost.
            std::size_t take = blank == std::string_view::npos ? head.size() : blank + 1;
            std::string_view line = common::trimSpaceAndControls(t.substr(0, take));
            if (!line.empty()) {
                writeTextRecord(line);
                w_.ui.pumpMessages();
            }
            t.remove_prefix(take);
        }
        t = common::trimSpaceAndControls(t);
        if (!t.empty()) writeTextRecord(t);
    });
}

void D84Writer::writeClosingRecord()
{
    // The check refused a negative sum and one beyond twelve digits before anything was written.
    std::string net = zeroPadded(w_.bid.netCents, 12);
    std::string gross = zeroPadded(w_.bid.grossCents, 12);
    // The rate goes out with two implied decimals in four digits: 19 % is 1900, 7 % is
    // 0700, 7,5 % is 0750.
    const long long vatHundredths = w_.data.vatPercent.hundredths();
    std::string vat = zeroPadded(vatHundredths, 4);
    if (w_.bid.netCents < 0 || net.size() > 12 || gross.size() > 12 || vatHundredths < 0 || vat.size() > 4)
        throw BidStop("Die Angebotssumme oder der Mehrwertsteuersatz passt nicht in die D84-Datei.\n\nProgrammabbruch!");
    writeRecord("99" + gross + std::string(7, ' ') + vat + net + std::string(37, ' '));
}

}  // namespace wizard
