// Takes the pictures of the bid wizard for the user guide: the four steps, the preview and
// the findings window of the bid check, on a sample priced workbook made here, and steps 2
// and 3 once more for a workbook converted from an XML tender: step 2 with the bidder's
// address, step 3 with a bid as GAEB DA XML chosen. Run it on a display (xvfb-run in
// docs/make-screenshots.sh); it writes wizard-step1.png ... wizard-step4.png,
// wizard-step2-x84.png, wizard-step3-x84.png, wizard-preview.png and wizard-findings.png
// into the folder given as its first argument. The bidder's name and address that the
// wizard keeps between runs go to a scratch folder, not into the user's settings.
#include "wizard/windows/create_step.hpp"
#include "wizard/windows/findings_window.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"
#include "wizard/windows/project_step.hpp"
#include "wizard/windows/save_step.hpp"
#include "wizard/windows/wizard_controller.hpp"

#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "common/source_properties.hpp"
#include "common/windows/german_translations.hpp"
#include "support/priced_workbook_builder.hpp"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using wizard::windows::WizardController;

// Lets the window system map and paint the windows before they are grabbed.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QString& path)
{
    settle(600);
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The whole screen, as the windows stand on it.
bool saveScreen(const QString& path)
{
    settle(600);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG")) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool save(QWidget& window, const QDir& folder, const char* name)
{
    return save(window, folder.filePath(QString::fromLatin1(name)));
}

// The dialogs and boxes answer themselves: the pictures show the windows, not them.
class PictureWizard : public WizardController {
public:
    QString workbook;
    QString bidFile;
    QString tenderFile;
    /// Where the findings window's picture goes; none is taken when empty.
    QString findingsPicture;
    bool findingsSaved = false;

protected:
    QString chooseWorkbookPath(QWidget*, const QString&) override { return workbook; }
    QString chooseBidPath(QWidget*, const wizard::windows::BidFileDialogSetup&) override { return bidFile; }
    QString chooseTenderPath(QWidget*, const QString&) override { return tenderFile; }
    common::Answer showMessage(QWidget*, const std::string& text, common::Icon, common::Buttons) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return common::Answer::Yes;
    }
    // The findings are shown without waiting for a click, the first one selected, and the
    // bid is then written anyway, so that step 4 shows a bid with notes.
    bool reviewFindings(QWidget* parent, const wizard::Bid& bid) override
    {
        if (findingsPicture.isEmpty()) return true;
        wizard::windows::FindingsWindow window(parent, bid);
        window.list->setCurrentItem(window.list->topLevelItem(0));
        window.show();
        findingsSaved = save(window, findingsPicture);
        return true;
    }
};

// A small bill as the converter lays it out: heading in row 7, positions from row 8, with
// what the bid check notes in a bill being priced: a unit price of four decimals (and so
// a total one cent off the bid's), a position not yet priced, and a negative price.
// `tenderName`, when given, is recorded as the XML tender the workbook was converted from.
void saveSampleWorkbook(const std::string& path, const std::string& tenderName = {})
{
    const std::vector<testsupport::PricedRow> rows = {
        {"01", "Rohbauarbeiten", 0, "", 0},
        {"01.01", "Mauerarbeiten", 0, "", 0},
        {"01.01.0010", "Mauerwerk der Innenwand", 86.5, "m2", 54.2},
        {"", "aus Kalksandstein, 17,5 cm", 0, "", 0},
        {"01.01.0020", "Öffnung überdecken", 12, "St", 38.9},
        {"01.01.0030", "Ringbalken", 42.75, "m", 61.1549},
        {"01.02", "Putzarbeiten", 0, "", 0},
        {"01.02.0010", "Innenputz, Kalkzement", 240, "m2", 18.4},
        {"01.02.0020", "Kantenschutz", 96, "m", 0},
        {"01.02.0030", "Nachlass Gerüstvorhaltung", 1, "psch", -120},
    };
    host::Application app(common::LocaleSettings::german());
    host::Workbook& book = app.addWorkbook();
    host::Worksheet& sheet = testsupport::fillPricedSheet(book, rows);
    sheet.cells(1, 1).setValue("Neubau Kindertagesstätte");
    sheet.cells(2, 1).setValue("Stadt Musterhausen");
    sheet.range("7:7").setBold(true);
    if (!tenderName.empty()) {
        book.setCustomProperty(common::kSourceFileProperty, tenderName);
        book.setCustomProperty(common::kSourceFormatProperty, common::kGaebXmlFormat);
        book.setCustomProperty(common::kSourcePhaseProperty, "83");
    }
    host::saveWorkbookAs(book, path);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bietvaro 2.20.05"));
    common::windows::installGermanTranslations(application);
    const QStringList arguments = QCoreApplication::arguments();
    const QDir folder(arguments.size() > 1 ? arguments[1] : QStringLiteral("."));
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/Angebote-XXXXXX"));
    if (!scratch.isValid()) return 1;
    // The wizard remembers the bidder in the user's settings; neither read nor write them.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, scratch.path());

    PictureWizard wizard;
    wizard.workbook = scratch.filePath(QStringLiteral("Kita-Angebot.xlsx"));
    wizard.bidFile = scratch.filePath(QStringLiteral("Kita-Angebot.d84"));
    wizard.findingsPicture = folder.filePath(QStringLiteral("wizard-findings.png"));
    saveSampleWorkbook(wizard.workbook.toStdString());

    wizard.start();
    wizard.openStep().openButton->click();
    if (!wizard.preview()) return 1;
    bool ok = save(wizard.openStep(), folder, "wizard-step1.png");

    wizard.openStep().nextButton->click();
    auto& step2 = wizard.projectStep();
    step2.tenderNameEdit->setText(QStringLiteral("Neubau Kindertagesstätte"));
    step2.clientNameEdit->setText(QStringLiteral("Stadt Musterhausen"));
    step2.bidderNameEdit->setText(QStringLiteral("Muster Bau GmbH"));
    step2.firstRowSpin->setValue(10);
    wizard.checkRowEntry();
    ok = save(step2, folder, "wizard-step2.png") && ok;
    // The screen as the wizard arranges it: the step beside or above the preview.
    ok = saveScreen(folder.filePath(QStringLiteral("wizard-screen.png"))) && ok;

    wizard.preview()->resize(820, 380);
    ok = save(*wizard.preview(), folder, "wizard-preview.png") && ok;

    step2.nextButton->click();
    wizard.saveStep().saveAsButton->click();
    ok = save(wizard.saveStep(), folder, "wizard-step3.png") && ok;

    wizard.saveStep().nextButton->click();
    auto& step4 = wizard.createStep(wizard::BidFormat::D84);
    step4.createButton->click();
    ok = wizard.findingsSaved && ok;
    ok = save(step4, folder, "wizard-step4.png") && ok;
    // Step 4 tells the written bid's sums in its window: the screen as the bidder sees it then.
    ok = saveScreen(folder.filePath(QStringLiteral("wizard-closing.png"))) && ok;

    // Steps 2 and 3 once more, for a workbook from an XML tender: step 2 asks for the
    // bidder's address, which an X84 carries; step 3 with the X84 chosen names the tender
    // the bid is built from.
    PictureWizard xml;
    xml.workbook = scratch.filePath(QStringLiteral("Kita-Angebot-XML.xlsx"));
    xml.bidFile = scratch.filePath(QStringLiteral("Kita-Angebot.x84"));
    xml.tenderFile = scratch.filePath(QStringLiteral("Kita-Neubau.x83"));
    saveSampleWorkbook(xml.workbook.toStdString(), "Kita-Neubau.x83");
    xml.start();
    xml.openStep().openButton->click();
    xml.openStep().nextButton->click();
    auto& xmlStep2 = xml.projectStep();
    xmlStep2.tenderNameEdit->setText(QStringLiteral("Neubau Kindertagesstätte"));
    xmlStep2.clientNameEdit->setText(QStringLiteral("Stadt Musterhausen"));
    xmlStep2.bidderNameEdit->setText(QStringLiteral("Muster Bau GmbH"));
    xmlStep2.streetEdit->setText(QStringLiteral("Industriestraße 12"));
    xmlStep2.postcodeEdit->setText(QStringLiteral("12345"));
    xmlStep2.cityEdit->setText(QStringLiteral("Musterhausen"));
    xmlStep2.firstRowSpin->setValue(10);
    xml.checkRowEntry();
    ok = save(xmlStep2, folder, "wizard-step2-x84.png") && ok;
    xmlStep2.nextButton->click();
    xml.saveStep().saveAsButton->click();
    ok = save(xml.saveStep(), folder, "wizard-step3-x84.png") && ok;
    return ok ? 0 : 1;
}
