// One reader's surroundings, built the same way wherever a reader runs: the frame, the
// tests, the fuzz targets and the benchmarks. The host gets one new single-sheet
// workbook, made active; the Ui is wrapped so that every failure shown is noted; the
// context carries the options and code pages; the layout is that of the source's kind.
//
//     common::RecordingUi ui;
//     converter::RunSetup setup(common::LocaleSettings::german(), ui, SourceKind::GaebXml, options);
//     converter::ReaderEnd end = converter::readGaebXml(setup.layout(), source);
//     bool anyError = setup.errorsReported();
#pragma once

#include "converter/conversion.hpp"
#include "converter/workbook_layout.hpp"

#include <memory>

namespace converter {

class RunSetup {
public:
    /// On a host that outlives the run (the frame's): its locale is the run's.
    RunSetup(host::Application& app, common::Ui& ui, SourceKind kind, const ConversionOptions& options,
             const common::CodePages& codePages = {});
    /// On a host of its own in `locale`, which lives as long as the setup.
    RunSetup(const common::LocaleSettings& locale, common::Ui& ui, SourceKind kind, const ConversionOptions& options,
             const common::CodePages& codePages = {});

    RunSetup(const RunSetup&) = delete;
    RunSetup& operator=(const RunSetup&) = delete;

    host::Application& app() { return app_; }
    /// The new workbook the reader fills.
    host::Workbook& book() { return book_; }
    ConversionContext& context() { return context_; }
    WorkbookLayout& layout() { return layout_; }
    /// Whether anything the reader or the finishing showed reported a failure, or the
    /// reader kept a note about a position.
    bool errorsReported() const { return reportingUi_.reported() || !layout_.positionNotes().empty(); }
    /// How many failures were shown, and notes kept, while the reader and the finishing ran.
    int reportCount() const
    {
        return reportingUi_.reportCount() + static_cast<int>(layout_.positionNotes().size());
    }

private:
    std::unique_ptr<host::Application> ownHost_;
    host::Application& app_;
    common::ReportNotingUi reportingUi_;
    host::Workbook& book_;
    ConversionContext context_;
    WorkbookLayout layout_;
};

}  // namespace converter
