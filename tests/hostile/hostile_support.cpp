/*
 * Runs a program as a forked child with empty standard input and its output caught in unnamed
 * temporary files. It polls wait4 every 10 ms until the child exits or its deadline passes, then
 * reports the exit, signal, timeout and peak resident size. writeZip lays out a ZIP archive by
 * hand: Deflater compresses each part raw, the local header and data go out at once, and the
 * central-directory entries gather with a running offset until the end. readZip reads archives
 * back through libzip, and filesBelow lists a folder's tree.
 */
#include "hostile_support.hpp"

#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hostile {

namespace fs = std::filesystem;

namespace {

// Reads the whole file from its start. The rewind is needed because the child wrote through a
// duplicated descriptor, which moved the shared offset to the end.
std::string readAll(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[65536];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
    return text;
}

}  // namespace

Finished runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
                    const fs::path& tempFolder, int limitSeconds)
{
    // Unnamed files take the output, so that nothing of the test lies in a watched folder.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    if (!out || !err) throw std::runtime_error("no unnamed file for the child's output");

    // The command line is built in the parent before fork, and argv[0] doubles as the file execv
    // runs. Each pointer aims into `words`, which stays alive in the child until execv replaces
    // it.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string temp = tempFolder.string();
    const std::string where = folder.string();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    // In the child, a failed redirect, chdir or execv ends it with status 127. The parent sees
    // that as an ordinary exit with that status.
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(::fileno(out.get()), 1) < 0 || ::dup2(::fileno(err.get()), 2) < 0 ||
            ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::setenv("TMPDIR", temp.c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A run gone wild must not take the machine with it, and a crash leaves no core
        // file; the peak is judged against a far smaller bound below.
        const rlimit space{4ull << 30, 4ull << 30};
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_AS, &space);
        ::setrlimit(RLIMIT_CORE, &core);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    Finished finished;
    int raw = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        // With WNOHANG, wait4 returns 0 while the child still runs. Once it returns the pid, `raw`
        // holds the wait status and `usage` the child's resource use.
        const pid_t done = ::wait4(pid, &raw, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) throw std::runtime_error("wait4");
        // On timeout the child is killed, then reaped with a blocking wait4 that still fills `raw`
        // and `usage`. The result then normally shows exited false and signal SIGKILL.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &raw, 0, &usage);
            finished.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    finished.exited = WIFEXITED(raw);
    finished.status = finished.exited ? WEXITSTATUS(raw) : -1;
    finished.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    finished.peakKilobytes = usage.ru_maxrss;
    finished.out = readAll(out.get());
    finished.err = readAll(err.get());
    return finished;
}

