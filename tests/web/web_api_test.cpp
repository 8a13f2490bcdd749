// The HTTP API against the real program on a loopback port: a conversion of each encoding
// and a bid of each format equal the batch modes', and every limit answers with its status
// and a German message, leaving no run folder behind.
#include "web_server_process.hpp"

#include "round_trip.hpp"

#include "common/host/model/dump.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"
#include "wizard/tender_source.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using webtest::WebServerProcess;

// A program built below LUMVARO_BINARY_DIR, such as converter/lumvaro, which the tests run in
// batch mode for comparison.
fs::path buildProgram(const char* folder, const char* name) { return fs::path(LUMVARO_BINARY_DIR) / folder / name; }

// Opens the workbook in a German host and dumps it, so that two workbooks compare by content
// rather than by file bytes.
std::string workbookDump(const fs::path& path)
{
    host::Application app(common::LocaleSettings::german());
    return host::dumpWorkbook(host::openWorkbook(app, path.string()));
}

httplib::MultipartFormData filePart(const std::string& field, const fs::path& path)
{
    return {field, testsupport::readFile(path), path.filename().string(), "application/octet-stream"};
}

// Parses without exceptions, so a body that is no JSON, or JSON without "message", gives an empty
// string. The result must be present; callers assert that first.
std::string messageOf(const httplib::Result& answer)
{
    nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
    return body.is_object() && body.contains("message") ? body["message"].get<std::string>() : std::string();
}

// --- conversions ---------------------------------------------------------------------

class ConvertLikeBatchMode : public testing::TestWithParam<const char*> {};

