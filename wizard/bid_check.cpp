#include "wizard/bid_check.hpp"

#include "wizard/bid_writer.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/gaebxml/tender_bill.hpp"

#include "common/text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace wizard {

namespace {

using Severity = BidFinding::Severity;

// The widths of the amounts a format carries, in digits before the decimal separator.
struct AmountLimits {
    BidFormat format;
    int unitPriceDigits;
    int totalDigits;
    int sumDigits;
};
constexpr AmountLimits kAmountLimits[] = {
    {BidFormat::D84, 8, 10, 10},
    {BidFormat::P84, 15, 16, 16},  // a field of 20 characters: sign, digits, separator, decimals
    {BidFormat::X84, 10, 11, 11},  // the decimals of 13 digits: unit price 3 decimals, totals 2
};

const AmountLimits& limitsOf(BidFormat format)
{
    for (const AmountLimits& limits : kAmountLimits)
        if (limits.format == format) return limits;
    return kAmountLimits[0];
}

bool fits(long long units, int decimals, int digits)
{
    // Past 18 digits no amount that was counted at all can reach the limit.
    if (digits <= 0 || digits + decimals > 18) return true;
    long long limit = 1;
    for (int i = 0; i < digits + decimals; ++i) limit *= 10;
    return (units < 0 ? -units : units) < limit;
}

/// The number of dots: the area levels of an ordinal number.
int dotCount(std::string_view oz) { return static_cast<int>(std::count(oz.begin(), oz.end(), '.')); }

/// A part of an ordinal number as order compares it: without blanks and padding zeros; a
/// part of digits counts as a number of at least 20 digits, so that "9" comes before "10".
struct OrderPart {
    std::string_view text;
    std::size_t padding = 0;

    explicit OrderPart(std::string_view part)
    {
        part = common::trimSpaceAndControls(part);
        std::size_t firstKept = part.find_first_not_of('0');
        text = firstKept == std::string_view::npos ? (part.empty() ? part : std::string_view("0")) : part.substr(firstKept);
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && text.size() < 20) padding = 20 - text.size();
    }
    std::size_t size() const { return padding + text.size(); }
    char at(std::size_t i) const { return i < padding ? '0' : text[i - padding]; }
};

int compareParts(const OrderPart& a, const OrderPart& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a.at(i) != b.at(i)) return static_cast<unsigned char>(a.at(i)) < static_cast<unsigned char>(b.at(i)) ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

/// Whether ordinal number `a` comes before `b` in the order of a bill, part by part.
bool comesBefore(std::string_view a, std::string_view b)
{
    for (;;) {
        const std::size_t dotA = a.find('.'), dotB = b.find('.');
        if (int order = compareParts(OrderPart(a.substr(0, dotA)), OrderPart(b.substr(0, dotB))); order != 0)
            return order < 0;
        if (dotA == std::string_view::npos || dotB == std::string_view::npos)
            return dotA == std::string_view::npos && dotB != std::string_view::npos;
        a.remove_prefix(dotA + 1);
        b.remove_prefix(dotB + 1);
    }
}

std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

class BidChecker {
public:
    BidChecker(const PricedSheet& sheet, BidFormat format, const BidData& data, const common::LocaleSettings& locale)
        : sheet_(sheet), format_(format), data_(data), locale_(locale), limits_(limitsOf(format))
    {
    }

