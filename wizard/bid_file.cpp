#include "wizard/bid_file.hpp"

#include "wizard/gaeb2000/p84_writer.hpp"
#include "wizard/gaeb90/d84_writer.hpp"
#include "wizard/gaebxml/x84_writer.hpp"
#include "wizard/sheet_export.hpp"

#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace wizard {

namespace {

namespace fs = std::filesystem;

// The two writers have one shape; the format only picks which one runs.
template <class Writer> void runWriter(const BidData& data, const WriterSettings& settings, const BidRun& run,
                                       std::ostream& out, const std::string& FirstOz)
{
    Writer(data, settings, run, out).write(FirstOz);
}
using WriterEntry = void (*)(const BidData&, const WriterSettings&, const BidRun&, std::ostream&, const std::string&);
struct WriterRow {
    BidFormat format;
    WriterEntry run;
};
constexpr WriterRow kWriters[] = {
    {BidFormat::D84, &runWriter<D84Writer>},
    {BidFormat::P84, &runWriter<P84Writer>},
    {BidFormat::X84, &runWriter<X84Writer>},
};

// The tender an X84 is written into is only read: it must be named, and never be the bid.
std::string tenderRefusal(const BidData& data, BidFormat format, const std::string& outputPath)
{
    if (format != BidFormat::X84) return {};
    if (data.TenderPath.empty()) return "Für eine X84-Datei fehlt die Ausschreibungsdatei (X83).";
    std::error_code ec;
    bool same = fs::weakly_canonical(outputPath, ec) == fs::weakly_canonical(data.TenderPath, ec) ||
                fs::equivalent(outputPath, data.TenderPath, ec);
    if (same)
        return "Die Angebotsdatei darf nicht die Ausschreibungsdatei " + data.TenderPath +
               " sein:\nsie wird nur gelesen. Bitte einen anderen Namen für das Angebot wählen.";
    return {};
}

// The permissions a file newly made by the user would get, so that the finished bid does
// not keep the private file's 0600 unless the name already had narrower ones.
fs::perms finishedFilePermissions(const std::string& target)
{
    std::error_code ec;
    fs::file_status status = fs::status(target, ec);
    if (!ec && fs::exists(status)) return status.permissions();
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
}

}  // namespace

BidOutcome writeBidFile(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                        const WriterSettings& settings, common::Ui& ui)
{
    if (std::string refusal = tenderRefusal(data, format, outputPath); !refusal.empty()) {
        ui.message(refusal, common::Icon::Error);
        return {};
    }
    PositionsTable exported;
    try {
        exported = exportPositionsTable(book.PositionsSheet(), settings.locale);
    } catch (const std::exception& e) {
        // The run cannot go on without the table; say why instead of stopping silently.
        ui.message(common::guardedMessage("Das Tabellenblatt \"Positionsteil\" kann nicht exportiert werden.\n\n", e),
                   common::Icon::Error);
        return {};
    }
    ui.setProgressMaximum(exported.table.rowCount());
    BidRun run(exported.table, exported.RemovedLineCount, ui);
    std::string FirstOz = book.cellText(data.FirstPositionRow, 1);

    fs::path target(outputPath);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    try {
        common::PrivateTempFile part(folder, "." + target.filename().string(), ".tmp");
        {
            std::ofstream out(part.path(), std::ios::binary | std::ios::trunc);
            if (!out) throw common::EFileError(part.path().string() + " kann nicht geöffnet werden");
            for (const WriterRow& row : kWriters)
                if (row.format == format) row.run(data, settings, run, out, FirstOz);
            out.flush();
            if (!out)
                throw common::EFileError(part.path().string() + " kann nicht geschrieben werden (" +
                                         std::strerror(errno) + ")");
        }
        std::error_code ec;
        fs::permissions(part.path(), finishedFilePermissions(outputPath), ec);
        if (std::rename(part.path().c_str(), outputPath.c_str()) != 0)
            throw common::EFileError(outputPath + " kann nicht geschrieben werden (" + std::strerror(errno) + ")");
    } catch (const BidStop& stop) {
        ui.setBusy(false);
        book.selectRow(stop.sheetRow());
        ui.message(stop.what(), common::Icon::Error);
        return {};
    } catch (const std::exception& e) {
        ui.setBusy(false);
        ui.message(common::describeError(e) + "\n\nProgrammabbruch!", common::Icon::Error);
        return {};
    }
    return {BidEnd::Complete, outputPath};
}

}  // namespace wizard
