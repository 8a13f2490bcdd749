/*
 * Builds the surroundings a reader runs in, on a host either borrowed or owned: the host gets one
 * new single-sheet workbook, then the context and layout are built on it and the options and code
 * pages are copied into the context.
 */
#include "converter/run_setup.hpp"

namespace converter {

namespace {

// The reader finds one new workbook, active, with a single sheet.
host::Workbook& newSingleSheetWorkbook(host::Application& app)
{
    // Set before addWorkbook, so the workbook is made with one sheet.
    app.sheetsInNewWorkbook = 1;
    return app.addWorkbook();
}

}  // namespace

RunSetup::RunSetup(host::Application& app, common::Ui& ui, SourceKind kind, const ConversionOptions& options,
                   const common::CodePages& codePages)
    : app_(app), reportingUi_(ui), book_(newSingleSheetWorkbook(app_)), context_(app_, reportingUi_),
      layout_(context_, LayoutVariant::forKind(kind))
{
    context_.options = options;
    context_.codePages = codePages;
}

// ownHost_ is declared before app_, so it exists before app_ binds to it.
RunSetup::RunSetup(const common::LocaleSettings& locale, common::Ui& ui, SourceKind kind,
                   const ConversionOptions& options, const common::CodePages& codePages)
    : ownHost_(std::make_unique<host::Application>(locale)), app_(*ownHost_), reportingUi_(ui),
      book_(newSingleSheetWorkbook(app_)), context_(app_, reportingUi_), layout_(context_, LayoutVariant::forKind(kind))
{
    context_.options = options;
    context_.codePages = codePages;
}

}  // namespace converter