    Bid run(const std::vector<TenderPosition>* tender)
    {
        bid_.sheet = &sheet_;
        if (sheet_.positions.empty()) {
            add(Severity::Error, sheet_.firstRow, "",
                "Ab dieser Zeile steht keine Position (Ordnungszahl in Spalte A mit Menge, Einheit oder Preis).");
            return std::move(bid_);
        }
        bid_.firstOz = sheet_.positions.front().oz;
        seenRows_.reserve(sheet_.positions.size());
        bid_.lines.reserve(sheet_.positions.size());
        for (const BidPosition& above : sheet_.aboveFirstRow)
            add(Severity::Note, above.sheetRow, above.oz,
                "steht über der ersten Angebotsposition (Zeile " + std::to_string(sheet_.firstRow) +
                    ") und geht nicht ins Angebot.");
        const BidPosition* previous = nullptr;
        for (const BidPosition& position : sheet_.positions) {
            checkNumber(position, previous);
            previous = &position;
            takePosition(position);
        }
        reportStrayRows();
        sumUp();
        if (tender) compareWithTender(*tender);
        std::stable_sort(bid_.findings.begin(), bid_.findings.end(), [](const BidFinding& a, const BidFinding& b) {
            if (a.isError() != b.isError()) return a.isError();
            return a.sheetRow < b.sheetRow;
        });
        return std::move(bid_);
    }

private:
    void add(Severity severity, int row, std::string oz, std::string text)
    {
        bid_.findings.push_back({severity, row, std::move(oz), std::move(text)});
    }

    std::string amount(long long units, int decimals) const { return amountText(units, decimals, locale_); }
    std::string number(double value) const { return locale_.floatToStr(value); }

