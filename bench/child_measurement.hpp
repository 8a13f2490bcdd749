// Runs one measurement in a child process and hands its result back through a pipe, so
// that each measurement gets its own peak memory and starts from a fresh heap; the bills
// are written by children too, so that the heap each measuring child starts from is the
// same small one.
//
//     if (!bench::writeInChild(source, [&] { return generateBill(n); })) fail();
//     Measurement m;
//     if (!bench::measureInChild(m, [&] { return measure(source, folder); })) fail();
//     if (!bench::fastestInChildren(3, m, [&] { return measure(source, folder); }, keepFastest)) fail();
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <type_traits>

namespace bench {

/// Runs `measure` in a child process; `out` receives what it returned. False when the
/// child could not be started or did not hand back a whole result.
template <class Result, class Measure> bool measureInChild(Result& out, Measure&& measure)
{
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe as bytes");
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        Result m = measure();
        ssize_t written = write(fds[1], &m, sizeof m);
        _exit(written == static_cast<ssize_t>(sizeof m) ? 0 : 1);
    }
    close(fds[1]);
    ssize_t got = read(fds[0], &out, sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Writes the bill `generate` returns to `path` from a child process. The bill never
/// lies in this process's heap: every measuring child would inherit its freed pages and
/// copy each on its first write, a cost that falls on whatever it runs first. False when
/// the file could not be written.
template <class Generate> bool writeInChild(const std::string& path, Generate&& generate)
{
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const std::string bill = generate();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && std::fwrite(bill.data(), 1, bill.size(), file) == bill.size();
        _exit(file && std::fclose(file) == 0 && written ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Runs `measure` in a fresh child `rounds` times; `best` receives the first result, and
/// `keepBetter(best, next)` takes from each later one what it keeps (the shortest times,
/// the largest peak). CPU time on a shared machine varies from run to run, and the
/// fastest of a few runs is the one that other work disturbed least.
template <class Result, class Measure, class Keep>
bool fastestInChildren(int rounds, Result& best, Measure&& measure, Keep&& keepBetter)
{
    if (!measureInChild(best, measure)) return false;
    for (int round = 1; round < rounds; ++round) {
        Result next;
        if (!measureInChild(next, measure)) return false;
        keepBetter(best, next);
    }
    return true;
}

}  // namespace bench