// The web answer and the batch program's output for the same sample must dump alike. The answer
// must also carry nosniff, a Content-Security-Policy, no-store and an outcome header, and the
// server's temporary folder must empty after the run.
TEST_P(ConvertLikeBatchMode, WorkbookEqualsTheBatchModes)
{
    REQUIRE_SAMPLES();
    const fs::path source = testsupport::sample(GetParam());
    ASSERT_FALSE(source.empty());
    const fs::path folder = testsupport::scratchDir();
    WebServerProcess server;
    ASSERT_GT(server.port(), 0);

    // The form field subtotals set to 1 matches the --subtotals switch the batch run gets below.
    httplib::Result answer = server.client().Post("/api/convert", httplib::MultipartFormDataItems{filePart("file", source), {"subtotals", "1", "", ""}});
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_NE(answer->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
    EXPECT_NE(answer->get_header_value("X-Lumvaro-Outcome"), "");
    testsupport::writeFile(folder / "web.xlsx", answer->body);

    const std::string batch = buildProgram("converter", "lumvaro").string() + " --batch " +
                              testsupport::shellQuoted(source.string()) + " --subtotals -o " +
                              testsupport::shellQuoted((folder / "batch.xlsx").string()) + " 2>/dev/null";
    // std::system gives -1 only when no shell could be run. The batch program's own status is not
    // checked, but its output file must exist.
    ASSERT_NE(std::system(batch.c_str()), -1);
    ASSERT_TRUE(fs::exists(folder / "batch.xlsx"));
    EXPECT_EQ(workbookDump(folder / "web.xlsx"), workbookDump(folder / "batch.xlsx"));
    EXPECT_TRUE(server.tempFolderEmptySoon());
}

INSTANTIATE_TEST_SUITE_P(Encodings, ConvertLikeBatchMode,
                         testing::Values("gaeb90/geraeteschuppen.d83", "gaeb2000/request.p83", "xml/boq.x83"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names are the sample's extension without its dot:
                             // "xml/boq.x83" becomes x83.
                             return std::string(fs::path(info.param).extension().string().substr(1));
                         });

// What the client takes home is theirs: the workbook names the client's file as its
// source, so that the bid wizard finds the tender kept beside it, and nothing of the
// server's folder; the messages break their lines as a browser shows them and do not say
// that a program ends.
TEST(ConvertAnswer, NamesTheClientsFileAndNothingOfTheServer)
{
    REQUIRE_SAMPLES();
    const fs::path source = testsupport::sample("gaeb90/geraeteschuppen.d83");
    ASSERT_FALSE(source.empty());
    // A name with an umlaut and a space shows whether the client's name travels unchanged into the
    // workbook and its messages.
    const std::string clientName = "Gerätehaus Nord.d83";
    WebServerProcess server;
    ASSERT_GT(server.port(), 0);
    httplib::Result answer = server.client().Post(
        "/api/convert", httplib::MultipartFormDataItems{{"file", testsupport::readFile(source), clientName, ""}});
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;

    // The workbook and a copy of the tender are written side by side under the client's names.
    // locateTender must then resolve the recorded source to that copy.
    const fs::path folder = testsupport::scratchDir();
    const fs::path workbook = folder / "Gerätehaus Nord.xlsx";
    testsupport::writeFile(workbook, answer->body);
    testsupport::writeFile(folder / clientName, testsupport::readFile(source));
    host::Application app(common::LocaleSettings::german());
    const wizard::RecordedSource recorded = wizard::recordedSource(host::openWorkbook(app, workbook.string()));
    EXPECT_EQ(recorded.fileName, clientName);
    EXPECT_EQ(recorded.path.find(server.tempFolder().string()), std::string::npos) << recorded.path;
    EXPECT_EQ(wizard::locateTender(recorded, workbook.string()), (folder / clientName).string());

    // The messages arrive in a header as URL-encoded JSON: an array of objects with a "text"
    // field.
    const nlohmann::json messages =
        nlohmann::json::parse(httplib::detail::decode_url(answer->get_header_value("X-Lumvaro-Messages"), false));
    ASSERT_FALSE(messages.empty());
    for (const nlohmann::json& message : messages) {
        const std::string text = message["text"].get<std::string>();
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
        EXPECT_EQ(text.find("beendet"), std::string::npos) << text;
        EXPECT_EQ(text.find(server.tempFolder().string()), std::string::npos) << text;
    }
    // The last message names the client's file with .xlsx in place of .d83.
    EXPECT_NE(messages.back()["text"].get<std::string>().find("Gerätehaus Nord.xlsx"), std::string::npos);
}

// --- bids ----------------------------------------------------------------------------

struct BidCase {
    const char* name;
    const char* tender;
    const char* format;  ///< the API's field
    const char* ending;  ///< the bid file the batch mode writes
};

// No public sample has ordinal numbers too long for a D84; this tender's need a P84.
constexpr const char* kLongOzName = "lange-oz.x83";
// A minimal DA 83 tender: one category holding one item, whose breakdown gives items ten places.
constexpr const char* kLongOzTender = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.3">
  <PrjInfo><NamePrj>Carport</NamePrj></PrjInfo>
  <Award>
    <DP>83</DP>
    <BoQ ID="B1">
      <BoQInfo><Name>LV</Name><LblBoQ>Carport</LblBoQ><BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn><BoQBkdn><Type>Item</Type><Length>10</Length></BoQBkdn></BoQInfo>
      <BoQBody><BoQCtgy ID="C1" RNoPart="1"><LblTx><p><span>Pflaster</span></p></LblTx><BoQBody><Itemlist>
        <Item ID="I1" RNoPart="1234567890"><Qty>12.000</Qty><QU>m2</QU><Description/></Item>
      </Itemlist></BoQBody></BoQCtgy></BoQBody>
    </BoQ>
  </Award>
</GAEB>
)";

class BidLikeBatchMode : public testing::TestWithParam<BidCase> {};

// A bid names the moment it was written; two runs a second apart differ there and nowhere else.
/// A raw connection to the server on loopback, for uploads a client library would not
/// send (cut off, stalled); -1 when it cannot be made.
int connectedSocket(int port)
{
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketFd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect closes the socket before returning -1, so no descriptor is left open.
    if (::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socketFd);
        return -1;
    }
    return socketFd;
}

// Replaces every digit with '#', so 10:15:03 and 10:15:04 both become ##:##:##. Any other
// difference in digits is hidden as well.
std::string withoutClock(std::string text)
{
    for (char& c : text)
        if (c >= '0' && c <= '9') c = '#';
    return text;
}