    void checkNumber(const BidPosition& p, const BidPosition* previous)
    {
        if (auto [at, fresh] = seenRows_.emplace(std::string(common::trimSpaces(p.oz)), p.sheetRow); !fresh)
            add(Severity::Error, p.sheetRow, p.oz,
                "Die Ordnungszahl steht schon in der Zeile " + std::to_string(at->second) +
                    ". Jede Position darf nur einmal im Angebot stehen.");
        if (std::any_of(p.oz.begin(), p.oz.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }))
            add(Severity::Error, p.sheetRow, p.oz, "Die Ordnungszahl enthält einen Zeilenumbruch oder ein Steuerzeichen.");
        if (format_ == BidFormat::D84 && needsLongFormat(p.oz))
            add(Severity::Error, p.sheetRow, p.oz,
                "Die Ordnungszahl hat mehr als 9 Stellen oder mehr als vier Stufen und passt nicht in eine "
                "D84-Datei; sie verlangt eine P84-Datei (GAEB 2000).");
        else if (format_ != BidFormat::X84 && !sameOzShape(p.oz, bid_.firstOz))
            add(Severity::Error, p.sheetRow, p.oz,
                "Die Ordnungszahl ist anders gegliedert als die erste (" + bid_.firstOz +
                    ") und käme in der Angebotsdatei als andere Nummer an.");
        if (format_ == BidFormat::P84 && ozLengthWithoutDots(p.oz) > 100)
            add(Severity::Error, p.sheetRow, p.oz, "Die Ordnungszahl hat mehr als 100 Stellen.");
        if (previous && comesBefore(p.oz, previous->oz))
            add(Severity::Note, p.sheetRow, p.oz,
                "steht nach " + previous->oz + " (Zeile " + std::to_string(previous->sheetRow) +
                    "), obwohl ihre Ordnungszahl kleiner ist: die Zeilen sind nicht in der Reihenfolge des LV.");
    }

    /// Stops on a number cell that holds text or an error value; true when the cell may be read.
    bool readable(const BidPosition& p, const CellNumber& cell, const char* what)
    {
        if (cell.state == CellNumber::State::Text) {
            add(Severity::Error, p.sheetRow, p.oz,
                std::string("In der Spalte ") + what + " steht der Text " + inQuotes(cell.text) +
                    ", keine Zahl. Bitte eine Zahl eintragen oder die Zelle leeren.");
            return false;
        }
        if (cell.state == CellNumber::State::Error && cell.text.starts_with('=')) {
            add(Severity::Error, p.sheetRow, p.oz,
                std::string("In der Spalte ") + what + " steht die Formel " + cell.text +
                    ", deren Ergebnis nicht vorliegt. Bitte die Arbeitsmappe im Tabellenprogramm neu berechnen "
                    "und speichern.");
            return false;
        }
        if (cell.state == CellNumber::State::Error) {
            add(Severity::Error, p.sheetRow, p.oz,
                std::string("Die Spalte ") + what + " zeigt den Fehlerwert " + cell.text + ".");
            return false;
        }
        return true;
    }

    void takePosition(const BidPosition& p)
    {
        bool ok = readable(p, p.quantity, "Menge");
        ok = readable(p, p.unitPrice, "E-Preis") && ok;
        ok = readable(p, p.total, "G-Preis") && ok;
        if (!ok) return;

        const bool hasQuantity = p.quantity.isNumber();
        if (p.unitPrice.isBlankOrZero()) {
            if (common::positions_sheet::isOptional(p.kind)) {
                add(Severity::Note, p.sheetRow, p.oz,
                    std::string(common::positions_sheet::kindName(p.kind)) +
                        " ohne Einheitspreis: geht nicht ins Angebot.");
                return;
            }
            add(Severity::Note, p.sheetRow, p.oz,
                std::string(hasQuantity ? "" : "ohne Menge und ") + "ohne Einheitspreis: geht mit dem Preis 0 ins Angebot.");
        }
        if (hasQuantity && p.unit.empty() && !p.unitPrice.isBlankOrZero())
            add(Severity::Error, p.sheetRow, p.oz, "Die Position hat eine Menge, aber keine Mengeneinheit (Spalte D).");

        BidLine line;
        line.position = &p;
        const double unitPrice = p.unitPrice.isNumber() ? p.unitPrice.value : 0.0;
        std::optional<long long> mills = roundedUnits(unitPrice, 3);
        if (!std::isfinite(unitPrice)) {
            add(Severity::Error, p.sheetRow, p.oz, "Der E-Preis ist keine endliche Zahl.");
            return;
        }
        if (!mills || !fits(*mills, 3, limits_.unitPriceDigits)) {
            add(Severity::Error, p.sheetRow, p.oz,
                "Der E-Preis " + number(unitPrice) + " hat mehr Stellen, als die Angebotsdatei fasst (" +
                    std::to_string(limits_.unitPriceDigits) + " vor dem Komma).");
            return;
        }
        line.unitPriceMills = *mills;
        if (std::fabs(static_cast<double>(*mills) / 1000.0 - unitPrice) > 1e-9 * std::max(1.0, std::fabs(unitPrice)))
            add(Severity::Note, p.sheetRow, p.oz,
                "Der E-Preis " + number(unitPrice) + " hat mehr als drei Nachkommastellen und geht gerundet als " +
                    amount(*mills, 3) + " ins Angebot.");
        if (unitPrice < 0) add(Severity::Note, p.sheetRow, p.oz, "negativer Preis: " + amount(*mills, 3) + ".");

        if (!hasQuantity && !p.unitPrice.isBlankOrZero())
            add(Severity::Note, p.sheetRow, p.oz,
                "bepreist, aber ohne Menge: geht mit dem Einheitspreis und ohne Gesamtpreis ins Angebot.");
        if (hasQuantity && p.carriesTotal()) {
            std::optional<long long> quantityMills = roundedUnits(p.quantity.value, 3);
            if (!quantityMills) {
                add(Severity::Error, p.sheetRow, p.oz,
                    std::isfinite(p.quantity.value) ? "Die Menge " + number(p.quantity.value) + " ist zu groß."
                                                     : std::string("Die Menge ist keine endliche Zahl."));
                return;
            }
            std::optional<long long> cents = roundedProduct(*mills, *quantityMills, 10000);
            if (!cents || !fits(*cents, 2, limits_.totalDigits)) {
                add(Severity::Error, p.sheetRow, p.oz,
                    "Der Gesamtpreis " + amount(*mills, 3) + " × " + number(p.quantity.value) +
                        " hat mehr Stellen, als die Angebotsdatei fasst (" + std::to_string(limits_.totalDigits) +
                        " vor dem Komma).");
                return;
            }
            line.totalCents = *cents;
            if (p.total.isNumber() && std::fabs(p.total.value * 100.0 - static_cast<double>(*cents)) >= 1.0 - 1e-6)
                add(Severity::Note, p.sheetRow, p.oz,
                    "Der G-Preis der Tabelle (" + number(p.total.value) + ") weicht vom Gesamtpreis des Angebots ab: " +
                        amount(*mills, 3) + " × " + number(p.quantity.value) + " = " + amount(*cents, 2) + ".");
        } else if (!p.carriesTotal() && p.total.isNumber() && p.total.value != 0) {
            add(Severity::Note, p.sheetRow, p.oz,
                "Der G-Preis " + number(p.total.value) + " geht nicht ins Angebot: eine " +
                    common::positions_sheet::kindName(p.kind) + " trägt keinen Gesamtpreis und zählt in keiner Summe.");
        }
        if (line.unitPriceMills != 0) ++bid_.pricedCount;
        bid_.lines.push_back(line);
    }

    void reportStrayRows()
    {
        std::vector<const StrayRow*> texts;
        for (const StrayRow& row : sheet_.strayRows) {
            if (row.kind == StrayRow::Kind::PricedWithoutOz)
                add(Severity::Error, row.sheetRow, "",
                    "Die Zeile hat Menge, Mengeneinheit und E-Preis, aber keine Ordnungszahl (Spalte A).");
            else
                texts.push_back(&row);
        }
        if (texts.empty() || !data_.transferAllTexts) return;
        add(Severity::Note, texts.front()->sheetRow, "",
            std::to_string(texts.size()) + " Textzeilen (Zeile " + std::to_string(texts.front()->sheetRow) + " bis " +
                std::to_string(texts.back()->sheetRow) +
                ") stehen unter keiner Position, sondern alle unter der letzten; ist die Tabelle sortiert "
                "worden? Sie gehen nicht ins Angebot.");
    }

    void sumUp()
    {
        bool tooLarge = false;
        for (const BidLine& line : bid_.lines)
            if (line.totalCents && line.position->carriesTotal())
                tooLarge = __builtin_add_overflow(bid_.netCents, *line.totalCents, &bid_.netCents) || tooLarge;
        std::optional<long long> vat = roundedProduct(bid_.netCents, data_.vatPercent.tenths(), 1000);
        tooLarge = !vat || tooLarge || __builtin_add_overflow(bid_.netCents, *vat, &bid_.grossCents);
        bid_.vatCents = vat.value_or(0);
        if (tooLarge) {
            add(Severity::Error, 0, "", "Die Angebotssumme ist zu groß für jede Angebotsdatei.");
            return;
        }
        if (bid_.netCents < 0)
            add(Severity::Error, 0, "", "Die Angebotssumme ist negativ (" + amount(bid_.netCents, 2) + ").");
        if (!fits(bid_.grossCents, 2, limits_.sumDigits))
            add(Severity::Error, 0, "",
                "Die Angebotssumme " + amount(bid_.grossCents, 2) + " hat mehr Stellen, als die Angebotsdatei fasst.");
    }

    void compareWithTender(const std::vector<TenderPosition>& tender)
    {
        // Each sheet number with whether the tender has it; the first row of a number wins.
        struct SheetEntry {
            const BidPosition* position;
            bool inTender;
        };
        std::unordered_map<std::string, SheetEntry> inSheet;
        inSheet.reserve(sheet_.aboveFirstRow.size() + sheet_.positions.size());
        std::vector<SheetEntry*> entryOfPosition;
        entryOfPosition.reserve(sheet_.positions.size());
        for (const BidPosition& p : sheet_.aboveFirstRow) inSheet.try_emplace(gaebxml::ozKey(p.oz), SheetEntry{&p, false});
        for (const BidPosition& p : sheet_.positions)
            entryOfPosition.push_back(&inSheet.try_emplace(gaebxml::ozKey(p.oz), SheetEntry{&p, false}).first->second);
        for (const TenderPosition& t : tender) {
            auto found = inSheet.find(gaebxml::ozKey(t.oz));
            if (found == inSheet.end()) {
                add(Severity::Note, 0, t.oz, "Diese Position der Ausschreibung fehlt in der Arbeitsmappe.");
                continue;
            }
            found->second.inTender = true;
            const BidPosition& p = *found->second.position;
            const bool sheetHasQuantity = p.quantity.isNumber();
            if (t.quantity.has_value() != sheetHasQuantity ||
                (t.quantity && std::fabs(*t.quantity - p.quantity.value) > 0.0005))
                add(Severity::Note, p.sheetRow, p.oz,
                    "Die Menge wurde geändert: in der Ausschreibung " +
                        (t.quantity ? number(*t.quantity) : std::string("keine")) + ", in der Arbeitsmappe " +
                        (sheetHasQuantity ? number(p.quantity.value) : std::string("keine")) + ".");
            if (common::trimSpaceAndControls(t.unit) != common::trimSpaceAndControls(p.unit))
                add(Severity::Note, p.sheetRow, p.oz,
                    "Die Mengeneinheit wurde geändert: in der Ausschreibung " + inQuotes(t.unit) +
                        ", in der Arbeitsmappe " + inQuotes(p.unit) + ".");
        }
        for (std::size_t i = 0; i < sheet_.positions.size(); ++i)
            if (const BidPosition& p = sheet_.positions[i]; !entryOfPosition[i]->inTender)
                add(Severity::Note, p.sheetRow, p.oz, "Diese Position steht nicht in der Ausschreibung.");
    }

    const PricedSheet& sheet_;
    BidFormat format_;
    const BidData& data_;
    const common::LocaleSettings& locale_;
    const AmountLimits& limits_;
    std::unordered_map<std::string, int> seenRows_;
    Bid bid_;
};

}  // namespace

