#include "wizard/gaeb2000/p84_writer.hpp"

#include "wizard/date_text.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"

namespace wizard {

namespace {

// A text cell holding one of these is a kind label or an area title of the converter.
constexpr std::string_view kRowMarkers[] = {"*** Normalposition", "*** Bedarfsposition",   "*** Alternativposition",
                                            "*** Grundposition",  "*** Leitende Position", "LV-Gruppe",
                                            "LV-Bereich",         "Unterbereich"};

constexpr int kShortTextWidth = 55;
constexpr int kNumberWidth = 100;
constexpr int kAmountWidth = 20;
constexpr const char* kStopTail = "\n\nProgrammabbruch!";

// Line breaks of a cell as the file's own: CR LF.
std::string withCrLf(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

P84Writer::P84Writer(const BidData& data, const WriterSettings& settings, const BidRun& run, std::ostream& out)
    : data_(data), settings_(settings), run_(run), out_(out)
{
}

OzLevels P84Writer::oz_schema(std::string_view oz)
{
    OzLevels levels;
    for (int& length : levels.LevelLengths) {
        std::size_t dot = oz.find('.');
        if (dot == std::string_view::npos) break;
        length = static_cast<int>(dot);
        oz.remove_prefix(dot + 1);
    }
    levels.PositionLength = static_cast<int>(common::codePointCount(oz));
    return levels;
}

std::string P84Writer::make_posnr(std::string_view posnr)
{
    std::string number;
    for (char c : posnr)
        if (c != '.') number += c;
    return number;
}

std::string P84Writer::escapeBrackets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '[')
            out += "&#91;";
        else if (c == ']')
            out += "&#93;";
        else
            out += c;
    }
    return out;
}

void P84Writer::line(std::string_view text) { out_ << common::fromUtf8(text, settings_.ansiCodePage) << "\r\n"; }

void P84Writer::field(std::string_view key, std::string_view value)
{
    line("[" + std::string(key) + "]" + std::string(value) + "[end]");
}

void P84Writer::write(const std::string& FirstOz)
{
    run_.stopOnFailure(-1, "Fehler beim Erstellen von Kopfdaten!\rProgrammabbruch", [&] { writeHeader(FirstOz); });
    run_.ui().setBusy(true);

    int TableRow = run_.findFirstOz(FirstOz);
    if (TableRow < 0)
        throw BidStop(std::string("Erste Positionsnummer wurde im csvreader nicht gefunden.") + kStopTail);

    while (TableRow < run_.rowCount()) {
        run_.writeprogress(TableRow);
        bool hasOz = !run_.cell(0, TableRow).empty();
        bool hasQuantity = !run_.cell(2, TableRow).empty();
        bool priced = !run_.cell(3, TableRow).empty() && !run_.cell(4, TableRow).empty();
        if (hasOz && hasQuantity) {
            if (!priced) run_.stopAt(TableRow, "Fehlende Mengeneinheit oder E-Preis in der Zeile ");
            run_.checkOzShape(TableRow, FirstOz);
            int row = TableRow;
            line("#begin[Position]");
            run_.stopOnFailure(row, "Position-Verarbeitungsfehler in der Zeile ", [&] { createPosition(row); });
            if (data_.TransferAllTexts) {
                run_.stopOnFailure(row, "Langtext-Verarbeitungsfehler \nin der Zeile ", [&] {
                    line("#begin[Beschreibung]");
                    std::string longTextStart;
                    createKurztexte(row, longTextStart);
                    run_.showRow(row + 1);
                    TableRow = createLangtexte(row + 1, longTextStart);
                    line("#end[Beschreibung]");
                });
            } else {
                TableRow = row + 1;
                // The position's text rows are passed over.
                while (TableRow < run_.rowCount() && run_.isTextRow(TableRow)) {
                    run_.showRow(TableRow);
                    run_.writeprogress(TableRow);
                    ++TableRow;
                }
            }
            line("#end[Position]");
            continue;
        }
        if (!hasOz && hasQuantity && priced) run_.stopAt(TableRow, "Fehlende Positionsnummer in der Zeile ");
        // A number without a quantity (an area's title, a position left unpriced by the
        // bill) and text rows without a position are passed over.
        run_.showRow(TableRow);
        ++TableRow;
    }
    for (const char* end : {"#end[LVBereich]", "#end[LV]", "#end[Vergabe]", "#end[GAEB]"}) line(end);
    run_.ui().setBusy(false);
}