TEST_P(BidLikeBatchMode, BidEqualsTheBatchModes)
{
    REQUIRE_SAMPLES();
    const BidCase& c = GetParam();
    const common::LocaleSettings locale = common::LocaleSettings::german();
    const fs::path folder = testsupport::scratchDir();
    fs::path tender = testsupport::sample(c.tender);
    // The long-ordinal case always uses the tender written here, whatever the samples hold.
    // REQUIRE_SAMPLES above still skips it when the samples are absent.
    if (std::string(c.tender) == kLongOzName) {
        tender = folder / kLongOzName;
        testsupport::writeFile(tender, kLongOzTender);
    }
    ASSERT_FALSE(tender.empty());
    fs::path workbook = wizardtest::convert(tender, folder, locale);
    ASSERT_FALSE(workbook.empty());
    const fs::path priced = folder / "bepreist.xlsx";
    wizardtest::priceEveryPosition(workbook, priced, locale);

    WebServerProcess server;
    ASSERT_GT(server.port(), 0);
    // The form fields carry the same values as the batch options below, so the two bids can be
    // compared.
    httplib::MultipartFormDataItems parts = {filePart("workbook", priced),
                                             filePart("tender", tender),
                                             {"format", c.format, "", ""},
                                             {"tendername", "Neubau", "", ""},
                                             {"client", "Stadt Musterhausen", "", ""},
                                             {"bidder", "Bau GmbH", "", ""},
                                             {"bidderstreet", "Hauptstraße 1", "", ""},
                                             {"bidderpostcode", "12345", "", ""},
                                             {"biddercity", "Musterhausen", "", ""}};
    httplib::Result answer = server.client().Post("/api/bid", parts);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    // The download is named after the uploaded workbook with the format's ending, for example
    // bepreist.d84.
    EXPECT_NE(answer->get_header_value("Content-Disposition").find(std::string("bepreist") + c.ending),
              std::string::npos);

    const fs::path batchBid = folder / (std::string("batch") + c.ending);
    const std::string batch = buildProgram("wizard", "bietvaro").string() + " --batch " +
                              testsupport::shellQuoted(priced.string()) + " -o " +
                              testsupport::shellQuoted(batchBid.string()) + " --tender-file " +
                              testsupport::shellQuoted(tender.string()) +
                              " --tender Neubau --client 'Stadt Musterhausen' --bidder 'Bau GmbH'"
                              " --bidder-street 'Hauptstraße 1' --bidder-postcode 12345 --bidder-city Musterhausen"
                              " 2>/dev/null";
    ASSERT_NE(std::system(batch.c_str()), -1);
    ASSERT_TRUE(fs::exists(batchBid));
    // Once passed through withoutClock, the two bids must agree character for character.
    EXPECT_EQ(withoutClock(answer->body), withoutClock(testsupport::readFile(batchBid)));
    EXPECT_TRUE(server.tempFolderEmptySoon());
}

const BidCase kBidCases[] = {
    {"D84", "gaeb90/geraeteschuppen.d83", "auto", ".d84"},
    {"P84", kLongOzName, "auto", ".p84"},
    {"X84", "xml/aus-dem-handbuch_gaebxml31.x83", "x84", ".x84"},
};

INSTANTIATE_TEST_SUITE_P(Formats, BidLikeBatchMode, testing::ValuesIn(kBidCases),
                         [](const testing::TestParamInfo<BidCase>& info) { return std::string(info.param.name); });

// --- limits and refusals ---------------------------------------------------------------

struct RefusalCase {
    const char* name;
    const char* path;
    std::vector<std::string> serverOptions;
    httplib::MultipartFormDataItems parts;  ///< empty: a body that is no form
    int status;
    const char* messageHolds;
};

// gtest prints a parameter through a PrintTo found beside its type. Without these overloads,
// failure messages would show the struct's raw bytes instead of the case name.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const BidCase& c, std::ostream* out) { *out << c.name; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, AnswerWithStatusAndGermanMessage)
{
    const RefusalCase& c = GetParam();
    // Each case starts its own server with its options, so a limit like --max-upload 1K applies to
    // that case alone.
    WebServerProcess server(c.serverOptions);
    ASSERT_GT(server.port(), 0);
    // A case without parts sends plain text instead of a form; this is the NoForm case.
    httplib::Result answer = c.parts.empty()
                                 ? server.client().Post(c.path, "kein Formular", "text/plain")
                                 : server.client().Post(c.path, c.parts);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    EXPECT_NE(messageOf(answer).find(c.messageHolds), std::string::npos) << answer->body;
    EXPECT_NE(answer->get_header_value("Content-Type").find("application/json"), std::string::npos);
    EXPECT_TRUE(server.tempFolderEmptySoon());
}

