/*
 * Finds the test data folders, the samples and schemas only when present, and reads and writes
 * whole files. matchesGolden compares output with a stored file line by line or, when asked,
 * rewrites it. scratchDir hands out numbered folders under one temporary root, made on first use
 * and removed at program exit.
 */
#include "support/test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace testsupport {

std::filesystem::path samplesDir()
{
    // The environment variable overrides the built-in path. A path that is not a folder gives an
    // empty result, which REQUIRE_SAMPLES turns into a skipped test.
    std::filesystem::path p = LUMVARO_SAMPLES_DIR;
    if (const char* env = std::getenv("LUMVARO_SAMPLES_DIR")) p = env;
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) return {};
    return p;
}

std::filesystem::path schemasDir()
{
    // The official schemas stand beside the samples, in the shared folder.
    std::filesystem::path samples = samplesDir();
    if (samples.empty()) return {};
    std::filesystem::path p = samples.parent_path() / "schemas";
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) ? p : std::filesystem::path{};
}

std::filesystem::path sample(const std::string& relative)
{
    auto dir = samplesDir();
    if (dir.empty()) return {};
    auto p = dir / relative;
    return std::filesystem::exists(p) ? p : std::filesystem::path{};
}

std::filesystem::path fixture(const std::string& relative)
{
    return std::filesystem::path(LUMVARO_FIXTURES_DIR) / relative;
}

std::filesystem::path goldenDir() { return LUMVARO_GOLDEN_DIR; }

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

::testing::AssertionResult matchesGolden(const std::string& actual, const std::filesystem::path& golden)
{
    // Only the exact value 1 switches to writing; any other value compares as usual.
    if (const char* update = std::getenv("LUMVARO_UPDATE_GOLDEN"); update && std::string_view(update) == "1") {
        writeFile(golden, actual);
        return ::testing::AssertionSuccess() << "written " << golden;
    }
    if (!std::filesystem::exists(golden)) return ::testing::AssertionFailure() << "no golden file " << golden;
    const std::string expected = readFile(golden);
    if (actual == expected) return ::testing::AssertionSuccess();
    std::istringstream got(actual), want(expected);
    std::string a, b;
    // Lines are read in step, and a side that has run out shows as "(end)". An output one line
    // longer than the golden file thus fails at the line it adds, with "(end)" as the expected
    // text.
    for (int line = 1;; ++line) {
        bool moreGot = static_cast<bool>(std::getline(got, a));
        bool moreWant = static_cast<bool>(std::getline(want, b));
        if (!moreGot) a = "(end)";
        if (!moreWant) b = "(end)";
        if (a != b || moreGot != moreWant)
            return ::testing::AssertionFailure()
                   << golden.filename() << " line " << line << "\n  got:      " << a << "\n  expected: " << b;
    }
}

namespace {
struct ScratchRoot {
    std::filesystem::path path;
    ScratchRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumvaro-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder.
        path = mkdtemp(pattern.data());
    }
    ~ScratchRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

std::filesystem::path scratchDir()
{
    // The root is made on the first call and, as a static object, removed with everything below it
    // at exit. Each call takes the next number, so successive calls give root/1, root/2 and so on.
    static ScratchRoot root;
    static int counter = 0;
    auto p = root.path / std::to_string(++counter);
    std::filesystem::create_directories(p);
    return p;
}

std::filesystem::path findSoffice()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::filesystem::path candidate = std::filesystem::path(dir) / "soffice";
        // Empty PATH entries are skipped, and the first directory holding an executable soffice
        // wins.
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    // A quote closes the quoted text, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace testsupport
