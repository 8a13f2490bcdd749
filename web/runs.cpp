#include "web/runs.hpp"

#include "web/child_run.hpp"
#include "web/collecting_ui.hpp"
#include "web/recorded_source.hpp"

#include "converter/batch_files.hpp"
#include "converter/conversion_run.hpp"
#include "wizard/gaebxml/schema_check.hpp"

#include "common/host/model/workbook.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace web {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildReport = "lauf.json";

// How a conversion's end answers, by the batch mode's meaning of it.
struct ConvertAnswer {
    int httpStatus;
    const char* outcome;
    const char* fallbackMessage;
};

const std::map<converter::RunEnd, ConvertAnswer>& convertAnswers()
{
    using converter::RunEnd;
    static const std::map<RunEnd, ConvertAnswer> answers = {
        {RunEnd::Complete, {200, "vollstaendig", "Die Arbeitsmappe wurde vollständig geschrieben."}},
        {RunEnd::CompletedWithErrors,
         {200, "mit-hinweisen", "Die Arbeitsmappe wurde geschrieben; unterwegs wurden Fehler gemeldet (siehe Meldungen)."}},
        {RunEnd::StoppedAndKept,
         {422, "abgebrochen", "Ein schwerer Fehler hat das Lesen abgebrochen; die Arbeitsmappe wäre unvollständig und "
                              "wird nicht ausgegeben."}},
        {RunEnd::Discarded, {422, "abgebrochen", "Das Lesen wurde abgebrochen; es wurde keine Arbeitsmappe geschrieben."}},
        {RunEnd::HoldsNoBill, {422, "abgebrochen", "Die Datei enthält kein lesbares Leistungsverzeichnis."}},
        {RunEnd::SourceUnreadable, {422, "abgebrochen", "Die Datei kann nicht gelesen werden."}},
        {RunEnd::PhaseRefused, {422, "abgebrochen", "Diese Austauschphase wird nicht gelesen."}},
        {RunEnd::Unrecognised,
         {422, "nicht-erkannt", "Die Datei ist weder GAEB 90 noch GAEB 2000 noch GAEB DA XML."}},
        {RunEnd::NotSaved, {500, "abgebrochen", "Die Arbeitsmappe konnte auf dem Server nicht gespeichert werden."}},
    };
    return answers;
}

struct BidAnswer {
    int httpStatus;
    const char* outcome;
    const char* fallbackMessage;
};

const std::map<int, BidAnswer>& bidAnswers()
{
    static const std::map<int, BidAnswer> answers = {
        {wizard::ExitComplete, {200, "vollstaendig", "Die Angebotsdatei wurde vollständig geschrieben."}},
        {wizard::ExitCompleteWithNotes,
         {200, "mit-hinweisen", "Die Angebotsdatei wurde geschrieben; die Angebotsprüfung hat Hinweise gegeben."}},
        {wizard::ExitStopped, {422, "abgebrochen", "Es wurde keine Angebotsdatei geschrieben."}},
        {wizard::ExitUsageError,
         {422, "abgebrochen", "Die Angaben reichen für das Angebot nicht aus; es wurde keine Angebotsdatei geschrieben."}},
        {wizard::ExitNoFirstPosition,
         {422, "abgebrochen", "In der Zeile der ersten Angebotsposition steht keine Ordnungszahl."}},
    };
    return answers;
}

// The server's own paths have no place in what the client reads: the stored copies are
// named as the client named them, the run's folder not at all.
std::string withClientNames(std::string text, const RunFolder& folder, const std::vector<const Upload*>& uploads,
                            const std::string& resultName)
{
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        if (from.empty()) return;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    for (const Upload* upload : uploads) {
        if (!upload) continue;
        replaceAll(upload->storedPath.string(), upload->clientName);
        replaceAll(upload->storedPath.filename().string(), upload->clientName);
    }
    replaceAll(folder.path().string() + "/", "");
    // The result is known by the name it is downloaded under.
    for (const char* ours : {"arbeitsmappe.xlsx", "angebot.d84", "angebot.p84", "angebot.x84"})
        if (!resultName.empty()) replaceAll(ours, resultName);
    replaceAll(folder.path().string(), "");
    return text;
}

void writeChildReport(const RunFolder& folder, int status, const std::string& savedPath,
                      const std::vector<CollectedMessage>& messages)
{
    nlohmann::json report = {{"status", status}, {"saved", savedPath}, {"messages", messagesJson(messages)}};
    std::ofstream(folder.file(kChildReport)) << report.dump();
}