// Text no reader takes for a tender. Cases that must get past the upload checks send it, so their
// runs end with 422.
const std::string kNoGaeb = "Dies ist keine Ausschreibung.\n";

// TooLarge sends 4096 bytes against --max-upload 1K. RunTooLong holds the run with
// --test-run-delay well past --run-timeout 0.2. FileNameIsNoPath expects a 422 whose message
// mentions passwd.
const RefusalCase kRefusals[] = {
    {"TooLarge", "/api/convert", {"--max-upload", "1K"},
     {{"file", std::string(4096, 'x'), "gross.d83", ""}}, 413, "zu groß"},
    {"NotGaeb", "/api/convert", {}, {{"file", kNoGaeb, "brief.d83", ""}}, 422, "nicht erkannt"},
    {"NotAWorkbook", "/api/bid", {}, {{"workbook", kNoGaeb, "mappe.xlsx", ""}, {"tendername", "Kita", "", ""}, {"client", "Stadt", "", ""},
      {"bidder", "Bau GmbH", "", ""}},
     422, "Arbeitsmappe"},
    {"NoForm", "/api/convert", {}, {}, 400, "multipart/form-data"},
    {"NoFile", "/api/convert", {}, {{"subtotals", "1", "", ""}}, 400, "keine Datei"},
    {"UnknownField", "/api/convert", {}, {{"file", kNoGaeb, "a.d83", ""}, {"subtotal", "1", "", ""}}, 400,
     "„subtotal“"},
    {"WrongSwitch", "/api/convert", {}, {{"file", kNoGaeb, "a.d83", ""}, {"subtotals", "vielleicht", "", ""}}, 400,
     "1 oder 0"},
    {"RunTooLong", "/api/convert", {"--run-timeout", "0.2", "--test-run-delay", "5000"},
     {{"file", kNoGaeb, "a.d83", ""}}, 504, "länger gedauert"},
    {"FileNameIsNoPath", "/api/convert", {}, {{"file", kNoGaeb, "../../etc/passwd", ""}}, 422, "passwd"},
};

