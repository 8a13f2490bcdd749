// What a conversion run hands to a reader: the options of the main window, the host,
// the Ui, the locale and code pages. What the reader reports goes through the Ui, which
// notes it (`common::ReportNotingUi`).
#pragma once

#include "common/codepage.hpp"
#include "common/host/model/workbook.hpp"
#include "common/locale_settings.hpp"
#include "common/ui.hpp"

#include <string>

namespace converter {

/// What the source check recognised (`SourceKind`).
enum class SourceKind : int { Unknown = 0, Gaeb90 = 90, Gaeb2000 = 2000, GaebXml = 2010 };

/// The check boxes and radio buttons of the main window, with their defaults.
struct ConversionOptions {
    bool exportNotes = false;      ///< "den Hinweistext exportieren"
    bool logFaultyLines = true;    ///< "fehlerhafte Zeilen protokollieren und filtern"
    bool onlyShortText = false;    ///< "nur Kurztexte exportieren"
    bool roundPrices = true;       ///< "berechnete Preise auf 2 Nachkommastellen runden"
    bool useCalcColumns = true;    ///< "Vorlage mit Kalkulationsspalten verwenden"
    bool createSubtotals = false;  ///< "Tabellenblatt mit Zwischensummen erstellen"

    /// Every check box on or off together; long texts are read unless `onlyShortText`.
    ///
    ///     ConversionOptions::allSetTo(true)   // the most a run writes
    static ConversionOptions allSetTo(bool on, bool onlyShortText = false)
    {
        return {.exportNotes = on,
                .logFaultyLines = on,
                .onlyShortText = onlyShortText,
                .roundPrices = on,
                .useCalcColumns = on,
                .createSubtotals = on};
    }
};

/// Everything a reader needs for one run. Nothing global: the run's setup builds it
/// (`RunSetup`).
struct ConversionContext {
    host::Application& app;
    common::Ui& ui;
    ConversionOptions options;
    /// The host's locale: it has one holder, the host, which formats what it stores by it.
    const common::LocaleSettings& locale;
    common::CodePages codePages;
    std::string priceFormat;     ///< number format of the price cells, from the locale
    std::string quantityFormat;  ///< number format of the quantity cells, from the locale

    ConversionContext(host::Application& a, common::Ui& u)
        : app(a), ui(u), locale(a.locale()), priceFormat(locale.priceFormat()), quantityFormat(locale.quantityFormat())
    {
    }

    /// Shows a guarded step's failure ("title" + class + " : " + text).
    void reportFailure(const std::string& title, const std::exception& e);
};

}  // namespace converter
