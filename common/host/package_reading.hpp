// What the .xlsx and the .ods reader share around their work: one kind of failure for a
// file that cannot be read, and one place that turns every failure on the way into the
// user's message, so both formats refuse a bad file in the same words.
//
//     return readingWorkbookFile(path, [&] { return readPackage(app, path, limits); });
//     // a broken file: EFileError "Die Arbeitsmappe a.ods kann nicht gelesen werden: ..."
#pragma once

#include "common/errors.hpp"
#include "common/host/zip_archive.hpp"

#include <new>
#include <stdexcept>
#include <string>

namespace host {

/// A reason why the file cannot be read; readingWorkbookFile puts it into the message.
class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& reason) { throw ReadFailure(reason); }

/// Runs `read` and turns a ReadFailure, a ZIP error, a host error or a lack of memory into
/// common::EFileError naming the file and the reason.
template <class Read> auto readingWorkbookFile(const std::string& path, Read&& read)
{
    auto failure = [&](const std::string& reason) {
        return common::EFileError("Die Arbeitsmappe " + path + " kann nicht gelesen werden: " + reason);
    };
    try {
        return read();
    } catch (const ReadFailure& e) {
        throw failure(e.what());
    } catch (const ZipError& e) {
        throw failure(e.what());
    } catch (const common::EHostError& e) {
        throw failure(e.what());
    } catch (const std::bad_alloc&) {
        throw failure("zu wenig Arbeitsspeicher");
    } catch (const std::length_error&) {
        throw failure("zu wenig Arbeitsspeicher");
    }
}

}  // namespace host
