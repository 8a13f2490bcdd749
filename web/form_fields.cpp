#include "web/form_fields.hpp"

#include "wizard/entry_checks.hpp"

#include "common/command_line.hpp"

#include <algorithm>
#include <array>
#include <functional>

namespace web {

namespace {

// A switch of the converter's batch mode: the field sets the box to `whenSet` (its
// "--no-" twin to the other value).
struct ConvertSwitch {
    const char* field;
    bool converter::ConversionOptions::*box;
    bool whenSet;
};

constexpr std::array kConvertSwitches = {
    ConvertSwitch{"onlyshorttext", &converter::ConversionOptions::onlyShortText, true},
    ConvertSwitch{"longtexts", &converter::ConversionOptions::onlyShortText, false},
    ConvertSwitch{"notes", &converter::ConversionOptions::exportNotes, true},
    ConvertSwitch{"nonotes", &converter::ConversionOptions::exportNotes, false},
    ConvertSwitch{"faultylines", &converter::ConversionOptions::logFaultyLines, true},
    ConvertSwitch{"nofaultylines", &converter::ConversionOptions::logFaultyLines, false},
    ConvertSwitch{"round", &converter::ConversionOptions::roundPrices, true},
    ConvertSwitch{"noround", &converter::ConversionOptions::roundPrices, false},
    ConvertSwitch{"subtotals", &converter::ConversionOptions::createSubtotals, true},
    ConvertSwitch{"nosubtotals", &converter::ConversionOptions::createSubtotals, false},
    ConvertSwitch{"calccolumns", &converter::ConversionOptions::useCalcColumns, true},
    ConvertSwitch{"nocalccolumns", &converter::ConversionOptions::useCalcColumns, false},
};

// A text entry of the wizard's step 2 and the field that gives it.
struct BidText {
    const char* field;
    std::string wizard::BidData::*entry;
};

constexpr std::array kBidTexts = {
    BidText{"tendername", &wizard::BidData::tenderName},
    BidText{"client", &wizard::BidData::clientName},
    BidText{"bidder", &wizard::BidData::bidderName},
    BidText{"bidderstreet", &wizard::BidData::bidderStreet},
    BidText{"bidderpostcode", &wizard::BidData::bidderPostcode},
    BidText{"biddercity", &wizard::BidData::bidderCity},
    BidText{"currency", &wizard::BidData::currencyCode},
};

std::string quoted(const std::string& text) { return "„" + text + "“"; }

bool readCodePage(const FormFields& fields, const char* field, std::string& target, std::string& problem)
{
    auto found = fields.find(field);
    if (found == fields.end()) return true;
    if (!common::knownCodePage(found->second)) {
        problem = "Unbekannte Codepage im Feld " + quoted(field) + ": " + quoted(found->second) + ".";
        return false;
    }
    target = found->second;
    return true;
}

bool readLocale(const FormFields& fields, common::LocaleSettings& target, std::string& problem)
{
    auto found = fields.find("locale");
    if (found == fields.end()) return true;
    std::optional<common::LocaleSettings> locale = common::localeFromOption(found->second);
    if (!locale) {
        problem = "Unbekanntes Gebietsschema im Feld „locale“: " + quoted(found->second) + " (z.B. de_DE oder en_US).";
        return false;
    }
    target = *locale;
    return true;
}

// Every field must be one the run knows: a mistyped name would otherwise be dropped without a word.
bool onlyKnownFields(const FormFields& fields, const std::function<bool(const std::string&)>& known,
                     std::string& problem)
{
    for (const auto& [name, value] : fields) {
        if (!known(name)) {
            problem = "Das Feld " + quoted(name) + " kennt dieser Lauf nicht. Bitte die Feldnamen in der Anleitung "
                      "(README, Abschnitt „Lumvaro im Browser“) nachsehen.";
            return false;
        }
    }
    return true;
}

bool readSwitch(const std::string& field, const std::string& value, bool& target, std::string& problem)
{
    std::optional<bool> on = formSwitch(value);
    if (!on) {
        problem = "Das Feld " + quoted(field) + " nimmt 1 oder 0 (ja oder nein), nicht " + quoted(value) + ".";
        return false;
    }
    target = *on;
    return true;
}

}  // namespace

std::optional<bool> formSwitch(const std::string& value)
{
    static const std::array<const char*, 5> yes = {"1", "ja", "yes", "true", "on"};
    static const std::array<const char*, 5> no = {"0", "nein", "no", "false", "off"};
    if (std::find(yes.begin(), yes.end(), value) != yes.end()) return true;
    if (std::find(no.begin(), no.end(), value) != no.end()) return false;
    return std::nullopt;
}

std::optional<ConvertJob> convertJobFrom(const FormFields& fields, std::string& problem)
{
    auto known = [](const std::string& name) {
        return name == "rules" || name == "oemcodepage" || name == "ansicodepage" || name == "locale" ||
               std::any_of(kConvertSwitches.begin(), kConvertSwitches.end(),
                           [&](const ConvertSwitch& s) { return name == s.field; });
    };
    if (!onlyKnownFields(fields, known, problem)) return std::nullopt;
    ConvertJob job;
    for (const ConvertSwitch& s : kConvertSwitches) {
        auto found = fields.find(s.field);
        if (found == fields.end()) continue;
        bool on = false;
        if (!readSwitch(s.field, found->second, on, problem)) return std::nullopt;
        job.options.*s.box = on ? s.whenSet : !s.whenSet;
    }
    if (auto rules = fields.find("rules"); rules != fields.end()) {
        std::optional<bool> yes = formSwitch(rules->second);
        if (!yes) {
            problem = "Das Feld „rules“ nimmt yes oder no (ja oder nein), nicht " + quoted(rules->second) + ".";
            return std::nullopt;
        }
        job.rules = *yes ? common::Answer::Yes : common::Answer::No;
    }
    if (!readCodePage(fields, "oemcodepage", job.codePages.oem, problem) ||
        !readCodePage(fields, "ansicodepage", job.codePages.ansi, problem) || !readLocale(fields, job.locale, problem))
        return std::nullopt;
    return job;
}

std::optional<BidJob> bidJobFrom(const FormFields& fields, std::string& problem)
{
    auto known = [](const std::string& name) {
        return name == "format" || name == "vat" || name == "firstrow" || name == "notexts" || name == "strict" ||
               name == "oemcodepage" || name == "ansicodepage" || name == "locale" ||
               std::any_of(kBidTexts.begin(), kBidTexts.end(), [&](const BidText& t) { return name == t.field; });
    };
    if (!onlyKnownFields(fields, known, problem)) return std::nullopt;
    BidJob job;
    wizard::BidData& data = job.request.data;
    for (const BidText& t : kBidTexts)
        if (auto found = fields.find(t.field); found != fields.end()) data.*t.entry = found->second;
    if (auto format = fields.find("format"); format != fields.end()) {
        static const std::map<std::string, BidChoice> choices = {
            {"auto", BidChoice::Auto}, {"d84", BidChoice::D84}, {"p84", BidChoice::P84}, {"x84", BidChoice::X84}};
        auto choice = choices.find(format->second);
        if (choice == choices.end()) {
            problem = "Das Feld „format“ nimmt d84, p84, x84 oder auto, nicht " + quoted(format->second) + ".";
            return std::nullopt;
        }
        job.choice = choice->second;
    }
    if (auto vat = fields.find("vat"); vat != fields.end()) {
        std::optional<wizard::VatRate> rate = wizard::readVatRate(vat->second);
        if (!rate) {
            problem = wizard::vatRateRefusal(vat->second, "Feld „vat“");
            return std::nullopt;
        }
        data.vatPercent = *rate;
    }
    job.request.firstRowGiven = false;
    if (auto row = fields.find("firstrow"); row != fields.end()) {
        std::optional<long long> number = common::decimalNumber(row->second);
        if (!number || *number < 2 || *number > 65000) {
            problem = "Das Feld „firstrow“: " + quoted(row->second) + " ist keine ganze Zahl von 2 bis 65000.";
            return std::nullopt;
        }
        data.firstPositionRow = static_cast<int>(*number);
        job.request.firstRowGiven = true;
    }
    bool noTexts = false;
    if (auto texts = fields.find("notexts"); texts != fields.end() && !readSwitch("notexts", texts->second, noTexts, problem))
        return std::nullopt;
    data.transferAllTexts = !noTexts;
    if (auto strict = fields.find("strict");
        strict != fields.end() && !readSwitch("strict", strict->second, job.request.strict, problem))
        return std::nullopt;
    if (!readCodePage(fields, "oemcodepage", job.settings.oemCodePage, problem) ||
        !readCodePage(fields, "ansicodepage", job.settings.ansiCodePage, problem) ||
        !readLocale(fields, job.settings.locale, problem))
        return std::nullopt;
    return job;
}

}  // namespace web
