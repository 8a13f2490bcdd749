// The rich-text converter alone, on a table of snippets and on the real rich texts of
// the samples.
#include "converter/gaeb2000/rtf_to_text.hpp"

#include "converter/gaeb2000/keyword_format.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

using namespace converter::gaeb2000;
using Lines = std::vector<std::string>;

TEST(RtfToText, SnippetsGiveTheirPlainText)
{
    struct Case {
        const char* rtf;
        Lines lines;
    };
    const Case cases[] = {
        {"{\\rtf1 Hallo\\par Welt\\par}", {"Hallo", "Welt"}},
        {"{\\rtf1 Hallo\\line Welt}", {"Hallo", "Welt"}},
        {"{\\rtf1 a\\par\\par b}", {"a", "", "b"}},
        {"{\\rtf1\\ansi Gr\\'fc\\'dfe \\'80}", {"Grüße €"}},
        {"{\\rtf1\\uc1 Gr\\u252?n}", {"Grün"}},
        {"{\\rtf1\\uc0 Gr\\u252 n}", {"Grün"}},
        {"{\\rtf1 Gr\\u252\\'fcn}", {"Grün"}},
        {"{\\rtf1\\uc2 a\\u8364\\'80\\'80b}", {"a€b"}},
        {"{\\rtf1 \\u-10179?\\u-8704?}", {"\U0001F600"}},
        // A number too large for a long stops at the largest; a lone "-" is no number.
        {"{\\rtf1 a\\bin99999999999999999999999 b}", {"a"}},
        {"{\\rtf1 a\\uc- b}", {"ab"}},
        // The fallback after \u is skipped by characters, a multibyte one whole.
        {"{\\rtf1\\uc1 \\u252ü weiter}", {"ü weiter"}},
        {"{\\rtf1\\uc2 \\u8364ä€b c}", {"€b c"}},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}Text}", {"Text"}},
        {"{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}Text}", {"Text"}},
        {"{\\rtf1 a{\\pict\\wmetafile8 0a0b{\\x 1}ff}b}", {"ab"}},
        {"{\\rtf1 a{\\*\\generator Writer;}{\\*\\unknown x}b}", {"ab"}},
        {"{\\rtf1 a{\\bkmkstart TA31}b{\\bkmkend TA31}}", {"ab"}},
        {"{\\rtf1 {\\b fett} normal}", {"fett normal"}},
        {"{\\rtf1 a\\tab b}", {"a\tb"}},
        {"{\\rtf1 \\\\ \\{x\\}}", {"\\ {x}"}},
        {"{\\rtf1 \\ldblquote Tor\\rdblquote  \\endash  ok}", {"\u201CTor\u201D \u2013 ok"}},
        {"{\\rtf1 Zeile\r\n umbrochen}", {"Zeile umbrochen"}},
        {"{\\rtf1 Ende}[end] nachher", {"Ende"}},
        {"{\\rtf1 offen", {"offen"}},
        {"\r\n  {\\rtf1 vorne\\par}", {"vorne"}},
        {"{\\rtf1 Umlaute roh: äöü}", {"Umlaute roh: äöü"}},
    };
    // Each case gets its own reader for CP1252.
    for (const Case& c : cases) EXPECT_EQ(RichTextReader("CP1252").lines(c.rtf), c.lines) << c.rtf;
}

TEST(RtfToText, OtherTextComesBackSplitAtItsLineBreaks)
{
    // Text that does not start with {\rtf is split at CRLF, CR and LF alike, and the final break
    // adds no empty line.
    EXPECT_EQ(RichTextReader("CP1252").lines("eins\r\nzwei\rdrei\nvier\r\n"), (Lines{"eins", "zwei", "drei", "vier"}));
    // {\rtf that does not open the text leaves the whole line plain.
    EXPECT_EQ(RichTextReader("CP1252").lines("kein {\\rtf1 am Anfang}"), (Lines{"kein {\\rtf1 am Anfang}"}));
    // Empty input gives no lines, not one empty line.
    EXPECT_TRUE(RichTextReader("CP1252").lines("").empty());
}

namespace {

/// Every rich-text value of a sample file: from "{\rtf" up to its "[end]".
std::vector<std::string> richTextsOf(const std::string& relative)
{
    std::vector<std::string> texts;
    auto path = testsupport::sample(relative);
    // A missing sample gives an empty list, which the caller's ASSERT_FALSE turns into a failure.
    if (path.empty()) return texts;
    std::string text = decodeKeywordFile(testsupport::readFile(path), "CP1252");
    std::size_t at = 0;
    // findNoCase matches "{\rtf" and "[end]" in any letter case.
    while ((at = findNoCase(text, "{\\rtf", at)) != std::string::npos) {
        std::size_t end = findNoCase(text, "[end]", at);
        // A text without its [end] runs to the end of the file.
        if (end == std::string::npos) end = text.size();
        texts.push_back(text.substr(at, end - at));
        // The search goes on from the [end] just found, so no two texts overlap.
        at = end;
    }
    return texts;
}

}  // namespace

TEST(RtfToText, TheSamplesRichTextsBecomePlainTextWithTheirUmlauts)
{
    REQUIRE_SAMPLES();
    for (const char* sample :
         {"gaeb2000/Flechtingen GS AA.p83", "gaeb2000/3726 260218 LV Photovoltaikanlage GAEB 2000.p83",
          "gaeb2000/aus-dem-handbuch_gaeb2000.p83"}) {
        auto texts = richTextsOf(sample);
        ASSERT_FALSE(texts.empty()) << sample;
        for (const std::string& rtf : texts) {
            for (const std::string& line : RichTextReader("CP1252").lines(rtf)) {
                EXPECT_EQ(line.find("\\par"), std::string::npos) << line;
                EXPECT_EQ(line.find("\\'"), std::string::npos) << line;
                EXPECT_EQ(line.find("fonttbl"), std::string::npos) << line;
                EXPECT_EQ(line.find("\\u"), std::string::npos) << line;
                EXPECT_EQ(line.find("\uFFFD"), std::string::npos) << line;
            }
        }
    }
    // Known sentences of one sample are searched in its joined lines, umlauts and sharp s
    // included.
    auto flechtingen = richTextsOf("gaeb2000/Flechtingen GS AA.p83");
    std::string all;
    for (const std::string& rtf : flechtingen)
        for (const std::string& line : RichTextReader("CP1252").lines(rtf)) all += line + "\n";
    EXPECT_NE(all.find("Das Schulgelände der Grundschule Flechtingen liegt südöstlich des Ortskerns"),
              std::string::npos);
    // The expected quotes are U+201E and U+201C.
    EXPECT_NE(all.find("\u201EVor dem Tore\u201C erschlossen."), std::string::npos);
    EXPECT_NE(all.find("Vorhaltung, Betrieb sowie Räumung aller für die vertragsgemäße Ausführung"), std::string::npos);

    auto photovoltaik = richTextsOf("gaeb2000/3726 260218 LV Photovoltaikanlage GAEB 2000.p83");
    all.clear();
    for (const std::string& rtf : photovoltaik)
        for (const std::string& line : RichTextReader("CP1252").lines(rtf)) all += line + "\n";
    // Searching with "\n" included makes the line end exactly there.
    EXPECT_NE(all.find("L E I S T U N G S V E R Z E I C H N I S\n"), std::string::npos);
    EXPECT_NE(all.find("PV-Module für eine Gesamtleistung von max. 40,92kWp\n"), std::string::npos);
}