std::optional<nlohmann::json> readChildReport(const RunFolder& folder)
{
    std::ifstream in(folder.file(kChildReport));
    if (!in) return std::nullopt;
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (report.is_discarded()) return std::nullopt;
    return report;
}

RunResult timedOut(const RunLimits& limits)
{
    RunResult result;
    result.httpStatus = 504;
    result.outcome = "zeitueberschreitung";
    result.message = "Der Lauf hat länger gedauert als erlaubt (" + std::to_string(limits.timeout.count() / 1000) +
                     " Sekunden) und wurde abgebrochen; es wurde nichts geschrieben. Bitte die Datei prüfen oder die "
                     "Verwaltung des Servers bitten, die Zeitgrenze (--run-timeout) zu erhöhen.";
    return result;
}

RunResult childFailed()
{
    RunResult result;
    result.httpStatus = 500;
    result.outcome = "abgebrochen";
    result.message = "Der Lauf ist auf dem Server unerwartet abgebrochen; es wurde nichts geschrieben. Bitte noch "
                     "einmal versuchen und, wenn es wieder geschieht, die Verwaltung des Servers benachrichtigen.";
    return result;
}

// Only the last part of whatever separator the client's system uses.
std::string withoutFolders(const std::string& clientName)
{
    const std::size_t separator = clientName.find_last_of("/\\");
    return separator == std::string::npos ? clientName : clientName.substr(separator + 1);
}

// The desktop programs' messages break their lines with "\r" as their windows take it; a
// browser shows a lone "\r" as a space and runs the lines together. And the server goes on
// running after a conversion, whatever the converter's closing message says of itself.
std::string forTheClient(std::string text)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            lines += '\n';
        }
    }
    static const std::string kProgramEnds = "Das Programm wird jetzt beendet.";
    if (std::size_t at = lines.find(kProgramEnds); at != std::string::npos) {
        const std::size_t end = at + kProgramEnds.size();
        lines.erase(at, end < lines.size() && lines[end] == '\n' ? kProgramEnds.size() + 1 : kProgramEnds.size());
    }
    return lines;
}

// The texts of the messages, with our paths replaced, and the last one of an icon.
void takeMessages(RunResult& result, const nlohmann::json& report, const RunFolder& folder,
                  const std::vector<const Upload*>& uploads, const std::string& resultName)
{
    for (const nlohmann::json& shown : report.at("messages")) {
        std::string text =
            forTheClient(withClientNames(shown.at("text").get<std::string>(), folder, uploads, resultName));
        result.messages.push_back({{"kind", shown.at("kind")}, {"text", text}});
    }
}

// The name the client gave its file, as the workbook is to name its source.
std::string clientFileName(const Upload& upload)
{
    std::string name = withoutFolders(upload.clientName);
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return name;
}

std::string lastOfKind(const nlohmann::json& messages, const char* kind)
{
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if ((*it).at("kind") == kind) return (*it).at("text").get<std::string>();
    return {};
}

void pauseForTests(const RunLimits& limits)
{
    if (limits.testDelay.count() > 0) std::this_thread::sleep_for(limits.testDelay);
}

}  // namespace

std::string storedEnding(const std::string& clientName, const std::vector<std::string>& known, const std::string& fallback)
{
    std::string ending = fs::path(clientName).extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(known.begin(), known.end(), ending) != known.end() ? ending : fallback;
}

std::string downloadStem(const std::string& clientName, const std::string& fallback)
{
    std::string name = withoutFolders(clientName);
    if (std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    std::string kept;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != 0x7f) kept += c;
    while (!kept.empty() && (kept.front() == '.' || kept.front() == ' ')) kept.erase(kept.begin());
    return kept.empty() ? fallback : kept;
}

