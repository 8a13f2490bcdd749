// bietvaro: turns a priced workbook into a GAEB bid file. Without options it opens the
// wizard; with --batch it writes the bid file without windows.
#include "wizard/batch_run.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/gaebxml/schema_check.hpp"

#include "common/cli_help.hpp"
#include "common/command_line.hpp"
#include "common/program_start.hpp"
#include "common/temp_files.hpp"
#include "lumvaro_version.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <unistd.h>

#ifdef BIETVARO_WITH_WINDOWS
#include "wizard/windows/wizard_app.hpp"
#endif

namespace {

constexpr const char* kTitle = "Bietvaro " LUMVARO_VERSION;

constexpr const char* kExitStatuses = "Exit-Status:\n"
                                      "  0  vollständig: die Angebotsdatei wurde vollständig geschrieben,\n"
                                      "     die Angebotsprüfung fand nichts\n"
                                      "  1  vollständig mit Hinweisen: die Angebotsdatei wurde geschrieben,\n"
                                      "     die Hinweise der Angebotsprüfung stehen auf der Standardfehlerausgabe\n"
                                      "  2  abgebrochen: Arbeitsmappe nicht lesbar, Fehler in der Angebotsprüfung\n"
                                      "     (mit --strict auch Hinweise) oder Fehler beim Schreiben;\n"
                                      "     es wurde keine Angebotsdatei unter dem Namen geschrieben\n"
                                      "  3  Aufruf fehlerhaft: unbekannte oder falsche Optionen, fehlende Angaben\n"
                                      "     oder eine Ausgabedatei mit der falschen Endung (.d84 / .p84 / .x84);\n"
                                      "     für .x84: die Ausschreibungsdatei fehlt oder ist nicht zu finden\n"
                                      "  4  in der Zeile der ersten Angebotsposition steht keine Ordnungszahl\n";


int runBatch(int argc, char** argv)
{
    CLI::App cli(std::string(kTitle) + " - schreibt aus einer bepreisten Arbeitsmappe die Angebotsdatei\n"
                                       "(GAEB 90 .d84, bei Ordnungszahlen über 9 Stellen GAEB 2000 .p84,\n"
                                       "aus einer GAEB-DA-XML-Ausschreibung auch .x84).",
                 "bietvaro");
    cli.footer(kExitStatuses);
    common::germanCommandLine(cli, kTitle);

    wizard::BatchRequest request;
    wizard::WriterSettings settings;
    std::string localeName;
    bool noTexts = false;
    wizard::BidData& data = request.data;

    cli.add_option("--batch", request.workbookPath, "bepreiste Arbeitsmappe (.xlsx, .xlsm, .ods)")
        ->type_name("ARBEITSMAPPE")
        ->required();
    cli.add_option("-o,--output", request.outputPath,
                   "Angebotsdatei (.d84, bei langen Ordnungszahlen .p84; .x84 für GAEB DA XML)")
        ->type_name("DATEI")
        ->required();
    cli.add_option("--tender-file", request.tenderPath,
                   "die Ausschreibung, mit der die Arbeitsmappe abgeglichen wird; für .x84 die Ausschreibung "
                   "(.x83), in die die Preise kommen (Vorgabe: die in der Arbeitsmappe vermerkte Quelldatei, "
                   "neben der Arbeitsmappe oder an ihrem alten Ort)")
        ->type_name("DATEI");
    cli.add_flag("--strict", request.strict,
                 "Hinweise der Angebotsprüfung halten das Angebot an (Exit-Status 2), statt es mit Status 1 "
                 "zu schreiben");
    cli.add_option("--tender", data.tenderName, "Bezeichnung der Ausschreibung (höchstens 60 Zeichen)")
        ->type_name("BEZEICHNUNG");
    cli.add_option("--client", data.clientName, "Name des Auftraggebers (höchstens 60 Zeichen)")->type_name("NAME");
    cli.add_option("--bidder", data.bidderName, "Name des Auftragnehmers (Bieter) (höchstens 60 Zeichen)")
        ->type_name("NAME");
    cli.add_option("--bidder-street", data.bidderStreet,
                   "X84: Straße und Hausnummer des Bieters (höchstens 40 Zeichen; für .x84 erforderlich)")
        ->type_name("STRASSE");
    cli.add_option("--bidder-postcode", data.bidderPostcode,
                   "X84: Postleitzahl des Bieters (höchstens 20 Zeichen; für .x84 erforderlich)")
        ->type_name("PLZ");
    cli.add_option("--bidder-city", data.bidderCity, "X84: Ort des Bieters (höchstens 40 Zeichen; für .x84 erforderlich)")
        ->type_name("ORT");
    cli.add_option("--currency", data.currencyCode,
                   "Kurzbezeichnung der Währung, höchstens 4 Buchstaben (Vorgabe: Euro)")
        ->type_name("KURZBEZEICHNUNG");
    // Numbers are read as decimal digits: "016" is 16 percent, never an octal 14.
    std::string vatText, firstRowText;
    cli.add_option("--vat", vatText,
                   "Mehrwertsteuer in Prozent, 0 bis 30, höchstens eine Nachkommastelle, z.B. 7,5 oder 7.5 "
                   "(Vorgabe: 19)")
        ->type_name("ZAHL");
    CLI::Option* firstRow =
        cli.add_option("--first-row", firstRowText,
                       "Zeile der ersten Angebotsposition in der Mappe, 2 bis 65000 (Vorgabe: die erste Zeile mit "
                       "Ordnungszahl und Menge)")
            ->type_name("ZEILE");
    cli.add_flag("--no-texts", noTexts, "die Positionstexte nicht übergeben");
    cli.add_option("--oem-codepage", settings.oemCodePage, "OEM-Codepage der D84-Texte (Vorgabe: CP850)")
        ->type_name("CODEPAGE");
    cli.add_option("--ansi-codepage", settings.ansiCodePage, "ANSI-Codepage der P84-Datei (Vorgabe: CP1252)")
        ->type_name("CODEPAGE");
    cli.add_option("--locale", localeName,
                   "Zahlen- und Datumsformat, z.B. de_DE oder en_US (Vorgabe: aus der Umgebung, sonst deutsch)")
        ->type_name("NAME");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return wizard::ExitUsageError;
    }
    data.transferAllTexts = !noTexts;
    if (!vatText.empty()) {
        // A rate with a decimal place is a rate of its own (7,5 %), never rounded to a whole one.
        std::optional<wizard::VatRate> vat = wizard::readVatRate(vatText);
        if (!vat) {
            std::cerr << wizard::vatRateRefusal(vatText, "--vat") << "\n";
            return wizard::ExitUsageError;
        }
        data.vatPercent = *vat;
    }
    if (!firstRowText.empty()) {
        std::optional<long long> number = common::decimalNumber(firstRowText);
        if (!number || *number < 2 || *number > 65000) {
            std::cerr << "--first-row: „" << firstRowText << "“ ist keine ganze Zahl von 2 bis 65000.\n";
            return wizard::ExitUsageError;
        }
        data.firstPositionRow = static_cast<int>(*number);
    }
    request.firstRowGiven = firstRow->count() > 0;
    for (const std::string* cp : {&settings.oemCodePage, &settings.ansiCodePage}) {
        if (!common::knownCodePage(*cp)) {
            std::cerr << "Unbekannte Codepage: " << *cp << "\n";
            return wizard::ExitUsageError;
        }
    }
    std::optional<common::LocaleSettings> locale = common::localeFromOption(localeName);
    if (!locale) {
        std::cerr << common::unknownLocaleMessage(localeName) << "\n";
        return wizard::ExitUsageError;
    }
    settings.locale = *locale;
    settings.now = wizard::WriterSettings::currentTime();
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    settings.schemaFolders = wizard::gaebxml::schemaFolders(ec ? std::filesystem::path() : program.parent_path());

    common::ConsoleUi ui(common::Answer::Yes, ::isatty(STDERR_FILENO) == 1);
    wizard::ExitStatus status = wizard::runBatchBid(request, settings, ui);
    ui.finishProgress();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef BIETVARO_WITH_WINDOWS
    auto* const runWindows = &runWizardWindows;
#else
    int (*const runWindows)(int, char**) = nullptr;
#endif
    return common::startProgram(argc, argv,
                                {"bietvaro", kTitle, runBatch, runWindows, wizard::ExitUsageError,
                                 "Aufruf: bietvaro --batch ARBEITSMAPPE -o DATEI --tender ... --client ... --bidder ..."});
}