namespace {

/// A raw deflate stream fed piece by piece; each piece flushed on its own.
class Deflater {
public:
    Deflater()
    {
        // A windowBits of -15 gives a raw deflate stream with no zlib header or trailer, the form
        // a ZIP entry of method 8 holds.
        if (deflateInit2(&z_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses `bytes` with the given flush mode and returns only the output of this call. The
    // loop goes round again while the output buffer came back full, since deflate may hold more,
    // or while input remains.
    std::string feed(const std::string& bytes, int flush)
    {
        std::string result;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z_.avail_in = static_cast<uInt>(bytes.size());
        char chunk[65536];
        do {
            z_.next_out = reinterpret_cast<Bytef*>(chunk);
            z_.avail_out = sizeof chunk;
            const int rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate");
            result.append(chunk, sizeof chunk - z_.avail_out);
        } while (z_.avail_out == 0 || z_.avail_in > 0);
        return result;
    }

private:
    z_stream z_{};
};

void put16(std::string& to, unsigned value)
{
    to += static_cast<char>(value & 0xFF);
    to += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& to, unsigned long value)
{
    put16(to, value & 0xFFFF);
    put16(to, (value >> 16) & 0xFFFF);
}

unsigned long crcOf(const std::string& bytes)
{
    return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

}  // namespace

void writeZip(const fs::path& path, const std::vector<Part>& parts)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string directory;
    unsigned long offset = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        // Only a first part named mimetype is stored (method 0), with its data copied as is. Every
        // other part is deflated, a later mimetype included.
        const bool stored = i == 0 && part.name == "mimetype";
        std::string data;
        unsigned long crc = crcOf(part.bytes);
        std::size_t inflated = part.bytes.size();
        if (stored) {
            data = part.bytes;
        } else {
            Deflater deflater;
            if (part.repeated.empty()) {
                data = deflater.feed(part.bytes, Z_FINISH);
            } else {
                // A full flush forgets everything before it, so the piece of one megabyte
                // deflated once may stand any number of times in the stream.
                data = deflater.feed(part.bytes, Z_FULL_FLUSH);
                // The piece grows by whole copies of `repeated` until it reaches 1 MiB. Its size
                // is therefore the first multiple of the pattern's length not below 1048576: "abc"
                // gives 1048578 bytes.
                std::string piece;
                while (piece.size() < (1u << 20)) piece += part.repeated;
                const std::string deflatedPiece = deflater.feed(piece, Z_FULL_FLUSH);
                const unsigned long pieceCrc = crcOf(piece);
                // Example: 10 `bytes`, an `inflatedSize` of 104857600 and `repeated` "A" give a
                // piece of exactly 1048576 bytes. The count is then (104857600 - 10) / 1048576 =
                // 99, so the part inflates to 10 + 99 MiB. The division rounds down, so the part
                // ends short of `inflatedSize` by less than one piece.
                const std::size_t count = (part.inflatedSize - part.bytes.size()) / piece.size();
                data.reserve(data.size() + count * deflatedPiece.size() + 16);
                for (std::size_t n = 0; n < count; ++n) {
                    data += deflatedPiece;
                    // Each copy extends the part's CRC through crc32_combine, which needs only the
                    // piece's CRC and length. The inflated body is never built in memory.
                    crc = crc32_combine(crc, pieceCrc, static_cast<z_off_t>(piece.size()));
                }
                inflated += count * piece.size();
                data += deflater.feed("", Z_FINISH);
            }
        }
        // With claimSmall, the uncompressed size fields state only the length of `bytes`, while
        // the data inflates to `inflated` bytes.
        const unsigned long claimed = part.claimSmall ? part.bytes.size() : inflated;

        // Writes one entry header into `to`. Both forms share the fields from CRC to name length;
        // the central form adds a second version field, the comment, disk and attribute fields,
        // and the offset of the part's local header.
        auto header = [&](std::string& to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central) put16(to, 20);
            put16(to, 20);
            put16(to, 0x0800);  // names in UTF-8
            put16(to, stored ? 0 : 8);
            put16(to, 0);       // 00:00
            put16(to, 0x5821);  // 2024-01-01
            put32(to, crc);
            put32(to, data.size());
            put32(to, claimed);
            put16(to, static_cast<unsigned>(part.name.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);  // comment
                put16(to, 0);  // disk
                put16(to, 0);  // internal attributes
                put32(to, 0);  // external attributes
                put32(to, offset);
            }
            to += part.name;
        };
        std::string local;
        header(local, false);
        header(directory, true);
        file.write(local.data(), static_cast<std::streamsize>(local.size()));
        file.write(data.data(), static_cast<std::streamsize>(data.size()));
        offset += local.size() + data.size();
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<unsigned>(parts.size()));
    put16(end, static_cast<unsigned>(parts.size()));
    put32(end, directory.size());
    put32(end, offset);
    put16(end, 0);
    file.write(directory.data(), static_cast<std::streamsize>(directory.size()));
    file.write(end.data(), static_cast<std::streamsize>(end.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// An archive libzip cannot open yields no parts, and an entry it cannot open or stat is skipped.
// Each Part gets the entry's name and inflated bytes, while repeated, inflatedSize and claimSmall
// stay empty or zero.
std::vector<Part> readZip(const fs::path& path)
{
    std::vector<Part> parts;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return parts;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        Part part{stat.name, {}, {}, 0, false};
        char chunk[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) part.bytes.append(chunk, static_cast<std::size_t>(n));
        zip_fclose(file);
        parts.push_back(std::move(part));
    }
    zip_close(archive);
    return parts;
}

// The error_code overloads mean an absent folder gives an empty list, and an error ends the walk
// keeping what was gathered. Directories are listed along with files.
std::vector<std::string> filesBelow(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        names.push_back(fs::relative(it->path(), folder).string());
    return names;
}

}  // namespace hostile