RunResult runConversion(const ConvertJob& job, const RunFolder& folder, const Upload& tender, const RunLimits& limits)
{
    const fs::path target = folder.file("arbeitsmappe.xlsx");
    ChildEnd end = runInChild(
        [&] {
            pauseForTests(limits);
            host::Application app(job.locale);
            CollectingUi ui(job.rules);
            converter::ConversionRun run(app, ui, job.options, job.codePages);
            run.setOutputPath(target.string());
            converter::RunOutcome outcome = run.run(tender.storedPath.string());
            const bool handedOut =
                outcome.end == converter::RunEnd::Complete || outcome.end == converter::RunEnd::CompletedWithErrors;
            if (handedOut && !recordClientsSource(outcome.savedPath, clientFileName(tender)))
                outcome = {converter::RunEnd::NotSaved, {}};
            if (std::string notice = converter::runEndNotice(tender.storedPath.string(), outcome); !notice.empty())
                ui.message(notice, common::Icon::Error, common::Buttons::Ok);
            writeChildReport(folder, static_cast<int>(outcome.end), outcome.savedPath, ui.messages());
            return 0;
        },
        limits.timeout);
    if (end.timedOut) return timedOut(limits);
    std::optional<nlohmann::json> report = readChildReport(folder);
    if (end.status != 0 || !report) return childFailed();

    const auto runEnd = static_cast<converter::RunEnd>(report->at("status").get<int>());
    const ConvertAnswer& answer = convertAnswers().at(runEnd);
    RunResult result;
    result.httpStatus = answer.httpStatus;
    result.outcome = answer.outcome;
    const std::string downloadName = downloadStem(tender.clientName, "ausschreibung") + ".xlsx";
    takeMessages(result, *report, folder, {&tender}, downloadName);
    if (answer.httpStatus == 200) {
        result.file = report->at("saved").get<std::string>();
        result.downloadName = downloadName;
        // The run closes with the message that names the workbook.
        result.message = result.messages.empty() ? std::string(answer.fallbackMessage)
                                                 : result.messages.back().at("text").get<std::string>();
    } else {
        std::string reason = lastOfKind(result.messages, "fehler");
        result.message = reason.empty() ? answer.fallbackMessage : reason;
    }
    return result;
}

RunResult runBid(const BidJob& job, const RunFolder& folder, const Upload& workbook, const std::optional<Upload>& tender,
                 const RunLimits& limits)
{
    static const std::map<BidChoice, std::vector<const char*>> endings = {
        {BidChoice::Auto, {".d84", ".p84"}},
        {BidChoice::D84, {".d84"}},
        {BidChoice::P84, {".p84"}},
        {BidChoice::X84, {".x84"}},
    };
    ChildEnd end = runInChild(
        [&] {
            pauseForTests(limits);
            wizard::BatchRequest request = job.request;
            request.workbookPath = workbook.storedPath.string();
            if (tender) request.tenderPath = tender->storedPath.string();
            wizard::WriterSettings settings = job.settings;
            settings.now = wizard::WriterSettings::currentTime();
            settings.schemaFolders = wizard::gaebxml::schemaFolders(limits.programFolder);
            // "auto" asks for a D84 first; the wizard refuses one for ordinal numbers that
            // need a P84 and says so, before anything is written; then the P84 is written.
            std::vector<CollectedMessage> firstMessages;
            for (const char* ending : endings.at(job.choice)) {
                request.outputPath = folder.file(std::string("angebot") + ending).string();
                CollectingUi ui;
                const wizard::ExitStatus status = wizard::runBatchBid(request, settings, ui);
                const bool tryNext = status == wizard::ExitUsageError && job.choice == BidChoice::Auto &&
                                     std::string(ending) == ".d84";
                if (tryNext && firstMessages.empty()) {
                    firstMessages = ui.messages();
                    continue;
                }
                // The second try failing the same way says nothing new: the first try's messages stand.
                const bool keepFirst = status == wizard::ExitUsageError && !firstMessages.empty();
                writeChildReport(folder, status, fs::exists(request.outputPath) ? request.outputPath : "",
                                 keepFirst ? firstMessages : ui.messages());
                return 0;
            }
            writeChildReport(folder, wizard::ExitUsageError, "", firstMessages);
            return 0;
        },
        limits.timeout);
    if (end.timedOut) return timedOut(limits);
    std::optional<nlohmann::json> report = readChildReport(folder);
    if (end.status != 0 || !report) return childFailed();

    const int status = report->at("status").get<int>();
    const BidAnswer& answer = bidAnswers().at(status);
    RunResult result;
    result.httpStatus = answer.httpStatus;
    result.outcome = answer.outcome;
    const std::string saved = report->at("saved").get<std::string>();
    const std::string downloadName =
        saved.empty() ? "" : downloadStem(workbook.clientName, "angebot") + fs::path(saved).extension().string();
    takeMessages(result, *report, folder, {&workbook, tender ? &*tender : nullptr}, downloadName);
    if (answer.httpStatus == 200 && !saved.empty()) {
        result.file = saved;
        result.downloadName = downloadName;
        result.summary = lastOfKind(result.messages, "hinweis");
        result.message = answer.fallbackMessage;
    } else {
        if (answer.httpStatus == 200) {
            result = childFailed();
            return result;
        }
        std::string reason = lastOfKind(result.messages, "fehler");
        result.message = reason.empty() ? answer.fallbackMessage : reason;
    }
    return result;
}

}  // namespace web
