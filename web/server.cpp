#include "web/server.hpp"

#include "web/page_files.hpp"

#include "common/errors.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace web {

namespace fs = std::filesystem;

namespace {

// The answers httplib makes itself, before a handler runs, in German.
const std::map<int, const char*>& refusals()
{
    static const std::map<int, const char*> texts = {
        {400, "Die Anfrage ist fehlerhaft und wurde nicht bearbeitet. Bitte die Datei über die Seite oder als "
              "multipart/form-data senden."},
        {404, "Diese Adresse gibt es hier nicht. Die Seite liegt unter „/“, die Schnittstelle unter „/api/convert“ "
              "und „/api/bid“."},
        {405, "Diese Adresse nimmt diese Art Anfrage nicht an."},
        {413, "Die Datei ist zu groß für diesen Server und wurde nicht angenommen. Bitte die Verwaltung des Servers "
              "bitten, die Grenze (--max-upload) zu erhöhen."},
        {414, "Die Adresse der Anfrage ist zu lang."},
        {500, "Auf dem Server ist ein Fehler aufgetreten; es wurde nichts geschrieben. Bitte noch einmal versuchen."},
    };
    return texts;
}

// A part of the form that carries a file: its field, our name for the stored copy, and
// the endings the copy may take (the content decides the kind; the wizard reads a
// workbook by its ending).
struct FilePart {
    const char* field;
    const char* storedStem;
    std::vector<std::string> endings;
    const char* fallbackEnding;
};

const FilePart kTenderPart{"file", "ausschreibung",
                           {".d81", ".d82", ".d83", ".d84", ".d85", ".d86", ".p81", ".p82", ".p83", ".p84", ".p85",
                            ".p86", ".x80", ".x81", ".x82", ".x83", ".x84", ".x85", ".x86", ".x87", ".x88", ".x89"},
                           ""};
const FilePart kWorkbookPart{"workbook", "arbeitsmappe", {".xlsx", ".xlsm", ".ods"}, ".xlsx"};
const FilePart kBidTenderPart{"tender", "ausschreibung", kTenderPart.endings, ""};

struct ReceivedForm {
    FormFields fields;
    std::map<std::string, Upload> files;
    std::size_t bytes = 0;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    std::string problem;
};

constexpr std::size_t kMaxFieldLength = 4096;
constexpr std::size_t kMaxFields = 64;

// Reads the multipart body as it arrives: file parts straight into the run's folder under
// our names, the other parts as fields. False when the body broke off or was refused; the
// problem says why when we refused it.
bool receiveForm(const httplib::ContentReader& reader, const RunFolder& folder, const std::vector<FilePart>& fileParts,
                 ReceivedForm& form)
{
    std::ofstream file;
    std::string* field = nullptr;
    Upload* upload = nullptr;
    auto header = [&](const httplib::MultipartFormData& part) {
        if (file.is_open()) file.close();
        field = nullptr;
        upload = nullptr;
        if (form.fields.count(part.name) || form.files.count(part.name)) {
            form.problem = "Das Feld „" + part.name + "“ kommt in der Anfrage zweimal vor.";
            return false;
        }
        for (const FilePart& filePart : fileParts) {
            if (part.name != filePart.field) continue;
            Upload& stored = form.files[part.name];
            stored.clientName = part.filename.empty() ? filePart.storedStem : part.filename;
            stored.storedPath = folder.file(filePart.storedStem +
                                            storedEnding(part.filename, filePart.endings, filePart.fallbackEnding));
            file.open(stored.storedPath, std::ios::binary);
            upload = &stored;
            return file.is_open();
        }
        if (form.fields.size() >= kMaxFields) {
            form.problem = "Die Anfrage hat zu viele Felder.";
            return false;
        }
        field = &form.fields[part.name];
        return true;
    };
    auto data = [&](const char* bytes, std::size_t length) {
        form.bytes += length;
        if (form.bytes > form.maxBytes) {
            form.tooLarge = true;
            return false;
        }
        if (upload) {
            upload->size += length;
            file.write(bytes, static_cast<std::streamsize>(length));
            return static_cast<bool>(file);
        }
        if (!field) return false;
        if (field->size() + length > kMaxFieldLength) {
            form.problem = "Ein Feld der Anfrage ist länger als " + std::to_string(kMaxFieldLength) + " Zeichen.";
            return false;
        }
        field->append(bytes, length);
        return true;
    };
    const bool complete = reader(header, data);
    if (file.is_open()) file.close();
    return complete && !file.fail();
}

std::string contentType(const fs::path& file)
{
    static const std::map<std::string, const char*> types = {
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".x84", "application/xml"},
        {".d84", "application/octet-stream"},
        {".p84", "application/octet-stream"},
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
    };
    auto found = types.find(file.extension().string());
    return found == types.end() ? "application/octet-stream" : found->second;
}

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A download's name in the header: an ASCII stand-in, and the real name for the browsers
// that read filename* (all of today's).
std::string attachment(const std::string& name)
{
    std::string ascii;
    for (unsigned char c : name) ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? static_cast<char>(c) : '_';
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + percentEncoded(name);
}

