// Start of a run: sheets, loading, root and phase checks, the OZ mask and the
// header block.
#include "converter/gaebxml/gaebxml_reader.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/gaebxml/text_rows.hpp"

#include <algorithm>
#include <array>

namespace converter::gaebxml {

namespace {

/// The exchange phases the reader accepts, compared exactly ("083" and "" are refused).
constexpr std::array<std::string_view, 5> kAcceptedPhases = {"80", "81", "82", "83", "84"};

}  // namespace

GaebXmlReader::GaebXmlReader(WorkbookLayout& layout, ReaderSource& source)
    : layout_(layout), steps_(layout), sourcePath_(source.path), sourceBytes_(std::move(source.bytes))
{
}

void GaebXmlReader::pump() { ctx().ui.pumpMessages(); }

ReaderEnd GaebXmlReader::start()
{
    return steps_.runUntilStopped([this] {
        steps_.createSheets();
        return readBill();
    });
}

ReaderEnd GaebXmlReader::readBill()
{
    st_ = XmlReaderState{};
    return steps_.runUntilStopped([this] {
        loadDocument();
        XmlNode body;
        try {
            XmlNode root = doc_.documentElement();
            // Another XML format: nothing is read, the empty workbook is finished.
            if (common::upperCase(root.localName()) != "GAEB") return ReaderEnd::Finish;

            st_.ozMask = common::cutToChars(ozMaskFromBreakdown(), 100);
            layout_.setOzMask(st_.ozMask);
            XmlNode award = root.child("Award");
            if (std::optional<std::string> dp = award.childValue("DP")) st_.exchangePhase = common::cutToChars(*dp, 50);

            if (std::find(kAcceptedPhases.begin(), kAcceptedPhases.end(), st_.exchangePhase) == kAcceptedPhases.end())
                steps_.stop("--- GAEB XML ---\nKann die Austauschphase von " + sourcePath_ + " nicht ermitteln!" +
                                "\n" + "Programmabbruch.",
                            {.end = ReaderEnd::StopAndDiscard, .leaveBusy = true, .clearStatus = true});
            layout_.setPhase(std::stoi(st_.exchangePhase));

            layout_.formatTextColumns();
            pump();
            ctx().ui.setBusy(true);

            writeHeaderBlock();

            body = award.findChild("BoQ").findChild("BoQBody");
            // A file with a header alone (project, client, phase) is no bill to price.
            if (!body.exists())
                steps_.stopWithoutBill(sourcePath_, "Sie enthält Kopfdaten, aber keine Positionen "
                                                    "(das Element „BoQBody“ fehlt).");
        } catch (const std::exception& e) {
            steps_.stopWithoutBill(sourcePath_, "Sie ist nicht wie eine GAEB-XML-Datei aufgebaut.\n" +
                                                    common::describeError(e));
        }

        if (ctx().options.exportNotes)
            steps_.guardedWithMessage("XML-Modul/XML_Start\nFehler beim Export des Haupthinweistextes",
                                      [&] { writeBillNote(body); });
        steps_.guardedWithMessage("XML-Modul/XML_Start\nFehler bei der Verarbeitung des Hauptteils",
                                  [&] { walkBody(body); });
        return ReaderEnd::Finish;
    });
}

void GaebXmlReader::loadDocument()
{
    try {
        // The parse of the bytes the source check read is the one long call that cannot
        // pump messages: the windows run it beside their event loop.
        ctx().ui.runLongStep([this] {
            if (!sourceBytes_) throw common::EFileError("Die Datei kann nicht gelesen werden.");
            doc_.loadFromBytes(std::move(*sourceBytes_));
            sourceBytes_.reset();
        });
    } catch (const std::exception& e) {
        // Not well-formed, too deep, unreadable: one message that says so, with the
        // parser's line and column, and the kind of failure last.
        steps_.stopWithoutBill(sourcePath_, common::describeError(e));
    }
}

std::string GaebXmlReader::ozMaskFromBreakdown()
{
    std::string mask;
    XmlNode node = doc_.documentElement().child("Award").child("BoQ").child("BoQInfo").findChild("BoQBkdn");
    // The breakdown is the first BoQBkdn and the BoQBkdn siblings right after it.
    while (!node.isNull() && node.hasName("BoQBkdn")) {
        if (std::optional<std::string> length = node.childValue("Length")) {
            mask += *length;
            std::string type = common::upperCase(node.childValue("Type").value_or(""));
            if (type == "ITEM") st_.itemLength = common::cutToChars(*length, 100);
            if (type == "INDEX") st_.indexLength = common::cutToChars(*length, 100);
        }
        node = node.nextSibling();
    }
    return mask;
}

void GaebXmlReader::writeHeaderBlock()
{
    std::string clientName, projectName, projectLabel, billLabel;
    steps_.guarded("XML-Modul, Fehler bei der Ermittlung von Kopfdaten\n\n", [&] {
        XmlNode root = doc_.documentElement();
        XmlNode award = root.child("Award");
        clientName = award.child("OWN").child("Address").childValue("Name1").value_or("");
        projectName = root.child("PrjInfo").childValue("NamePrj").value_or("");
        projectLabel = root.child("PrjInfo").childValue("LblPrj").value_or("");
        billLabel = award.child("BoQ").child("BoQInfo").childValue("LblBoQ").value_or("");
    });

    st_.levelCount = static_cast<int>(common::codePointCount(st_.ozMask));
    steps_.guarded("XML-Modul, Fehler bei der Formatierung von Kopfdaten\n\n", [&] {
        positions().select();
        layout_.writeHeaderRow(1, "Projektname:", projectName);
        layout_.writeHeaderRow(2, "Projektbezeichnung:", projectLabel);
        layout_.writeHeaderRow(3, "LV-Bezeichnung:", billLabel);
        layout_.writeHeaderRow(4, "Auftraggeber:", clientName);
        layout_.writeHeaderRow(common::positions_sheet::kOzMaskRow, "OZ-Maske:", st_.ozMask);
        layout_.writeHeadings();
    });
    layout_.startPositionsBelowHeadings();
}

std::string GaebXmlReader::completedAreaNumber(const std::string& areaNumber)
{
    std::string built;
    try {
        return completeAreaNumber(areaNumber, st_.ozMask, st_.indexLength, built);
    } catch (const std::exception& e) {
        steps_.reportFailure("Funktion chkmaske\n\n", e);
        return built;
    }
}

}  // namespace converter::gaebxml
