// lumvaro: converts a GAEB bill of quantities into a workbook. Without options it opens
// the main window; with --batch (or --dump) it converts without windows, one file as
// always, or several files and folders in turn (converter/batch_files.hpp).
#include "converter/batch_files.hpp"
#include "converter/conversion_run.hpp"

#include "common/cli_help.hpp"
#include "common/errors.hpp"
#include "common/command_line.hpp"
#include "common/program_start.hpp"
#include "common/temp_files.hpp"
#include "common/host/model/dump.hpp"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifdef LUMVARO_WITH_WINDOWS
#include "converter/windows/window_app.hpp"
#endif

namespace {

constexpr const char* kTitle = "Lumvaro 2.20.05";

constexpr const char* kExitStatuses = "Exit-Status:\n"
                                      "  0  vollständig: die Arbeitsmappe wurde vollständig geschrieben\n"
                                      "  1  konvertiert, aber mit gemeldeten Fehlern (z.B. fehlerhafte Zeilen)\n"
                                      "  2  abgebrochen: Datei nicht lesbar oder ohne lesbares Leistungsverzeichnis,\n"
                                      "     Austauschphase nicht unterstützt, schwerer Fehler beim Lesen oder\n"
                                      "     Arbeitsmappe nicht gespeichert\n"
                                      "  3  Aufruf fehlerhaft (unbekannte oder falsche Optionen)\n"
                                      "  4  Datei nicht erkannt: weder GAEB 90 noch GAEB 2000 noch GAEB DA XML\n";


std::string elapsedText(std::chrono::steady_clock::time_point start)
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    return common::elapsedText(static_cast<long long>(seconds));
}

// -o for several files names the folder of all workbooks; a missing one is made.
bool prepareOutputFolder(const std::string& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (std::filesystem::exists(folder, ec)) {
        std::cerr << "-o " << folder << ": bei mehreren Dateien oder einem Ordner muss -o einen Ordner nennen.\n";
        return false;
    }
    if (!std::filesystem::create_directories(folder, ec)) {
        std::cerr << "Der Ordner " << folder << " kann nicht angelegt werden.\n" << common::systemErrorText(ec.value())
                  << "\n";
        return false;
    }
    return true;
}