void answerResult(const httplib::Request& request, httplib::Response& response, const RunResult& result)
{
    const bool wantsJson = request.get_header_value("Accept").find("application/json") != std::string::npos;
    if (result.httpStatus != 200 || result.file.empty()) {
        nlohmann::json body = {{"message", result.message}, {"outcome", result.outcome}, {"messages", result.messages}};
        response.status = result.httpStatus;
        response.set_content(body.dump(), "application/json; charset=utf-8");
        return;
    }
    std::string bytes = readWhole(result.file);
    if (wantsJson) {
        nlohmann::json body = {{"message", result.message}, {"outcome", result.outcome},
                               {"messages", result.messages}, {"summary", result.summary},
                               {"fileName", result.downloadName}, {"file", base64(bytes)}};
        response.status = 200;
        response.set_content(body.dump(), "application/json; charset=utf-8");
        return;
    }
    response.status = 200;
    response.set_header("Content-Disposition", attachment(result.downloadName));
    response.set_header("X-Lumvaro-Outcome", result.outcome);
    response.set_header("X-Lumvaro-Messages", percentEncoded(result.messages.dump()));
    if (!result.summary.empty()) response.set_header("X-Lumvaro-Summary", percentEncoded(result.summary));
    response.set_content(std::move(bytes), contentType(result.file));
}

std::string utcNow()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Nothing of the files, their names or the client: only what an administrator needs to
// see the load.
void logRun(const char* kind, std::size_t bytes, std::chrono::steady_clock::duration took, const std::string& outcome,
            int status)
{
    const double seconds = std::chrono::duration<double>(took).count();
    char line[256];
    std::snprintf(line, sizeof line, "%s %s %zu Bytes %.3f s %s %d\n", utcNow().c_str(), kind, bytes, seconds,
                  outcome.c_str(), status);
    std::cerr << line << std::flush;
}

}  // namespace

