#include "converter/source_check.hpp"

#include "converter/gaeb90/record_source.hpp"

#include "common/text.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

namespace {

// The two markers of the first line, tested in this order; the later one wins.
struct FirstLineMarker {
    const char* text;
    SourceKind kind;
};
constexpr FirstLineMarker kFirstLineMarkers[] = {
    {"#begin[GAEB]", SourceKind::Gaeb2000},
    {"<?xml version=", SourceKind::GaebXml},
};

// A full GAEB 90 line is 80 characters and CR LF: the progress counts records so.
constexpr std::int64_t kRecordLineBytes = 82;
// Columns 11 and 12 of record 00 hold the exchange phase.
constexpr std::size_t kPhaseColumn = 10;
constexpr const char* kAcceptedPhases[] = {"81", "82", "83", "84"};

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens for reading; a folder or a file without read permission counts as unopenable.
OpenFile openForReading(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return nullptr;
    return OpenFile(std::fopen(path.c_str(), "rb"));
}

// How much of the first line is looked at for its markers. They stand at the start of a
// file, and an XML bill written on one line may run to hundreds of megabytes.
constexpr std::size_t kFirstLineBytes = 1 << 20;

// The first line (without its line end), at most kFirstLineBytes of it.
std::string_view firstLineOf(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, kFirstLineBytes);
    return head.substr(0, head.find('\n'));
}

// Reads the whole file from its start. False on a read error.
bool readWholeFile(std::FILE* in, std::string& bytes)
{
    bytes.clear();
    // The size tells how much to hold, and the file is read straight into it; a file
    // that cannot tell its size, or has grown meanwhile, is read on to its end.
    std::size_t size = 0;
    if (std::fseek(in, 0, SEEK_END) == 0) {
        const long told = std::ftell(in);
        if (told > 0) size = static_cast<std::size_t>(told);
    }
    std::rewind(in);
    // Room beyond the file for what turning a keyword file into UTF-8 adds, so that it is
    // converted where it lies; room not written to costs no memory.
    bytes.reserve(size + size / 8);
    bytes.resize(size);
    bytes.resize(std::fread(bytes.data(), 1, size, in));
    std::vector<char> buffer(1 << 16);
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) bytes.append(buffer.data(), got);
    return !std::ferror(in);
}

bool isAcceptedPhase(std::string_view phase)
{
    for (const char* accepted : kAcceptedPhases)
        if (phase == accepted) return true;
    return false;
}

// How much of an XML file is read to find its root element: the prolog before it holds
// at most a declaration, comments, processing instructions and a document type.
constexpr std::size_t kXmlHeadBytes = 1 << 20;

// The head of an XML file as single bytes: UTF-16 (with or without byte order mark) is
// narrowed to one byte a unit, any character beyond ASCII standing as 0x80; a UTF-8 byte
// order mark is dropped. Markup is ASCII, so that is all the root search needs. A head
// that needs no narrowing is handed back as it stands, not copied; a narrowed one is
// built in `narrowed`.
std::string_view narrowedXmlHead(std::string_view head, std::string& narrowed)
{
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    const bool twoBytes = head.size() >= 2;
    const bool markLittle = twoBytes && at(0) == 0xFF && at(1) == 0xFE;
    const bool markBig = twoBytes && at(0) == 0xFE && at(1) == 0xFF;
    // Without a mark the zero byte beside the first "<" tells the order.
    const bool bareLittle = !markLittle && !markBig && twoBytes && at(0) != 0 && at(1) == 0;
    const bool bareBig = !markLittle && !markBig && twoBytes && at(0) == 0 && at(1) != 0;
    if (!markLittle && !markBig && !bareLittle && !bareBig) {
        if (head.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return head.substr(3);
        return head;
    }
    const bool littleEndian = markLittle || bareLittle;
    const std::size_t start = markLittle || markBig ? 2 : 0;
    narrowed.clear();
    narrowed.reserve(head.size() / 2);
    for (std::size_t i = start; i + 1 < head.size(); i += 2) {
        unsigned unit = littleEndian ? (at(i) | at(i + 1) << 8) : (at(i) << 8 | at(i + 1));
        narrowed += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return narrowed;
}

// The name of the root element, prefix included, when the text before it is a plain
// prolog; nullopt when no root element can be told from the head (a malformed or cut
// prolog is left to the XML reader, which reports it).
std::optional<std::string> rootElementName(std::string_view xml)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 0;
    while (true) {
        while (i < xml.size() && isSpace(xml[i])) ++i;
        if (i >= xml.size() || xml[i] != '<') return std::nullopt;
        std::string_view rest = xml.substr(i);
        std::size_t end;
        if (rest.starts_with("<?")) {
            end = rest.find("?>");
            if (end == std::string_view::npos) return std::nullopt;
            i += end + 2;
        } else if (rest.starts_with("<!--")) {
            end = rest.find("-->", 4);
            if (end == std::string_view::npos) return std::nullopt;
            i += end + 3;
        } else if (rest.starts_with("<!")) {
            // A document type, perhaps with an internal subset in brackets and quoted
            // texts that may hold ">".
            int depth = 0;
            char quote = 0;
            std::size_t k = 2;
            for (; k < rest.size(); ++k) {
                char c = rest[k];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    break;
                }
            }
            if (k >= rest.size()) return std::nullopt;
            i += k + 1;
        } else {
            std::size_t k = 1;
            while (k < rest.size() && !isSpace(rest[k]) && rest[k] != '/' && rest[k] != '>') ++k;
            if (k == 1 || k >= rest.size()) return std::nullopt;
            return std::string(rest.substr(1, k - 1));
        }
    }
}

}  // namespace

