// The walk over the bill's areas (BoQCtgy), up to six levels deep: one row per area,
// the dotted area numbers, the area notes, and the item lists handed to the item writer.
#include "converter/gaebxml/gaebxml_reader.hpp"

#include "common/errors.hpp"
#include "converter/gaebxml/text_rows.hpp"

namespace converter::gaebxml {

namespace {
constexpr int kDeepestLevel = 6;

/// The texts of the notes (Remark/Description/CompleteText/DetailTxt/Text) that stand in
/// `node`, in document order, each looked for without assuming any of the elements.
std::vector<XmlNode> findNoteTexts(const XmlNode& node)
{
    std::vector<XmlNode> texts;
    for (const XmlNode& remark : node.childrenNamed("Remark")) {
        XmlNode text =
            remark.findChild("Description").findChild("CompleteText").findChild("DetailTxt").findChild("Text");
        if (text.exists()) texts.push_back(text);
    }
    return texts;
}
}  // namespace

void GaebXmlReader::walkBody(const XmlNode& startnode) { walkLevel(1, startnode); }

void GaebXmlReader::walkLevel(int level, const XmlNode& element)
{
    if (level == 1) {
        // A bill without areas: its items stand directly in the body.
        XmlNode itemList = element.findChild("Itemlist");
        if (!itemList.isNull()) {
            steps_.guarded("Hauptroutine-Itemlist\n\n", [&] {
                // Notes between the items of a bill without areas are kept too.
                if (ctx().options.exportNotes) writeAreaNotes(findNoteTexts(itemList));
                writeItemList(itemList);
            });
            return;
        }
    }

    // Every area is walked, however many an element holds.
    for (const XmlNode& area : element.childrenNamed("BoQCtgy")) {
        const std::string parentNumber = st_.areaNumber;
        if (level == 1) {
            try {
                writeAreaRow(1, element, area);
            } catch (const std::exception& e) {
                // The title names the area number as far as the row got to build it.
                steps_.reportFailure("XML-Modul-Hauptroutine, BoQCtgy-Fehler im LV-Bereich " + st_.areaNumber + "\n\n",
                                     e);
            }
            steps_.guarded("XML-Modul-Hauptroutine, Verarbeitungsfehler im Abschnitt „Subbereich1“\n\n",
                           [&] { writeAreaContent(1, area); });
        } else {
            // Deeper levels pass their failures up to the level above.
            writeAreaRow(level, element, area);
            writeAreaContent(level, area);
        }
        st_.areaNumber = parentNumber;
        area.discard();  // walked: its memory goes to the rows still to come
    }
}

void GaebXmlReader::writeAreaRow(int level, const XmlNode& element, const XmlNode& area)
{
    if (!area.hasAttribute("ID") || !area.hasAttribute("RNoPart")) return;
    st_.areaHeading.clear();
    st_.subtotalTitle.clear();

    // A bill deeper than its breakdown names no area length for this level: the mask's
    // digits beyond the area levels belong to the item and the index, so the number is
    // then taken as it stands, and the areas and items below it are still read.
    const std::string rnoPart = area.attribute("RNoPart").value_or("");
    const bool levelNamed = level <= areaLevelCount(st_.ozMask, st_.indexLength);
    std::string ownPart = levelNamed ? paddedAreaNumber(rnoPart, maskDigit(st_.ozMask, level)) : rnoPart + ".";
    st_.areaNumber = common::cutToChars(level == 1 ? ownPart : st_.areaNumber + ownPart, 100);

    try {
        buildAreaTitle(level, area);
    } catch (const std::exception& e) {
        if (level == 1) {
            steps_.reportFailure(
                "Kann die LV-Bezeichnung (BoQCtgy) nicht ermitteln\nLV-Bereich " + st_.areaNumber + "\n\n", e);
        } else {
            const std::string k = std::to_string(level - 1);
            // A deeper area without its title cannot be placed: stop, keeping what was read.
            const std::string title = "Kann die Sub" + k + "-LV-Bezeichnung (BoQCtgy) nicht ermitteln\nSubbereich" + k +
                                      " " + st_.areaNumber + "\n\n";
            steps_.stop(common::guardedMessage(title, e), {.end = ReaderEnd::StopAndKeep, .tidyWorkbook = true});
        }
    }

    steps_.stopBeyondSheet(layout_.positionRow());
    positions().select();
    layout_.writePositionLabel(st_.areaHeading, host::xl::ColorBlue);
    pump();
    st_.area.open(layout_.positionRow());

    if (!ctx().options.exportNotes) return;
    if (level == 1) {
        // The notes in the area's own body; every one of them is written, the heading once.
        std::vector<XmlNode> remarks = area.child("BoQBody").childrenNamed("Remark");
        if (remarks.empty()) remarks.push_back(area.child("BoQBody").child("Remark"));
        if (!remarks.front().hasChildNodes()) return;
        for (std::size_t i = 0; i < remarks.size(); ++i)
            writeAreaNote(i == 0 ? st_.areaHeading : std::string(),
                           remarks[i].child("Description").child("CompleteText").child("DetailTxt").child("Text"));
    } else if (level >= 3) {
        // The notes beside the areas of this level follow the row of each of them.
        writeAreaNotes(findNoteTexts(element));
    }
}

void GaebXmlReader::writeAreaNotes(const std::vector<XmlNode>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) writeAreaNote(i == 0 ? st_.areaHeading : std::string(), texts[i]);
}

