// What the hostile-input suite needs around the two programs: running one as a user would,
// with a hard time limit and its peak memory measured, and building small ZIP packages
// whose parts may inflate to far more than the file holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace hostile {

/// How a child ended.
struct Finished {
    bool exited = false;     ///< by exit(); else by a signal or the time limit
    int status = -1;         ///< its exit status when `exited`
    int signal = 0;          ///< the signal that ended it otherwise
    bool timedOut = false;   ///< killed for running beyond the limit
    long peakKilobytes = 0;  ///< ru_maxrss of the child
    std::string out;         ///< standard output
    std::string err;         ///< standard error
};

/// Runs `program` with `arguments` in `folder`, TMPDIR set to `tempFolder`, standard input
/// empty. A child still running after `limitSeconds` is killed.
Finished runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::filesystem::path& folder, const std::filesystem::path& tempFolder,
                    int limitSeconds = 120);

/// One part of a ZIP package: its name and either its bytes, or a deflated body built by
/// repeating `repeated` until the part reaches `inflatedSize` bytes after `bytes`.
struct Part {
    std::string name;
    std::string bytes;
    std::string repeated;  ///< empty: the part is `bytes` alone
    std::size_t inflatedSize = 0;
    bool claimSmall = false;  ///< the directory states an inflated size of `bytes` only
};

/// Writes a ZIP archive of `parts`, each deflated (a first part named "mimetype" is stored,
/// as an .ods wants). A repeated body costs about a thousandth of its inflated size.
void writeZip(const std::filesystem::path& path, const std::vector<Part>& parts);

/// The parts of an archive, inflated; empty when it is none.
std::vector<Part> readZip(const std::filesystem::path& path);

/// Every file below `folder`, as paths relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path& folder);

}  // namespace hostile