bool Bid::hasErrors() const
{
    return std::any_of(findings.begin(), findings.end(), [](const BidFinding& f) { return f.isError(); });
}

bool Bid::hasNotes() const
{
    return std::any_of(findings.begin(), findings.end(), [](const BidFinding& f) { return !f.isError(); });
}

Bid checkBid(const PricedSheet& sheet, BidFormat format, const BidData& data, const common::LocaleSettings& locale,
             const std::vector<TenderPosition>* tender)
{
    return BidChecker(sheet, format, data, locale).run(tender);
}

bool needsLongFormat(std::string_view oz) { return ozLengthWithoutDots(oz) > 9 || dotCount(oz) > 4; }

std::string findingLine(const BidFinding& finding)
{
    std::string line;
    if (finding.sheetRow > 0) line += "Zeile " + std::to_string(finding.sheetRow);
    if (!finding.oz.empty()) line += (line.empty() ? "OZ " : ", OZ ") + finding.oz;
    if (!line.empty()) line += ": ";
    line += finding.isError() ? "Fehler: " : "Hinweis: ";
    return line + finding.text;
}

std::string amountText(long long units, int decimals, const common::LocaleSettings& locale)
{
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += locale.thousandsSeparator;
        grouped += whole[i];
    }
    std::string text = (units < 0 ? "-" : "") + grouped;
    if (decimals > 0) text += locale.decimalSeparator + digits.substr(whole.size());
    return text;
}

std::optional<long long> roundedUnits(double value, int decimals)
{
    if (!std::isfinite(value)) return std::nullopt;
    double rounded = common::roundHalfAwayFromZero(value, decimals) * std::pow(10.0, decimals);
    // Beyond 18 digits no field could take it.
    if (!(std::fabs(rounded) < 9.0e17)) return std::nullopt;
    return std::llround(rounded);
}

std::optional<long long> roundedProduct(long long units, long long numerator, long long denominator)
{
    // Twice the width of the amounts, so a sum of cents times a rate cannot overflow.
    __extension__ typedef __int128 Wide;
    Wide product = static_cast<Wide>(units) * numerator;
    Wide half = denominator / 2;
    Wide magnitude = (product < 0 ? -product : product) + half;
    Wide rounded = magnitude / denominator;
    if (rounded > std::numeric_limits<long long>::max()) return std::nullopt;
    return static_cast<long long>(product < 0 ? -rounded : rounded);
}

}  // namespace wizard