int runBatch(int argc, char** argv)
{
    CLI::App cli(std::string(kTitle) + " - wandelt ein GAEB-Leistungsverzeichnis (GAEB 90, GAEB 2000, GAEB DA XML)\n"
                                       "in eine Arbeitsmappe (.xlsx) um.",
                 "lumvaro");
    cli.footer(kExitStatuses);
    common::germanCommandLine(cli, kTitle);

    std::vector<std::string> batchPaths;
    std::string positionalFile, outputPath, rulesAnswer = "yes", localeName;
    bool dump = false;
    converter::ConversionOptions options;
    common::CodePages codePages;

    cli.add_option("--batch", batchPaths,
                   "GAEB-Datei ohne Fenster umwandeln; mehrere Dateien oder ein Ordner (dessen Dateien\n"
                   "mit den Endungen .d81-.d86, .p81-.p86, .x80-.x89) nacheinander, mit Zusammenfassung")
        ->type_name("DATEI|ORDNER");
    cli.add_option("datei", positionalFile, "GAEB-Datei (mit --dump statt --batch)")->type_name("DATEI");
    cli.add_option("-o,--output", outputPath,
                   "Arbeitsmappe oder Ordner dafür (Vorgabe: neben der Quelle, Name der Quelle mit .xlsx;\n"
                   "eine vorhandene Datei wird nie überschrieben, dann „NAME (2).xlsx“ ...);\n"
                   "bei mehreren Dateien oder einem Ordner: der Ordner für alle Arbeitsmappen")
        ->type_name("DATEI|ORDNER");
    // Each check box and radio button: a switch to set it and one to clear it.
    auto checkBox = [&cli](const std::string& on, const std::string& off, bool& target, const std::string& label) {
        const std::string defaultText = target ? " (Vorgabe)" : "";
        const std::string offDefault = target ? "" : " (Vorgabe)";
        CLI::Option* set = cli.add_flag_callback(
            on, [&target] { target = true; }, label + defaultText);
        CLI::Option* clear = cli.add_flag_callback(
            off, [&target] { target = false; }, "nicht: " + label + offDefault);
        set->excludes(clear);
        set->option_text(" ");
        clear->option_text(" ");
    };
    checkBox("--only-short-text", "--long-texts", options.onlyShortText, "nur Kurztexte exportieren");
    checkBox("--notes", "--no-notes", options.exportNotes, "den Hinweistext exportieren");
    checkBox("--faulty-lines", "--no-faulty-lines", options.logFaultyLines,
             "fehlerhafte Zeilen protokollieren und filtern");
    checkBox("--round", "--no-round", options.roundPrices, "berechnete Preise auf 2 Nachkommastellen runden");
    checkBox("--subtotals", "--no-subtotals", options.createSubtotals, "Tabellenblatt mit Zwischensummen erstellen");
    checkBox("--calc-columns", "--no-calc-columns", options.useCalcColumns,
             "Vorlage mit Kalkulationsspalten verwenden");
    cli.add_option("--rules", rulesAnswer, "Antwort auf die Frage nach den vertraglichen Regelungen (Vorgabe: yes)")
        ->check(CLI::IsMember({"yes", "no", "ja", "nein"}))
        ->type_name("yes|no");
    cli.add_option("--oem-codepage", codePages.oem, "OEM-Codepage der GAEB-90-Texte (Vorgabe: CP850)")
        ->type_name("CODEPAGE");
    cli.add_option("--ansi-codepage", codePages.ansi, "ANSI-Codepage von GAEB 2000 und RTF (Vorgabe: CP1252)")
        ->type_name("CODEPAGE");
    cli.add_option("--locale", localeName,
                   "Zahlen- und Datumsformat, z.B. de_DE oder en_US (Vorgabe: aus der Umgebung, sonst deutsch)")
        ->type_name("NAME");
    cli.add_flag("--dump", dump, "die Arbeitsmappe zusätzlich als Text auf die Standardausgabe schreiben");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return converter::ExitUsageError;
    }

    if (!batchPaths.empty() && !positionalFile.empty()) {
        std::cerr << "Bitte nur eine GAEB-Datei angeben.\n";
        return converter::ExitUsageError;
    }
    const std::string sourcePath = batchPaths.empty() ? positionalFile : batchPaths.front();
    if (sourcePath.empty()) {
        std::cerr << "Keine GAEB-Datei angegeben (--batch DATEI).\n" << cli.help();
        return converter::ExitUsageError;
    }
    for (const std::string* cp : {&codePages.oem, &codePages.ansi}) {
        if (!common::knownCodePage(*cp)) {
            std::cerr << "Unbekannte Codepage: " << *cp << "\n";
            return converter::ExitUsageError;
        }
    }

    const std::optional<common::LocaleSettings> chosenLocale = common::localeFromOption(localeName);
    if (!chosenLocale) {
        std::cerr << common::unknownLocaleMessage(localeName) << "\n";
        return converter::ExitUsageError;
    }
    const common::LocaleSettings locale = *chosenLocale;
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    const common::Answer rules =
        (rulesAnswer == "yes" || rulesAnswer == "ja") ? common::Answer::Yes : common::Answer::No;
    common::ConsoleUi ui(rules, onTerminal);

    std::error_code ec;
    if (batchPaths.size() > 1 || std::filesystem::is_directory(sourcePath, ec)) {
        if (!outputPath.empty() && !prepareOutputFolder(outputPath)) return converter::ExitUsageError;
        // A folder may also come as the one file of --dump.
        std::vector<converter::BatchSource> sources =
            converter::collectBatchSources(batchPaths.empty() ? std::vector<std::string>{sourcePath} : batchPaths);
        converter::planWorkbookTargets(sources, outputPath);
        // Each file has a host and a run of its own, so that one file's workbook is gone
        // before the next is read.
        auto convertOne = [&](const converter::BatchSource& source) {
            host::Application app(locale);
            converter::ConversionRun run(app, ui, options, codePages);
            run.setOutputPath(source.workbookTarget);
            const auto start = std::chrono::steady_clock::now();
            converter::RunOutcome outcome = run.run(source.sourcePath);
            ui.finishProgress();
            if (onTerminal && converter::readerRan(outcome.end)) std::cerr << "Dauer: " << elapsedText(start) << "\n";
            if (dump && run.workbook()) std::cout << host::dumpWorkbook(*run.workbook()) << std::flush;
            return outcome;
        };
        return converter::worstExitStatus(converter::runBatchFiles(sources, convertOne, std::cerr));
    }

    host::Application app(locale);
    converter::ConversionRun run(app, ui, options, codePages);
    run.setOutputPath(outputPath);
    const auto start = std::chrono::steady_clock::now();
    converter::RunOutcome outcome = run.run(sourcePath);
    ui.finishProgress();

    const int status = outcome.exitStatus();
    std::cerr << converter::runEndNotice(sourcePath, outcome);
    if (onTerminal && converter::readerRan(outcome.end)) std::cerr << "Dauer: " << elapsedText(start) << "\n";
    if (dump && run.workbook()) std::cout << host::dumpWorkbook(*run.workbook()) << std::flush;
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUMVARO_WITH_WINDOWS
    auto* const runWindows = &runConverterWindows;
#else
    int (*const runWindows)(int, char**) = nullptr;
#endif
    return common::startProgram(argc, argv,
                                {"lumvaro", kTitle, runBatch, runWindows, converter::ExitUsageError,
                                 "Aufruf: lumvaro --batch DATEI [Optionen]   (lumvaro --help zeigt alle Optionen)"});
}
