#include "converter/source_check.hpp"

#include "common/text.hpp"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>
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

// A GAEB 90 line: 80 characters, then CR LF; a full line is 82 bytes.
constexpr std::size_t kRecordWidth = 80;
constexpr std::int64_t kRecordLineBytes = 82;
// Columns 11 and 12 of record 00 hold the exchange phase.
constexpr std::size_t kPhaseColumn = 10;
constexpr const char* kAcceptedPhases[] = {"81", "82", "83", "84"};
// A Ctrl-Z where a line would begin ends a DOS text file.
constexpr char kDosEndOfFile = '\x1a';

const char* const kCopyNotCreated = "d83.tmp kann nicht erstellt werden!";

using FilePtr = OpenFile;

// Opens for reading; a folder or a file without read permission counts as unopenable.
FilePtr openForReading(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return nullptr;
    return FilePtr(std::fopen(path.c_str(), "rb"));
}

// How much of the first line is read for its markers. They stand at the start of a file,
// and an XML bill written on one line may run to hundreds of megabytes, which need not be
// held again just to find them.
constexpr std::size_t kFirstLineBytes = 1 << 20;

// Reads the first line (without its line end), at most kFirstLineBytes of it. False on a
// read error.
bool readFirstLine(std::FILE* in, std::string& line)
{
    line.clear();
    int c;
    while (line.size() < kFirstLineBytes && (c = std::getc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    return !std::ferror(in);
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

bool isAcceptedPhase(const std::string& phase)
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

SourceKind SourceCheck::kindOfFirstLine(const std::string& firstLine)
{
    // The markers are plain ASCII, and so is the comparison: both sides in upper case,
    // whatever code page the rest of the line is in.
    // A UTF-16 file (an XML bill may come so) has a zero byte beside every ASCII
    // character; without them its declaration reads as in any other XML file. No GAEB 90
    // or GAEB 2000 text holds zero bytes, so nothing else changes.
    std::string narrowed = firstLine;
    std::erase(narrowed, '\0');
    const std::string upperLine = common::asciiUpper(narrowed);
    SourceKind kind = SourceKind::Unknown;
    for (const FirstLineMarker& marker : kFirstLineMarkers)
        if (upperLine.find(common::asciiUpper(marker.text)) != std::string::npos) kind = marker.kind;
    return kind;
}

SourceCheckResult SourceCheck::run(const std::string& sourcePath, const std::string& tempFolder)
{
    SourceCheckResult result;
    const std::string unreadableMessage = sourcePath + " kann nicht geöffnet werden!";

    {
        FilePtr in = openForReading(sourcePath);
        std::string firstLine;
        if (!in || !readFirstLine(in.get(), firstLine)) {
            ui_.message(unreadableMessage, common::Icon::Error);
            result.unreadable = true;
            return result;
        }
        result.kind = kindOfFirstLine(firstLine);
        if (result.kind != SourceKind::Unknown) {
            // The reader gets the bytes read here and opens nothing itself.
            if (!readWholeFile(in.get(), result.bytes)) {
                ui_.message(unreadableMessage, common::Icon::Error);
                result.bytes.clear();
                result.kind = SourceKind::Unknown;
                result.unreadable = true;
                return result;
            }
            // An XML file is a bill only when its root element is GAEB; any other XML
            // document is no file this program knows, and no GAEB 90 either.
            if (result.kind == SourceKind::GaebXml && !xmlRootIsGaeb(std::string_view(result.bytes).substr(0, kXmlHeadBytes))) {
                result.bytes.clear();
                result.kind = SourceKind::Unknown;
            }
            return result;
        }
    }
    if (result.kind != SourceKind::Unknown) return result;

    // A GAEB 90 candidate: copy every line, cut to 80 characters, while looking for
    // record 00 and its exchange phase.
    FilePtr in = openForReading(sourcePath);
    if (!in) {
        ui_.message(unreadableMessage, common::Icon::Error);
        result.unreadable = true;
        return result;
    }
    FilePtr out;
    try {
        result.copy = std::make_unique<common::PrivateTempFile>(tempFolder, "d83", ".tmp");
        // The file was created exclusively with mode 0600; reopen it without following a
        // link, so nothing put in its place can receive the bill.
        int fd = ::open(result.copy->path().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            out.reset(::fdopen(fd, "wb"));
            if (!out) ::close(fd);
        }
    } catch (const std::exception&) {
        out.reset();
    }
    if (!out) {
        result.copy.reset();
        ui_.message(kCopyNotCreated, common::Icon::Error);
        result.copyFailed = true;
        return result;
    }

    ui_.showCheckWindow(true);
    ui_.pumpMessages();

    // A line ends at CR LF, at LF alone and at CR alone: a CR inside a record has no
    // meaning in GAEB 90, and files from old systems end their lines with CR alone.
    std::string line;  // the first 80 bytes of the current line
    bool atLineStart = true;
    bool afterCr = false;  // an LF right after a CR belongs to the same line end
    bool writeFailed = false;
    bool readFailed = false;
    bool ended = false;

    auto finishLine = [&]() {
        if (line.size() >= 2 && line[0] == '0' && line[1] == '0') {
            std::string phase = line.size() > kPhaseColumn ? line.substr(kPhaseColumn, 2) : std::string();
            if (isAcceptedPhase(phase)) {
                result.kind = SourceKind::Gaeb90;
            } else {
                // Phase 85, blanks or letters alike: not a phase this program reads.
                result.phaseRejected = true;
                result.rejectedPhase = phase;
            }
        }
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size()) writeFailed = true;
        line.clear();
        atLineStart = true;
    };

    std::vector<char> buffer(1 << 16);
    while (!ended && !result.phaseRejected && !writeFailed) {
        std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (got == 0) {
            readFailed = std::ferror(in.get()) != 0;
            break;
        }
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n') continue;
            }
            if (atLineStart && c == kDosEndOfFile) {
                ended = true;
                break;
            }
            atLineStart = false;
            if (c == '\r' || c == '\n') {
                afterCr = c == '\r';
                finishLine();
                if (result.phaseRejected || writeFailed) break;
                continue;
            }
            // Everything beyond column 80 is dropped.
            if (line.size() < kRecordWidth) line += c;
        }
    }
    if (!ended && !result.phaseRejected && !writeFailed && !readFailed && !atLineStart) finishLine();

    in.reset();
    if (std::fclose(out.release()) != 0) writeFailed = true;
    ui_.showCheckWindow(false);

    if (readFailed) {
        result.copy.reset();
        result.kind = SourceKind::Unknown;
        result.unreadable = true;
        ui_.message(unreadableMessage, common::Icon::Error);
        return result;
    }
    if (writeFailed) {
        // A copy cut short would lose positions without a word: refuse it.
        result.copy.reset();
        result.kind = SourceKind::Unknown;
        result.copyFailed = true;
        ui_.message(kCopyNotCreated, common::Icon::Error);
        return result;
    }
    if (result.phaseRejected) {
        ui_.message("Die Austauschphase " + result.rejectedPhase + "\r" + "wird nicht unterstützt!",
                    common::Icon::Error);
        result.copy.reset();
        return result;
    }
    if (result.kind != SourceKind::Gaeb90) {
        // No record 00: not a bill this program knows, and no word about it.
        result.copy.reset();
        return result;
    }
    result.recordCount = recordCountOf(result.copy->path().string(), 0);
    // The reader's one opening of the copy.
    result.copyReader = openForReading(result.copy->path().string());
    if (!result.copyReader) {
        ui_.message("--- GAEB 90 ---\r" + result.copy->path().string() + " kann nicht geöffnet werden!",
                    common::Icon::Error);
        result.copy.reset();
        result.kind = SourceKind::Unknown;
        result.unreadable = true;
    }
    return result;
}

ReaderSource SourceCheckResult::takeReaderSource(const std::string& sourcePath)
{
    ReaderSource source;
    source.kind = kind;
    source.path = sourcePath;
    if (kind == SourceKind::Gaeb90) {
        source.copyPath = copy ? copy->path().string() : std::string();
        source.copy = std::move(copyReader);
        source.recordCount = recordCount;
    } else {
        source.bytes = std::move(bytes);
    }
    return source;
}

std::int64_t SourceCheck::recordCountOf(const std::string& copyPath, std::int64_t previous)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::perms perms = fs::status(copyPath, ec).permissions();
    if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) {
        fs::permissions(copyPath, fs::perms::owner_write, fs::perm_options::add, ec);
        if (ec)
            ui_.message("Das Zurücksetzen des Schreibschutzes von " + copyPath + "\n" +
                        "zwecks der Dateigrößenermittlung schlug fehl.");
    }
    std::uintmax_t size = fs::file_size(copyPath, ec);
    if (ec) {
        ui_.message("Die Dateigröße von " + copyPath + " kann wegen des Schreibschutzes" + "\n" +
                    "nicht ermittelt werden!");
        return previous;
    }
    return static_cast<std::int64_t>(size) / kRecordLineBytes;
}

}  // namespace converter
