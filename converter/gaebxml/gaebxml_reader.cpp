// Start of a run: sheets, loading, root and phase checks, the OZ mask and the
// header block.
#include "converter/gaebxml/gaebxml_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/format_after_error.hpp"
#include "converter/gaebxml/text_rows.hpp"

#include <algorithm>
#include <array>

namespace converter::gaebxml {

namespace {

// The rows a sheet holds, as in the spreadsheet program.
constexpr int kSheetRows = 1048576;
constexpr const char* kSheetFull =
    "Die Quelldatei ergibt mehr Zeilen, als ein Tabellenblatt fassen kann (1.048.576).\r"
    "Das Programm wird abgebrochen.";

/// The exchange phases the reader accepts, compared exactly ("083" and "" are refused).
constexpr std::array<std::string_view, 5> kAcceptedPhases = {"80", "81", "82", "83", "84"};

}  // namespace

GaebXmlReader::GaebXmlReader(WorkbookLayout& layout, ReaderSource& source)
    : layout_(layout), sourcePath_(source.path), sourceBytes_(std::move(source.bytes))
{
}

void GaebXmlReader::report(const std::string& title, const std::exception& e)
{
    ctx().reportFailure(title, e);
}

void GaebXmlReader::tell(const std::string& text)
{
    ctx().ui.message(text, common::Icon::Error);
}

void GaebXmlReader::pump()
{
    ctx().ui.pumpMessages();
}

void GaebXmlReader::stopAtSheetEnd(int row)
{
    if (row <= kSheetRows) return;
    // Every further row would fail on its own and say so: stop once instead, keeping what
    // was read.
    ctx().ui.message(kSheetFull, common::Icon::Error, common::Buttons::Ok);
    formatAfterError(layout_);
    throw RunStop{ReaderEnd::StopAndKeep};
}

ReaderEnd GaebXmlReader::gaebxml_start()
{
    try {
        layout_.namePositionsSheet();
        layout_.createOptionalSheets();
    } catch (const std::exception& e) {
        tell(common::describeError(e));
        ctx().app.visible = true;
        return ReaderEnd::StopAndKeep;
    }

    return XML_start();
}

ReaderEnd GaebXmlReader::XML_start()
{
    st_ = XmlReaderState{};
    try {
        try {
            // The parse of the bytes the source check read is the one long call that cannot
            // pump messages: the windows run it beside their event loop.
            ctx().ui.runLongStep([this] {
                if (!sourceBytes_) throw common::EFileError("Die Datei " + sourcePath_ + " kann nicht gelesen werden.");
                doc_.loadFromBytes(*sourceBytes_);
                sourceBytes_.reset();
            });
        } catch (const common::EFileError&) {
            tell("--- GAEB XML ---\rKann die Datei " + sourcePath_ + " nicht öffnen.");
            ctx().app.visible = true;
            return ReaderEnd::StopAndKeep;
        } catch (const std::exception& e) {
            report("GAEB XML, Prozedur \"LoadFromFile\"\n", e);
            ctx().ui.setBusy(false);
            ctx().app.visible = true;
            pump();
            return ReaderEnd::StopAndKeep;
        }

        XmlNode body;
        try {
            XmlNode root = doc_.documentElement();
            // Another XML format: nothing is read, the empty workbook is finished.
            if (common::upperCase(root.localName()) != "GAEB") return ReaderEnd::Finish;

            st_.ozMask = cutToChars(funcOZMaske(), 100);
            layout_.ozMask = st_.ozMask;
            XmlNode award = root.child("Award");
            if (std::optional<std::string> dp = award.childValue("DP")) st_.exchangePhase = cutToChars(*dp, 50);

            if (std::find(kAcceptedPhases.begin(), kAcceptedPhases.end(), st_.exchangePhase) ==
                kAcceptedPhases.end()) {
                ctx().ui.setBusy(false);
                ctx().ui.setStatus("");
                ctx().ui.message("--- GAEB XML ---\nKann die Austauschphase von " + sourcePath_ +
                                     " nicht ermitteln!" + "\n" + "Programmabbruch.",
                                 common::Icon::Error);
                return ReaderEnd::StopAndDiscard;
            }
            layout_.phase = std::stoi(st_.exchangePhase);

            layout_.formatTextColumns();
            pump();
            ctx().ui.setBusy(true);

            Kopfdaten();

            body = award.findChild("BoQ").findChild("BoQBody");
            if (!body.exists()) {
                pump();
                ctx().ui.setBusy(false);
                ctx().ui.setStatus("");
                tell("Startnode existiert nicht");
                return ReaderEnd::StopAndDiscard;
            }
        } catch (const std::exception&) {
            tell("Es ist keine GAEB-XML-Datei\nVorgang abgebrochen");
            return ReaderEnd::Finish;
        }

        if (ctx().options.exportNotes) {
            try {
                XMLHauptHinweistext(body);
            } catch (const std::exception&) {
                tell("XML-Modul/XML_Start\nFehler beim Export des Haupthinweistextes");
            }
        }
        try {
            Hauptteil(body);
        } catch (const std::exception&) {
            tell("XML-Modul/XML_Start\nFehler bei der Verarbeitung des Hauptteils");
        }
        return ReaderEnd::Finish;
    } catch (const RunStop& stop) {
        return stop.end;
    }
}

std::string GaebXmlReader::funcOZMaske()
{
    std::string mask;
    XmlNode node = doc_.documentElement().child("Award").child("BoQ").child("BoQInfo").findChild("BoQBkdn");
    // The breakdown is the first BoQBkdn and the BoQBkdn siblings right after it.
    while (!node.isNull() && node.hasName("BoQBkdn")) {
        if (std::optional<std::string> length = node.childValue("Length")) {
            mask += *length;
            std::string type = common::upperCase(node.childValue("Type").value_or(""));
            if (type == "ITEM") st_.itemLength = cutToChars(*length, 100);
            if (type == "INDEX") st_.indexLength = cutToChars(*length, 100);
        }
        node = node.nextSibling();
    }
    return mask;
}

void GaebXmlReader::Kopfdaten()
{
    std::string clientName, projectName, projectLabel, billLabel;
    try {
        XmlNode root = doc_.documentElement();
        XmlNode award = root.child("Award");
        clientName = award.child("OWN").child("Address").childValue("Name1").value_or("");
        projectName = root.child("PrjInfo").childValue("NamePrj").value_or("");
        projectLabel = root.child("PrjInfo").childValue("LblPrj").value_or("");
        billLabel = award.child("BoQ").child("BoQInfo").childValue("LblBoQ").value_or("");
    } catch (const std::exception& e) {
        report("XML-Modul, Fehler bei der Ermittlung von Kopfdaten\n\n", e);
    }

    st_.levelCount = static_cast<int>(common::codePointCount(st_.ozMask));
    try {
        positions().select();
        layout_.writeHeaderRow(1, "Projektname:", projectName);
        layout_.writeHeaderRow(2, "Projektbezeichnung:", projectLabel);
        layout_.writeHeaderRow(3, "LV-Bezeichnung:", billLabel);
        layout_.writeHeaderRow(4, "Auftraggeber:", clientName);
        layout_.writeHeaderRow(5, "OZ-Maske:", st_.ozMask);
        layout_.writeHeadings();
    } catch (const std::exception& e) {
        report("XML-Modul, Fehler bei der Formatierung von Kopfdaten\n\n", e);
    }
    layout_.positionRow = 8;
}

std::string GaebXmlReader::chkmaske(const std::string& areaNumber)
{
    std::string built;
    try {
        return completeAreaNumber(areaNumber, st_.ozMask, st_.indexLength, built);
    } catch (const std::exception& e) {
        report("Funktion chkmaske\n\n", e);
        return built;
    }
}

}  // namespace converter::gaebxml
