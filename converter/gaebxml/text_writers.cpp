// The five text writers: item texts into column B of "Positionsteil", notes into column A
// of "Hinweistext". Every span becomes one or more rows of at most 140 characters.
#include "converter/gaebxml/gaebxml_reader.hpp"

#include "common/errors.hpp"
#include "converter/gaebxml/text_rows.hpp"

namespace converter::gaebxml {

namespace {
std::string replaceAll(std::string text, char from, char to)
{
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

/// The pieces of an element that carry text: its spans and the text that stands in it
/// without a span, in document order.
std::vector<XmlNode> textPieces(const XmlNode& element)
{
    std::vector<XmlNode> pieces;
    // Walked in place: a list of all children first would be built only to be filtered.
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.hasName("span") || !child.isElement()) pieces.push_back(child);
    return pieces;
}
}  // namespace

bool GaebXmlReader::writeRows(TextLane lane, std::string_view text, const char* cutTitle, const char* lastTitle)
{
    const bool notes = lane == TextLane::Notes;
    const std::vector<std::string_view> rows = cutIntoRowViews(text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool last = i + 1 == rows.size();
        const char* title = last ? lastTitle : cutTitle;
        steps_.stopBeyondSheet(notes ? layout_.notesRow() : layout_.positionRow());
        try {
            if (notes)
                layout_.appendNote(rows[i]);
            else
                layout_.appendTextRow(rows[i]);
            if (!last) pump();
        } catch (const std::exception& e) {
            if (!title) throw;
            // A host that refuses a row gets one message per text, not one per row.
            steps_.reportFailure(title, e);
            return false;
        }
    }
    return true;
}

XmlNode GaebXmlReader::spanHolder(const XmlNode& text)
{
    XmlNode paragraph = text.child("p");
    if (paragraph.child("span").value()) return paragraph;
    if (text.child("span").value()) return text;
    return {};
}

void GaebXmlReader::writeItemText(const XmlNode& element)
{
    if (!element.hasChildNodes()) return;
    for (const XmlNode& span : textPieces(element)) {
        std::optional<std::string> text;
        try {
            text = span.value();
        } catch (const std::exception&) {
            steps_.tell("Fehler bei der Ermittlung des Positionstextes");
            continue;
        }
        if (!text) continue;
        steps_.guarded("Positionstexte\n\n", [&] {
            positions().select();
            writeRows(TextLane::PositionText, *text, "Positionstexte > 140\n\n", "Positionstexte < 140\n\n");
        });
    }
}

void GaebXmlReader::writeSpanText(const XmlNode& span)
{
    std::optional<std::string> text;
    if (!steps_.guarded("SPAN-Text-Ermittlung\n\n", [&] { text = span.value(); }) || !text) return;
    steps_.guarded("SPAN-Text\n\n", [&] {
        // A line break inside a long-text span becomes a blank.
        std::string flat = replaceAll(replaceAll(*text, '\n', ' '), '\r', ' ');
        positions().select();
        writeRows(TextLane::PositionText, flat, "SPAN-Text > 140\n\n", "SPAN-Text < 140\n\n");
    });
}

void GaebXmlReader::writeTextComplement(const XmlNode& complement)
{
    std::string text;
    if (complement.hasChildNodes()) {
        for (XmlNode part = complement.firstChild(); !part.isNull(); part = part.nextSibling()) {
            if (!part.hasName("ComplCaption") && !part.hasName("ComplBody") && !part.hasName("ComplTail")) continue;
            // Every span of a part is taken, also those in its paragraphs, and so is text
            // that stands there without a span: a body written as several spans, as a
            // paragraph or as plain text loses none of it.
            steps_.guarded("Zusatztext-Fehler bei der Verarbeitung von Compl-Abschnitten\n\n", [&] {
                for (XmlNode piece = part.firstChild(); !piece.isNull(); piece = piece.nextSibling()) {
                    std::vector<XmlNode> spans;
                    if (piece.hasName("p"))
                        spans = textPieces(piece);
                    else if (piece.hasName("span") || !piece.isElement())
                        spans.push_back(piece);
                    for (const XmlNode& span : spans)
                        if (std::optional<std::string> value = span.value()) text += " " + *value;
                }
            });
        }
    }
    steps_.guarded("Zusatztext-Fehler beim Schreiben von Compl-Abschnitten in die Tabelle\n\n", [&] {
        positions().select();
        writeRows(TextLane::PositionText, text, nullptr, nullptr);
    });
}

void GaebXmlReader::writeNoteRows(std::string_view text) { writeRows(TextLane::Notes, text, nullptr, nullptr); }

void GaebXmlReader::writeNoteSpan(const XmlNode& span)
{
    steps_.guarded("Fehler beim Export des Haupthinweistextes.\n\n", [&] {
        if (std::optional<std::string> text = span.value()) writeNoteRows(*text);
    });
}

void GaebXmlReader::writeAreaNote(const std::string& areaLabel, const XmlNode& areaNode)
{
    if (!layout_.notesSheet()) return;
    host::Worksheet& notes = *layout_.notesSheet();
    // The heading's failure is the caller's to report.
    notes.select();
    if (!areaLabel.empty()) {
        steps_.stopBeyondSheet(layout_.notesRow());
        layout_.appendNoteHeading(areaLabel);
    }
    pump();

    if (areaNode.findChild("p").isNull()) {
        steps_.guarded("XML-Modul/XMLHinweistext\nFehler bei der Verarbeitung von span-Zeilen\n\n", [&] {
            for (const XmlNode& span : areaNode.childrenNamed("span"))
                if (std::optional<std::string> text = span.value()) writeNoteRows(*text);
        });
        return;
    }
    steps_.guarded("XMLHinweistext-Fehler bei der Ermittlung von p-Abschnitten\n\n", [&] {
        // Every paragraph is written, however many the note holds.
        for (const XmlNode& paragraph : areaNode.childrenNamed("p"))
            for (const XmlNode& span : paragraph.childrenNamed("span")) writeNoteSpan(span);
    });
}

void GaebXmlReader::writeBillNote(const XmlNode& hinweistextnode)
{
    if (!layout_.notesSheet() || !hinweistextnode.hasChildNodes()) return;
    for (const XmlNode& remark : hinweistextnode.childrenNamed("Remark")) {
        std::vector<XmlNode> paragraphs;
        steps_.guarded("XMLHaupthinweistext-Fehler bei der Ermittlung von p-Abschnitten\n\n", [&] {
            XmlNode text = remark.child("Description").child("CompleteText").child("DetailTxt").child("Text");
            paragraphs = text.childrenNamed("p");
            // A note written as spans without paragraphs is read as one paragraph.
            if (paragraphs.empty() && !text.findChild("span").isNull()) paragraphs.push_back(text);
        });
        layout_.notesSheet()->select();
        for (const XmlNode& paragraph : paragraphs)
            for (const XmlNode& span : paragraph.childrenNamed("span")) writeNoteSpan(span);
    }
}

}  // namespace converter::gaebxml
