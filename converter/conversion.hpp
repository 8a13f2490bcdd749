// What a conversion run hands to a reader: the options of the main window, the host,
// the Ui, the locale and code pages, and what the reader reports back.
#pragma once

#include "common/codepage.hpp"
#include "common/host/workbook.hpp"
#include "common/locale_settings.hpp"
#include "common/ui.hpp"

#include <cstdint>
#include <string>

namespace converter {

/// What the source check recognised (`SourceKind`).
enum class SourceKind : int { Unknown = 0, Gaeb90 = 90, Gaeb2000 = 2000, GaebXml = 2010 };

/// The check boxes and radio buttons of the main window, with their defaults.
struct ConversionOptions {
    bool exportNotes = false;      ///< CheckBox1 "den Hinweistext exportieren"
    bool logFaultyLines = true;    ///< CheckBox2 "fehlerhafte Zeilen protokollieren und filtern"
    bool onlyShortText = false;    ///< "nur Kurztexte exportieren"
    bool roundPrices = true;       ///< CheckBox3 "berechnete Preise auf 2 Nachkommastellen runden"
    bool useCalcColumns = true;    ///< ExcelVorlage1 "Vorlage mit Kalkulationsspalten verwenden"
    bool createSubtotals = false;  ///< CheckBox4 "Tabellenblatt mit Zwischensummen erstellen"
};

/// How a run ended, as the batch mode's exit status reports it.
enum class RunResult {
    Complete,         ///< the workbook was written in full
    CompletedWithErrors,  ///< written, but faulty lines or failed steps were reported
    Stopped,          ///< a fatal error stopped the run; what was read may have been saved
};

/// Everything a reader needs for one run. Nothing global: the frame builds it.
struct ConversionContext {
    host::Application& app;
    common::Ui& ui;
    ConversionOptions options;
    common::LocaleSettings locale;
    common::CodePages codePages;
    std::string sourcePath;       ///< the file as the user named it
    std::string priceFormat;      ///< `PriceFormat`, from the locale (setLocale)
    std::string quantityFormat;   ///< `QuantityFormat`, from the locale (setLocale)
    std::int64_t recordCount = 0; ///< GAEB 90: records of the normalised copy (progress maximum)

    /// Set by a reader or the finishing whenever a message reported an error the user
    /// should look at; batch mode turns it into its exit status.
    bool errorsReported = false;
    /// Set when a fatal error stopped the run before the finishing.
    bool stopped = false;
    /// Where the finishing saved the workbook; empty when nothing was saved.
    std::string savedWorkbookPath;
    /// Where the workbook is to be saved; empty for the default beside the source.
    std::string outputPath;

    ConversionContext(host::Application& a, common::Ui& u) : app(a), ui(u) { setLocale(locale); }

    /// Sets the locale and the number formats built from it, so the three always agree.
    void setLocale(common::LocaleSettings settings)
    {
        locale = std::move(settings);
        priceFormat = locale.priceFormat();
        quantityFormat = locale.quantityFormat();
    }

    /// Shows a guarded step's failure ("title" + class + " : " + text) and notes the error.
    void reportFailure(const std::string& title, const std::exception& e);
};

}  // namespace converter
