/*
 * Writes the GAEB 2000 bid file. writeHeader emits the fixed GAEBInfo, project, award and address
 * sections, and an LVInfo mask derived from the first ordinal number. writePosition then emits
 * each bid line, and write closes the sections left open. Every output line passes through line(),
 * which converts it to the ANSI code page and appends CR LF; field() wraps a value between its key
 * and [end]. Entered names, numbers and texts go through escapeBrackets. The writer keeps only a
 * reference to the BidWriting, so that object must outlive it.
 */
#include "wizard/gaeb2000/p84_writer.hpp"

#include "wizard/date_text.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"
#include "lumvaro_version.hpp"

namespace wizard {

namespace {

// The widest Kurztext, in characters; a longer short text also goes into the long text.
constexpr int kShortTextWidth = 55;

// The currencies a bidder names in step 2, by code or name in any letter case.
constexpr std::pair<std::string_view, std::string_view> kCurrencies[] = {
    {"EUR", "Euro"},
    {"CHF", "Schweizer Franken"},
    {"USD", "US-Dollar"},
    {"GBP", "Pfund Sterling"},
};

// Line breaks of a cell as the file's own: CR LF.
std::string withCrLf(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR directly followed by LF counts as one break, so "a\r\nb", "a\rb" and "a\nb" all
            // become "a\r\nb", while "a\n\rb" holds two breaks.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Currency currencyOf(std::string_view entry)
{
    // Matching ignores surrounding blanks and control characters and ASCII letter case: "eur", "
    // Euro " and "€" all give EUR and Euro.
    std::string upper = common::asciiUpper(common::trimSpaceAndControls(entry));
    for (auto [code, name] : kCurrencies)
        if (upper == code || upper == common::asciiUpper(name) || (code == "EUR" && upper == "€"))
            return {std::string(code), std::string(name)};
    // An unknown entry keeps its own letter case, trimmed, as both code and name.
    std::string text(common::trimSpaceAndControls(entry));
    return {text, text};
}

P84Writer::P84Writer(const BidWriting& writing) : w_(writing) {}

OzLevels P84Writer::ozLevels(std::string_view oz)
{
    OzLevels levels;
    // At most seven dots are consumed; any further dots stay in the position part.
    for (int& length : levels.levelLengths) {
        std::size_t dot = oz.find('.');
        if (dot == std::string_view::npos) break;
        // A level's length is its byte count before the dot, while the position's length below is
        // counted in code points.
        length = static_cast<int>(dot);
        oz.remove_prefix(dot + 1);
    }
    levels.positionLength = static_cast<int>(common::codePointCount(oz));
    return levels;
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

void P84Writer::line(std::string_view text) { w_.out << common::fromUtf8(text, w_.settings.ansiCodePage) << "\r\n"; }

void P84Writer::field(std::string_view key, std::string_view value)
{
    line("[" + std::string(key) + "]" + std::string(value) + "[end]");
}

std::string P84Writer::amount(long long units, int integerDigits, int decimals) const
{
    // The separator goes in `decimals` characters from the end of the padded digits, and the sign
    // goes in front of everything.
    std::string digits = zeroPadded(units, integerDigits + decimals);
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, w_.settings.locale.decimalSeparator);
    return (units < 0 ? "-" : "") + digits;
}

void P84Writer::write()
{
    // The header leaves GAEB, Vergabe, LV and LVBereich open; the four end lines after the last
    // position close them, innermost first.
    writeHeader();
    w_.ui.setBusy(true);
    for (std::size_t i = 0; i < w_.bid.lines.size(); ++i) {
        // progress receives the index before each position is written.
        w_.progress(i);
        writePosition(w_.bid.lines[i]);
    }
    for (const char* end : {"#end[LVBereich]", "#end[LV]", "#end[Vergabe]", "#end[GAEB]"}) line(end);
    w_.ui.setBusy(false);
}

void P84Writer::writeHeader()
{
    const WriterSettings& settings = w_.settings;
    const BidData& data = w_.data;
    // The date is cut to 10 characters and the time to 5, so "09:05:00" becomes "09:05".
    std::string date(common::utf8Prefix(formatDateTime(settings.locale.shortDateFormat, settings.now), 10));
    std::string time(common::utf8Prefix(formatDateTime(settings.locale.longTimeFormat, settings.now), 5));
    // Cutting happens before escaping, so an escaped bracket can make the value longer than
    // `count`.
    auto cut = [](const std::string& value, std::size_t count) {
        return escapeBrackets(common::utf8Prefix(value, count));
    };
    const Currency currency = currencyOf(data.currencyCode);

    line("#begin[GAEB]");
    line("#begin[GAEBInfo]");
    field("Version", "1.2");
    field("VersMon", "3");
    field("VersJahr", "2002");
    field("Datum", date);
    field("Uhrzeit", time);
    field("ProgSystem", "Bietvaro");
    field("ProgName", "Version " LUMVARO_VERSION);
    field("Zeichensatz", "ANSI");
    line("#end[GAEBInfo]");
    line("#begin[PrjInfo]");
    // Name carries the whole tender name; Bez carries at most 60 characters here and 40 in LVInfo.
    field("Name", escapeBrackets(data.tenderName));
    field("Bez", cut(data.tenderName, 60));
    field("Wae", escapeBrackets(currency.code));
    field("WaeBez", escapeBrackets(currency.name));
    line("#end[PrjInfo]");
    line("#begin[Vergabe]");
    field("DP", "84");
    line("#begin[VergabeInfo]");
    field("Wae", escapeBrackets(currency.code));
    field("WaeBez", escapeBrackets(currency.name));
    line("#end[VergabeInfo]");
    // AG takes the client's name and AN the bidder's; each address gets the fixed postcode "X".
    for (auto [section, name] : {std::pair{"AG", &data.clientName}, std::pair{"AN", &data.bidderName}}) {
        line(std::string("#begin[") + section + "]");
        line("#begin[Adresse]");
        field("Name1", cut(*name, 60));
        field("PLZ", "X");
        line("#end[Adresse]");
        line(std::string("#end[") + section + "]");
    }
    line("#begin[LV]");
    line("#begin[LVInfo]");
    field("Name", escapeBrackets(data.tenderName));
    field("Bez", cut(data.tenderName, 40));
    field("Datum", date);
    field("KurzLang", "1");

    OzLevels levels = ozLevels(w_.bid.firstOz);
    auto glied = [&](const std::string& type, const std::string& name, int length) {
        line("#begin[LVGlied]");
        field("Typ", type);
        field("Bez", name);
        field("Laenge", std::to_string(length));
        line("#end[LVGlied]");
    };
    // Only levels of nonzero length get an LVGlied, named Ebene1, Ebene2 and so on by their index.
    // The Index level of length 1 follows in every case.
    for (std::size_t k = 0; k < levels.levelLengths.size(); ++k)
        if (levels.levelLengths[k] > 0) glied("LVStufe", "Ebene" + std::to_string(k + 1), levels.levelLengths[k]);
    if (levels.positionLength > 0) glied("Position", "", levels.positionLength);
    glied("Index", "", 1);

    // A whole rate as digits ("19"); one with a decimal place in the file's own decimal
    // form, as [EP] and [GB] carry theirs ("7,5").
    field("USt", std::string(common::utf8Prefix(data.vatPercent.text(settings.locale.decimalSeparator), 4)));
    // The gross sum in cents goes out with two decimals and at least one whole digit.
    field("SummeBrutto", amount(w_.bid.grossCents, 1, 2));
    line("#end[LVInfo]");
    line("#begin[LVBereich]");
    // The area's number is the first level of the first ordinal number: "01.02.03.0010" gives
    // "01". A number without dots has a first level of 0 and so an empty OZ.
    field("OZ", escapeBrackets(
                    common::utf8Prefix(w_.bid.firstOz, static_cast<std::size_t>(levels.levelLengths[0]))));
    field("Bez", "*");
}

void P84Writer::writePosition(const BidLine& bidLine)
{
    const BidPosition& position = *bidLine.position;
    line("#begin[Position]");
    // Dots are dropped from the position's number.
    field("OZ", escapeBrackets(withoutDots(position.oz)));
    // Unit prices are in mills, with three decimals and at least eight whole digits; totals are in
    // cents, with two decimals and at least ten.
    field("EP", amount(bidLine.unitPriceMills, 8, 3));
    if (bidLine.totalCents) field("GB", amount(*bidLine.totalCents, 10, 2));
    // Texts go out only when transferAllTexts is set. Beschreibung is then written even when the
    // short text and the rows are all empty.
    if (w_.data.transferAllTexts) writeTexts(position);
    line("#end[Position]");
}

void P84Writer::writeTexts(const BidPosition& position)
{
    std::string longText;
    line("#begin[Beschreibung]");
    if (!position.shortText.empty()) {
        // A short text is a single line of at most 55 characters; a longer one or one of
        // several lines also opens the long text whole, so that nothing of it is lost.
        std::string_view text = position.shortText;
        // The first line ends at the first CR or LF.
        std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
        field("Kurztext", escapeBrackets(common::utf8Prefix(firstLine, kShortTextWidth)));
        // "Mauerwerk\nKS 24" gives the Kurztext "Mauerwerk" and the Langtext "\r\nMauerwerk\r\nKS
        // 24".
        if (firstLine.size() != text.size() || common::codePointCount(firstLine) > kShortTextWidth)
            longText = "\r\n" + withCrLf(text);
    }
    // Each text row is appended after a CR LF, so the long text always begins with a line break.
    for (const std::string& text : position.textRows) longText += "\r\n" + withCrLf(text);
    // Escaping happens after joining, and the long text is written only when it holds something.
    if (!longText.empty()) field("Langtext", escapeBrackets(longText));
    line("#end[Beschreibung]");
}

}  // namespace wizard