void P84Writer::writeHeader(const std::string& FirstOz)
{
    std::string date(common::utf8Prefix(formatDateTime(settings_.locale.shortDateFormat, settings_.now), 10));
    std::string time(common::utf8Prefix(formatDateTime(settings_.locale.longTimeFormat, settings_.now), 5));
    auto cut = [](const std::string& value, std::size_t count) {
        return escapeBrackets(common::utf8Prefix(value, count));
    };

    line("#begin[GAEB]");
    line("#begin[GAEBInfo]");
    field("Version", "1.2");
    field("VersMon", "3");
    field("VersJahr", "2002");
    field("Datum", date);
    field("Uhrzeit", time);
    field("ProgSystem", "Bietvaro");
    field("ProgName", "Version 2.10.12");
    field("Zeichensatz", "ANSI");
    line("#end[GAEBInfo]");
    line("#begin[PrjInfo]");
    field("Name", cut(data_.TenderName, 8));
    field("Bez", cut(data_.TenderName, 60));
    field("Wae", "EURO");
    field("WaeBez", "EURO");
    line("#end[PrjInfo]");
    line("#begin[Vergabe]");
    field("DP", "84");
    line("#begin[VergabeInfo]");
    field("Wae", cut(data_.CurrencyCode, 6));
    field("WaeBez", escapeBrackets(data_.CurrencyCode) + "EURO");
    line("#end[VergabeInfo]");
    for (auto [section, name] : {std::pair{"AG", &data_.ClientName}, std::pair{"AN", &data_.BidderName}}) {
        line(std::string("#begin[") + section + "]");
        line("#begin[Adresse]");
        field("Name1", cut(*name, 60));
        field("PLZ", "X");
        line("#end[Adresse]");
        line(std::string("#end[") + section + "]");
    }
    line("#begin[LV]");
    line("#begin[LVInfo]");
    field("Name", cut(data_.TenderName, 8));
    field("Bez", cut(data_.TenderName, 40));
    field("Datum", date);
    field("KurzLang", "1");

    OzLevels levels = oz_schema(FirstOz);
    auto glied = [&](const std::string& type, const std::string& name, int length) {
        line("#begin[LVGlied]");
        field("Typ", type);
        field("Bez", name);
        field("Laenge", std::to_string(length));
        line("#end[LVGlied]");
    };
    for (std::size_t k = 0; k < levels.LevelLengths.size(); ++k)
        if (levels.LevelLengths[k] > 0) glied("LVStufe", "Ebene" + std::to_string(k + 1), levels.LevelLengths[k]);
    if (levels.PositionLength > 0) glied("Position", "", levels.PositionLength);
    glied("Index", "", 1);

    field("USt", std::string(common::utf8Prefix(std::to_string(data_.VatPercent), 4)));
    field("SummeBrutto", "");
    line("#end[LVInfo]");
    line("#begin[LVBereich]");
    field("OZ", escapeBrackets(common::utf8Prefix(FirstOz, static_cast<std::size_t>(levels.LevelLengths[0]))));
    field("Bez", "*");
}

void P84Writer::createPosition(int row)
{
    std::string number = make_posnr(run_.cell(0, row));
    if (common::codePointCount(number) > kNumberWidth)
        run_.stopAt(row, "Positionsnummer mit mehr als 100 Stellen in der Zeile ");
    std::string_view unitPriceText = run_.cell(4, row);
    std::string_view totalText = run_.cell(5, row);
    bool negative = run_.negativePrices(row);

    char decimal = settings_.locale.decimalSeparator;
    auto amount = [&](std::string_view text, int decimals, int integerDigits, const char* what) {
        std::optional<long long> units;
        try {
            units =
                amountUnits(cleanAmount(common::utf8Prefix(text, kAmountWidth), decimal), settings_.locale, decimals);
        } catch (const std::exception& e) {
            run_.stopAt(row, std::string("Fehler bei der Formatierung des ") + what + ".\n\n" +
                                 common::describeError(e) + "\n\nin der Zeile ");
        }
        if (!units) return "0" + std::string(1, decimal) + std::string(static_cast<std::size_t>(decimals), '0');
        std::string digits = zeroPadded(*units, integerDigits + decimals);
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, decimal);
        std::string value = (negative ? "-" : "") + digits;
        if (static_cast<int>(value.size()) > kAmountWidth)
            run_.stopAt(row,
                        std::string("Der Betrag ") + std::string(text) + " hat mehr als 20 Zeichen,\nin der Zeile ");
        return value;
    };
    std::string unitPrice = amount(unitPriceText, 3, 8, "Einzelpreises");
    std::string total = amount(totalText, 2, 10, "Gesamtpreises");
    // With nothing to read the fallback carries the sign as well, so both prices agree.
    if (negative && !unitPrice.starts_with('-')) unitPrice.insert(0, 1, '-');
    if (negative && !total.starts_with('-')) total.insert(0, 1, '-');

    field("OZ", escapeBrackets(number));
    field("EP", unitPrice);
    field("GB", total);
}

void P84Writer::createKurztexte(int row, std::string& longTextStart)
{
    std::string_view text = common::trimSpaceAndControls(run_.cell(1, row));
    if (text.empty() || holdsMarker(text, kRowMarkers)) return;
    // A short text is a single line of at most 55 characters; a longer one or one of
    // several lines also opens the long text whole, so that nothing of it is lost.
    std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    field("Kurztext", escapeBrackets(common::utf8Prefix(firstLine, kShortTextWidth)));
    if (firstLine.size() != text.size() || common::codePointCount(firstLine) > kShortTextWidth)
        longTextStart = "\r\n" + withCrLf(text);
}

int P84Writer::createLangtexte(int row, std::string text)
{
    for (; row < run_.rowCount(); ++row) {
        if (!run_.isTextRow(row)) break;
        std::string_view t = common::trimSpaceAndControls(run_.cell(1, row));
        if (!t.empty() && !holdsMarker(t, kRowMarkers)) text += "\r\n" + withCrLf(t);
        run_.showRow(row);
        run_.writeprogress(row);
    }
    if (!text.empty()) field("Langtext", escapeBrackets(text));
    return row;
}

}  // namespace wizard
