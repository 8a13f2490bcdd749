// Where blocks end when a closing line may be missing: the outline of the areas and the
// end of a note, position, sub-description or additional text.
#include "converter/gaeb2000/area_outline.hpp"
#include "converter/gaeb2000/block_ends.hpp"

#include <gtest/gtest.h>

#include <sstream>

using namespace converter::gaeb2000;

namespace {

// Each line is stored with its number counted from 1. The spans checked below are positions in the
// list, counted from 0.
LineList listOf(const std::vector<std::string>& lines)
{
    LineList list;
    long number = 0;
    for (const std::string& line : lines) list.append(line, ++number);
    return list;
}

/// An area as "begin-last", "!" when its closing line is missing, its areas in brackets.
void render(const AreaOutline& outline, std::size_t index, std::ostringstream& out)
{
    const AreaOutline::Area& a = outline.areas[index];
    // For example, "0-3!" is an area from position 0 to position 3 whose closing line is missing.
    out << a.begin << "-" << a.last << (a.closed ? "" : "!");
    if (a.children.empty()) return;
    out << "(";
    for (std::size_t k = 0; k < a.children.size(); ++k) {
        if (k > 0) out << " ";
        // The children are indexes into outline.areas, so the recursion follows them to their own
        // entries.
        render(outline, a.children[k], out);
    }
    out << ")";
}

std::string rendered(const std::vector<std::string>& lines)
{
    LineList list = listOf(lines);
    // The outline starts at the first "#begin[LVBereich]" line in the list.
    AreaOutline outline = outlineAreas(list, list.find("#begin[LVBereich]"));
    std::ostringstream out;
    for (std::size_t k = 0; k < outline.topLevel.size(); ++k) {
        if (k > 0) out << " ";
        render(outline, outline.topLevel[k], out);
    }
    return out.str();
}

const std::string B = "#begin[LVBereich]", E = "#end[LVBereich]";
std::string oz(const std::string& number) { return "[OZ]" + number + "[end]"; }

}  // namespace

TEST(AreaOutline, AreasEndWhereTheirMarkersOrTheirNumbersSay)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* expected;
    };
    // In these cases, an area without its end stops before the next B of its level, or before
    // "#end[LV]". A stray E is passed over. Without OZ numbers, an unclosed area takes in
    // everything that follows.
    const Case cases[] = {
        {"complete and nested",
         {B, oz("01"), B, oz("0101"), E, B, oz("0102"), E, E, B, oz("02"), E},
         "0-8(2-4 5-7) 9-11"},
        {"complete, numbers that do not continue the outer one", {B, oz("01"), B, oz("99"), E, E}, "0-5(2-4)"},
        {"the first of three lacks its end",
         {B, oz("01"), "#begin[Position]", "#end[Position]", B, oz("02"), E, B, oz("03"), E},
         "0-3! 4-6 7-9"},
        {"a nested area lacks its end: its sibling is not held",
         {B, oz("01"), B, oz("0101"), B, oz("0102"), E, E, B, oz("02"), E},
         "0-7(2-3! 4-6) 8-10"},
        {"the last lacks its end: it ends before the bill's end",
         {B, oz("01"), E, B, oz("02"), "#begin[Position]", "#end[LV]", "#end[GAEB]"},
         "0-2 3-5!"},
        {"without numbers an unclosed area holds what follows", {B, "[Bez]a[end]", B, "[Bez]b[end]", E}, "0-4!(2-4)"},
        {"a closing line without opening is left aside", {B, oz("01"), E, E, B, oz("02"), E}, "0-2 4-6"},
    };
    for (const Case& c : cases) EXPECT_EQ(rendered(c.lines), c.expected) << c.name;
}

TEST(BlockEnds, ABlockEndsAtItsClosingLineOrBeforeTheNextOfItsLevel)
{
    struct Case {
        const char* name;
        BlockKind kind;
        // last is the position of the block's last line, and closed is true only when the block's
        // own closing line was found.
        std::vector<std::string> lines;  // the block opens on line 0
        LineList::Index limit;
        LineList::Index last;
        bool closed;
    };
    const Case cases[] = {
        {"closed position",
         BlockKind::Position,
         {"#begin[Position]", "#begin[Beschreibung]", "#end[Beschreibung]", "#end[Position]"},
         LineList::npos,
         3,
         true},
        {"position before the next position",
         BlockKind::Position,
         {"#begin[Position]", "[OZ]1[end]", "#begin[Position]", "#end[Position]"},
         LineList::npos,
         1,
         false},
        {"position before a note",
         BlockKind::Position,
         {"#begin[Position]", "#begin[Hinweis]", "#end[Hinweis]"},
         LineList::npos,
         0,
         false},
        {"position before its area's end",
         BlockKind::Position,
         {"#begin[Position]", "x", "#end[LVBereich]"},
         LineList::npos,
         1,
         false},
        {"position at the limit", BlockKind::Position, {"#begin[Position]", "x", "y", "#end[Position]"}, 2, 2, false},
        {"position at the end of the list", BlockKind::Position, {"#begin[Position]", "x"}, LineList::npos, 1, false},
        {"note holding a description",
         BlockKind::Hinweis,
         {"#begin[Hinweis]", "#begin[Beschreibung]", "#end[Beschreibung]", "#end[Hinweis]"},
         LineList::npos,
         3,
         true},
        {"note before a position",
         BlockKind::Hinweis,
         {"#begin[Hinweis]", "x", "#begin[Position]"},
         LineList::npos,
         1,
         false},
        {"additional text before the bill",
         BlockKind::ZusText,
         {"#begin[ZusText]", "[TextRTF]x", "#begin[LV]"},
         LineList::npos,
         1,
         false},
        {"sub-description before the next",
         BlockKind::UnterBeschr,
         {"#begin[UnterBeschr]", "[UbNr]1[end]", "#begin[UnterBeschr]", "#end[UnterBeschr]"},
         LineList::npos,
         1,
         false},
    };
    for (const Case& c : cases) {
        LineList list = listOf(c.lines);
        // The block opens at position 0, and npos as the limit means the search runs to the end of
        // the list.
        BlockSpan span = findBlockEnd(list, 0, c.kind, c.limit);
        EXPECT_EQ(span.last, c.last) << c.name;
        EXPECT_EQ(span.closed, c.closed) << c.name;
    }
}

TEST(BlockEnds, TheMessageNamesMarkerNumberAndLines)
{
    EXPECT_EQ(unclosedBlockMessage("#begin[Position]", "#end[Position]", "01020010", 57, 63),
              "GAEB 2000: Zu #begin[Position] in Zeile 57 (OZ 01020010) fehlt #end[Position].\n"
              "Der Abschnitt wurde bis Zeile 63 gelesen.");
    // With an empty OZ and 0 as the read-to line, both the "(OZ …)" part and the second sentence
    // are left out.
    EXPECT_EQ(unclosedBlockMessage("#begin[Hinweis]", "#end[Hinweis]", "", 12, 0),
              "GAEB 2000: Zu #begin[Hinweis] in Zeile 12 fehlt #end[Hinweis].");
}