bool SourceCheck::xmlRootIsGaeb(std::string_view head)
{
    std::string narrowed;
    std::optional<std::string> root = rootElementName(narrowedXmlHead(head, narrowed));
    if (!root) return true;
    std::string_view name = *root;
    if (auto colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return common::asciiUpper(name) == "GAEB";
}

SourceKind SourceCheck::kindOfFirstLine(std::string_view firstLine)
{
    // The markers are plain ASCII, and so is the comparison: both sides in upper case,
    // whatever code page the rest of the line is in.
    // A UTF-16 file (an XML bill may come so) has a zero byte beside every ASCII
    // character; without them its declaration reads as in any other XML file. No GAEB 90
    // or GAEB 2000 text holds zero bytes, so nothing else changes.
    std::string narrowed(firstLine);
    std::erase(narrowed, '\0');
    const std::string upperLine = common::asciiUpper(narrowed);
    SourceKind kind = SourceKind::Unknown;
    for (const FirstLineMarker& marker : kFirstLineMarkers)
        if (upperLine.find(common::asciiUpper(marker.text)) != std::string::npos) kind = marker.kind;
    return kind;
}

SourceCheckResult SourceCheck::run(const std::string& sourcePath)
{
    SourceCheckResult result;
    {
        OpenFile in = openForReading(sourcePath);
        if (!in || !readWholeFile(in.get(), result.bytes)) {
            ui_.message(sourcePath + " kann nicht geöffnet werden!", common::Icon::Error);
            result.bytes.clear();
            result.outcome = CheckOutcome::Unreadable;
            return result;
        }
    }
    result.kind = kindOfFirstLine(firstLineOf(result.bytes));
    switch (result.kind) {
    case SourceKind::Gaeb2000: result.outcome = CheckOutcome::Readable; break;
    case SourceKind::GaebXml:
        // An XML file is a bill only when its root element is GAEB; any other XML
        // document is no file this program knows, and no GAEB 90 either.
        if (xmlRootIsGaeb(std::string_view(result.bytes).substr(0, kXmlHeadBytes))) {
            result.outcome = CheckOutcome::Readable;
        } else {
            result.kind = SourceKind::Unknown;
        }
        break;
    case SourceKind::Gaeb90:
    case SourceKind::Unknown: checkGaeb90(result); break;
    }
    if (!result.readable()) result.bytes.clear();
    return result;
}

void SourceCheck::checkGaeb90(SourceCheckResult& result)
{
    ui_.showCheckWindow(true);
    ui_.pumpMessages();
    // The lines as the reader will see them, each looked at for record 00 and its phase.
    gaeb90::RecordSource lines(result.bytes);
    std::string_view line;
    std::int64_t lineBytes = 0;
    bool refused = false;
    while (!refused && lines.nextLine(line)) {
        lineBytes += static_cast<std::int64_t>(line.size()) + 2;
        if (!line.starts_with("00")) continue;
        const std::string_view phase = line.size() > kPhaseColumn ? line.substr(kPhaseColumn, 2) : std::string_view();
        result.kind = SourceKind::Gaeb90;
        if (isAcceptedPhase(phase)) {
            if (result.phase == 0) result.phase = std::stoi(std::string(phase));
        } else {
            // Phase 85, blanks or letters alike: not a phase this program reads.
            refused = true;
            result.rejectedPhase = std::string(phase);
        }
    }
    ui_.showCheckWindow(false);

    if (refused) {
        result.outcome = CheckOutcome::PhaseRefused;
        ui_.message("Die Austauschphase " + result.rejectedPhase + "\r" + "wird nicht unterstützt!",
                    common::Icon::Error);
        return;
    }
    // No record 00: not a bill this program knows, and no word about it.
    if (result.kind != SourceKind::Gaeb90) return;
    result.outcome = CheckOutcome::Readable;
    result.recordCount = lineBytes / kRecordLineBytes;
}

ReaderSource SourceCheckResult::takeReaderSource(const std::string& sourcePath)
{
    ReaderSource source;
    source.kind = kind;
    source.path = sourcePath;
    source.bytes = std::move(bytes);
    source.phase = phase;
    source.recordCount = recordCount;
    return source;
}

}  // namespace converter