void GaebXmlReader::buildAreaTitle(int level, const XmlNode& area)
{
    const XmlNode source = spanHolder(area.child("LblTx"));
    if (source.isNull()) return;  // no title: the row stays empty

    if (level == 1) {
        // The first span alone names an area of the first level.
        std::string title = source.child("span").value().value_or("");
        st_.areaHeading = "LV-Bereich " + st_.areaNumber + " -  " + title;
        st_.subtotalTitle = common::cutToChars(st_.areaNumber + " -  " + title, kRowWidth);
        return;
    }
    std::string spaced, joined;
    for (const XmlNode& span : source.childrenNamed("span")) {
        if (std::optional<std::string> text = span.value()) {
            spaced += " " + *text;
            joined += *text;
        }
    }
    st_.areaHeading = "LV-Bereich " + st_.areaNumber + " -  " + spaced;
    st_.subtotalTitle = common::cutToChars(st_.areaNumber + " " + joined, kRowWidth);
}

void GaebXmlReader::writeAreaContent(int level, const XmlNode& area)
{
    XmlNode body = area.child("BoQBody");
    if (!body.findChild("BoQCtgy").isNull()) {
        if (level == kDeepestLevel) {
            steps_.tell("6. Bereichstufe B0QCtgy vorhanden\n\nSubbereich6-Prozedur existiert nicht");
        } else if (level == 1) {
            walkLevel(2, body);  // a failure reaches the first level's own handler
        } else {
            steps_.guardedWithMessage("Fehler beim Wechsel in die " + std::to_string(level) + ". Bereichstufe B0QCtgy",
                                      [&] { walkLevel(level + 1, body); });
        }
        return;
    }

    XmlNode itemList = body.child("Itemlist");
    if (!itemList.hasChildNodes()) return;
    // The notes between the items: all of them, whatever the level, before the items.
    if (ctx().options.exportNotes) writeAreaNotes(findNoteTexts(itemList));
    // Items of an area above the deepest area level get numbers of full length.
    st_.areaNumber = completedAreaNumber(st_.areaNumber);
    if (writeItemList(itemList) && ctx().options.createSubtotals && layout_.subtotalsSheet()) {
        layout_.subtotalsSheet()->select();
        layout_.labelPreviousSubtotal(st_.subtotalTitle);
        pump();
        st_.subtotalTitle.clear();
    }
}

}  // namespace converter::gaebxml