std::string percentEncoded(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string base64(const std::string& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += digits[(v >> shift) & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void answerMessage(httplib::Response& response, int status, const std::string& message)
{
    response.status = status;
    response.set_content(nlohmann::json{{"message", message}}.dump(), "application/json; charset=utf-8");
}

WebServer::WebServer(const ServerOptions& options, fs::path programFolder)
    : options_(options), slots_(options.workers, options.queue)
{
    limits_.timeout = options.runTimeout;
    limits_.testDelay = options.testDelay;
    limits_.programFolder = std::move(programFolder);
    http_.set_payload_max_length(options.maxUpload);
    http_.set_read_timeout(std::chrono::seconds(20));
    // A connection holds a thread while its upload comes in, however slowly, and while it
    // waits for the next request (keep-alive); runs and waiting runs are bounded by the
    // slots, not by the threads. So beside a thread for every run and waiting run there are
    // many for connections, that a few slow, stalled or idle clients never take the threads
    // that answer the others.
    constexpr std::size_t kConnectionThreads = 64;
    const std::size_t threads = static_cast<std::size_t>(options.workers + options.queue) + kConnectionThreads;
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_default_headers({
        {"Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                                    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
    });
    http_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                    httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        auto text = refusals().find(response.status);
        answerMessage(response, response.status,
                      text != refusals().end() ? text->second : refusals().at(response.status >= 500 ? 500 : 400));
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        answerMessage(response, 500, refusals().at(500));
    });
    addRoutes();
}

void WebServer::addRoutes()
{
    for (const auto& [path, content] : pageFiles()) {
        std::string served = path == "/index.html" ? "/" : path;
        const std::string type = contentType(path);
        http_.Get(served, [content = content, type](const httplib::Request&, httplib::Response& response) {
            response.set_content(content.data(), content.size(), type.c_str());
        });
    }
    http_.Get("/api/status", [this](const httplib::Request&, httplib::Response& response) {
        nlohmann::json body = {{"running", slots_.running()}, {"waiting", slots_.waiting()}};
        response.set_content(body.dump(), "application/json; charset=utf-8");
    });
    http_.Post("/api/convert", [this](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) { convert(request, response, reader); });
    http_.Post("/api/bid", [this](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) { bid(request, response, reader); });
}

namespace {

// What both runs do before and after their own part: the folder, the form, a worker, the
// answer and the log line. `run` gets the received form and answers with the run's result.
template <typename Run>
void serveRun(const char* kind, const std::vector<FilePart>& fileParts, const char* requiredPart, RunSlots& slots,
              std::size_t maxUpload, const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& reader, Run run)
{
    const auto start = std::chrono::steady_clock::now();
    auto finish = [&](const std::string& outcome, std::size_t bytes) {
        logRun(kind, bytes, std::chrono::steady_clock::now() - start, outcome, response.status);
    };
    if (!request.is_multipart_form_data()) {
        answerMessage(response, 400,
                      "Die Anfrage muss als multipart/form-data kommen, die Datei im Feld „" +
                          std::string(requiredPart) + "“.");
        finish("fehlerhaft", 0);
        return;
    }
    // A body announced too large is refused before a byte of it is read; one that comes
    // in chunks is refused when it grows past the limit.
    const bool announcedTooLarge = request.has_header("Content-Length") &&
                                   request.get_header_value<std::uint64_t>("Content-Length") > maxUpload;
    if (announcedTooLarge) {
        answerMessage(response, 413, refusals().at(413));
        finish("zu-gross", 0);
        return;
    }
    std::optional<RunFolder> folder;
    try {
        folder.emplace();
    } catch (const common::Error& e) {
        answerMessage(response, 500, e.what());
        finish("abgebrochen", 0);
        return;
    }
    ReceivedForm form;
    form.maxBytes = maxUpload;
    if (!receiveForm(reader, *folder, fileParts, form)) {
        if (form.tooLarge) {
            answerMessage(response, 413, refusals().at(413));
            finish("zu-gross", form.bytes);
            return;
        }
        answerMessage(response, 400,
                      form.problem.empty() ? "Die Anfrage ist unvollständig angekommen und wurde nicht bearbeitet. "
                                             "Bitte die Datei noch einmal senden."
                                           : form.problem);
        finish("fehlerhaft", form.bytes);
        return;
    }
    if (!form.files.count(requiredPart)) {
        answerMessage(response, 400, "Die Anfrage enthält keine Datei im Feld „" + std::string(requiredPart) + "“.");
        finish("fehlerhaft", form.bytes);
        return;
    }
    std::optional<RunSlots::Slot> slot = slots.take();
    if (!slot) {
        answerMessage(response, 503,
                      "Alle Plätze für Läufe sind belegt, und die Warteschlange ist voll. Bitte in einigen Sekunden "
                      "noch einmal senden.");
        response.set_header("Retry-After", "10");
        finish("ueberlastet", form.bytes);
        return;
    }
    RunResult result = run(form, *folder);
    answerResult(request, response, result);
    if (result.httpStatus != 200 || result.file.empty()) response.status = result.httpStatus;
    finish(result.outcome, form.bytes);
}

}  // namespace

void WebServer::convert(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader)
{
    serveRun("umwandeln", {kTenderPart}, "file", slots_, options_.maxUpload, request, response, reader,
             [&](const ReceivedForm& form, const RunFolder& folder) {
                 std::string problem;
                 std::optional<ConvertJob> job = convertJobFrom(form.fields, problem);
                 if (!job) return RunResult{400, "fehlerhaft", problem, nlohmann::json::array(), "", {}, ""};
                 return runConversion(*job, folder, form.files.at("file"), limits_);
             });
}

void WebServer::bid(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader)
{
    serveRun("angebot", {kWorkbookPart, kBidTenderPart}, "workbook", slots_, options_.maxUpload, request, response, reader,
             [&](const ReceivedForm& form, const RunFolder& folder) {
                 std::string problem;
                 std::optional<BidJob> job = bidJobFrom(form.fields, problem);
                 if (!job) return RunResult{400, "fehlerhaft", problem, nlohmann::json::array(), "", {}, ""};
                 std::optional<Upload> tender;
                 if (auto found = form.files.find("tender"); found != form.files.end()) tender = found->second;
                 return runBid(*job, folder, form.files.at("workbook"), tender, limits_);
             });
}

int WebServer::bind()
{
    if (options_.port == 0) return http_.bind_to_any_port(options_.host);
    return http_.bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool WebServer::listen() { return http_.listen_after_bind(); }

void WebServer::stop() { http_.stop(); }

}  // namespace web
