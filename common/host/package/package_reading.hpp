// What the .xlsx and the .ods reader share around their work: one kind of failure for a
// file that cannot be read, and one place that turns every failure on the way into the
// user's message, so both formats refuse a bad file in the same words; the budget that
// holds a read's memory to its limit; and the rules a file's sheet names must meet.
//
//     return readingWorkbookFile(path, [&] { return readPackage(app, path, limits); });
//     // a broken file: EFileError "Die Arbeitsmappe a.ods kann nicht gelesen werden: ..."
#pragma once

#include "common/errors.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/package/zip_archive.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// A reason why the file cannot be read; readingWorkbookFile puts it into the message.
class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& reason) { throw ReadFailure(reason); }

/// A name or value as a message quotes it.
inline std::string quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

/// Whether two sheet or part names are the same, letter case ignored as the spreadsheet does.
inline bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

/// Whether a text is one of the spreadsheet's error values.
inline bool isErrorText(std::string_view text)
{
    static const std::string_view errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    return std::find(std::begin(errors), std::end(errors), text) != std::end(errors);
}

/// The memory a read may take beyond the parts' bytes, held to the total size limit: the
/// parsed documents while they live, the shared strings, and what the model allocates. The
/// model stores cells densely per row and copies each cell's text, so a few bytes of XML (a
/// cell far to the right, a long shared string used a million times, a row repeated a
/// million times) could make it allocate a great deal. The sheets of an .xlsx file pass
/// through as a stream and are charged only for the model they leave; a document parsed
/// whole (an .ods part, the small parts of an .xlsx) is charged while it lives.
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
    void use(std::size_t bytes)
    {
        if (bytes > remaining()) refuse();
        used_ += bytes;
    }
    void release(std::size_t bytes) { used_ -= std::min(bytes, used_); }
    /// What may still be used: the most a text read piece by piece may grow to before it
    /// is charged.
    std::size_t remaining() const { return limit_ - std::min(used_, limit_); }
    [[noreturn]] void refuse() const { fail("die Tabellenblätter belegen mehr Speicher, als zulässig ist"); }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

/// A part of the archive parsed as XML, charged to the read's budget while it lives. The
/// document keeps the part's bytes alive.
struct ParsedPart {
    explicit ParsedPart(MemoryBudget& b) : budget(b) {}
    ~ParsedPart() { budget.release(charged); }
    ParsedPart(const ParsedPart&) = delete;
    ParsedPart& operator=(const ParsedPart&) = delete;
    MemoryBudget& budget;
    std::size_t charged = 0;
    std::string bytes;
    pugi::xml_document doc;
    pugi::xml_node root() const { return doc.document_element(); }
};

/// What a parsed part is charged per tag and attribute, before it is parsed: what pugixml
/// allocates for them, however short their text.
struct PartCharges {
    std::size_t perOpeningTag, perClosingTag, perAttribute;
};

/// Reads `part` from the archive, charges it and parses it with `parseOptions`. Fails
/// when it is no well-formed XML or empty.
std::unique_ptr<ParsedPart> parsePart(ZipArchive& zip, const std::string& part, MemoryBudget& budget,
                                      const PartCharges& charges, unsigned parseOptions);

/// Gives the sheets of a new workbook the names the file gives them, in tab order, checked
/// as the host checks a name it is given; fails for a name it refuses or one given twice.
void nameSheets(Workbook& book, const std::vector<std::string>& names);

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