INSTANTIATE_TEST_SUITE_P(Limits, Refusals, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(WebLimits, AllWorkersBusyAndQueueFullAnswers503WithRetryAfter)
{
    // One worker, no queue and an artificial delay keep the first run busy long enough for the
    // second to find no room.
    WebServerProcess server({"--workers", "1", "--queue", "0", "--test-run-delay", "3000"});
    ASSERT_GT(server.port(), 0);
    auto first = std::async(std::launch::async, [&] {
        return server.client().Post("/api/convert", httplib::MultipartFormDataItems{{"file", kNoGaeb, "a.d83", ""}});
    });
    // The first run holds the only worker once the server says so.
    bool running = false;
    // Polls /api/status up to 400 times at 10 ms intervals, about four seconds, until it reports
    // one running run.
    for (int tries = 0; tries < 400 && !running; ++tries) {
        httplib::Result status = server.client().Get("/api/status");
        running = status && nlohmann::json::parse(status->body)["running"] == 1;
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(running);
    httplib::Result second = server.client().Post("/api/convert", httplib::MultipartFormDataItems{{"file", kNoGaeb, "b.d83", ""}});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 503);
    EXPECT_FALSE(second->get_header_value("Retry-After").empty());
    EXPECT_NE(messageOf(second).find("belegt"), std::string::npos);
    // The first run still finishes, with 422, because kNoGaeb is no tender.
    EXPECT_EQ(first.get()->status, 422);
    EXPECT_TRUE(server.tempFolderEmptySoon());
}

TEST(WebLimits, ClientGoneMidUploadLeavesNoTempFolder)
{
    WebServerProcess server;
    ASSERT_GT(server.port(), 0);
    const int socketFd = connectedSocket(server.port());
    ASSERT_GE(socketFd, 0);
    // The head promises 1,000,000 bytes of body but only 20,000 follow. The server is therefore
    // still inside the upload when the socket closes.
    const std::string head = "POST /api/convert HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: 1000000\r\n\r\n"
                             "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.d83\"\r\n\r\n";
    const std::string some(20000, 'x');
    ASSERT_EQ(::write(socketFd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::write(socketFd, some.data(), some.size()), static_cast<ssize_t>(some.size()));
    // The server has begun the run's folder once the upload is under way.
    bool began = false;
    for (int tries = 0; tries < 400 && !began; ++tries) {
        // A non-empty temp folder shows the server has started the run's folder; the loop waits up
        // to about four seconds for it.
        began = !fs::is_empty(server.tempFolder());
        if (!began) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(began);
    ::close(socketFd);
    // After the abrupt close, the server must discard the run's folder and then still serve the
    // page.
    EXPECT_TRUE(server.tempFolderEmptySoon());
    // And it goes on answering.
    httplib::Result page = server.client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

// Each stalled upload holds a connection until the read timeout (20 s); more of them than
// runs and waiting runs must not keep the server from answering everyone else.
TEST(WebLimits, StalledUploadsDoNotStopTheAnswersToOthers)
{
    WebServerProcess server({"--workers", "1", "--queue", "0"});
    ASSERT_GT(server.port(), 0);
    std::vector<int> stalled;
    // Twelve connections, more than one worker plus an empty queue can take, each send a head
    // promising 100,000 bytes and then only "ab". Each one thus keeps its connection waiting.
    for (int n = 0; n < 12; ++n) {
        const int socketFd = connectedSocket(server.port());
        ASSERT_GE(socketFd, 0);
        const std::string head = "POST /api/convert HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: 100000\r\n\r\n"
                                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.d83\"\r\n\r\nab";
        ASSERT_EQ(::write(socketFd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        stalled.push_back(socketFd);
    }
    // Well inside the read timeout that would free a thread held by a stalled upload.
    httplib::Client client = server.client();
    // Eight seconds is below the 20-second read timeout, so an answer here cannot come from a
    // stalled connection being dropped.
    client.set_read_timeout(std::chrono::seconds(8));
    httplib::Result status = client.Get("/api/status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    httplib::Result converted =
        client.Post("/api/convert", httplib::MultipartFormDataItems{{"file", kNoGaeb, "b.d83", ""}});
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->status, 422);
    // The stalled sockets are closed only after the checks, so they held their connections
    // throughout.
    for (int socketFd : stalled) ::close(socketFd);
    EXPECT_TRUE(server.tempFolderEmptySoon());
}

TEST(WebPage, ServedInGermanFromTheProgramWithItsOwnFilesOnly)
{
    WebServerProcess server;
    ASSERT_GT(server.port(), 0);
    httplib::Result page = server.client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("lang=\"de\""), std::string::npos);
    EXPECT_NE(page->body.find("Ausschreibung umwandeln"), std::string::npos);
    EXPECT_NE(page->body.find("Angebot erstellen"), std::string::npos);
    EXPECT_EQ(page->body.find("http"), std::string::npos) << "the page loads nothing from outside";
    // Behind a proxy's prefix ("location /lumvaro/"), a name from the root would leave it.
    EXPECT_EQ(page->body.find("=\"/"), std::string::npos) << "the page names its files relative to itself";
    for (const char* file : {"/seite.css", "/seite.js"}) {
        httplib::Result served = server.client().Get(file);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200) << file;
        if (std::string(file) == "/seite.js") {
            EXPECT_EQ(served->body.find("\"/api/"), std::string::npos) << "the script names the API relatively";
        }
    }
    // An unknown path answers 404 with a JSON message, like the API's refusals.
    httplib::Result missing = server.client().Get("/nichts");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_FALSE(messageOf(missing).empty());
}

TEST(WebCommandLine, GermanHelpAndGermanRefusals)
{
    const std::string program = webtest::webProgram().string();
    const fs::path folder = testsupport::scratchDir();
    // std::system returns the wait status, so 0 means the help exited with 0. Its output goes to a
    // file in the scratch folder.
    EXPECT_EQ(std::system((program + " --help >" + (folder / "hilfe").string()).c_str()), 0);
    const std::string help = testsupport::readFile(folder / "hilfe");
    for (const char* option : {"--listen", "--max-upload", "--workers", "--run-timeout"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The test-only delay option must stay out of the help text.
    EXPECT_EQ(help.find("--test-run-delay"), std::string::npos);
    EXPECT_NE(help.find("Optionen"), std::string::npos);
    const int status = std::system((program + " --listen nirgends 2>" + (folder / "fehler").string()).c_str());
    // An address without a port must end the program with exit status 3 and a German message on
    // standard error.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_NE(testsupport::readFile(folder / "fehler").find("keine Adresse mit Port"), std::string::npos);
}

}  // namespace
