// The line lists: searches, deletions and the order of indexes, compared with a plain
// list on many random edits so that the search indexes never give another answer.
#include "converter/gaeb2000/line_list.hpp"

#include "converter/gaeb2000/keyword_format.hpp"

#include <gtest/gtest.h>

#include <random>

using converter::gaeb2000::LineList;

TEST(LineList, FindsTheFirstLineAfterAnIndexIgnoringLetterCase)
{
    LineList list;
    for (const char* line : {"#begin[Position]", "[oz]01[end]", "#END[POSITION]", "#begin[Position]", "[OZ]02[end]"})
        list.append(line);
    EXPECT_EQ(list.find("#begin[position]"), 0);
    EXPECT_EQ(list.find("#begin[Position]", 0), 3);
    EXPECT_EQ(list.find("[OZ]"), 1);
    EXPECT_EQ(list.findCaseSensitive("[OZ]"), 4);
    EXPECT_EQ(list.find("[Menge]"), LineList::npos);
    // eraseRange includes both ends, so three lines go. The two left keep their indexes 3 and 4
    // and are not renumbered.
    list.eraseRange(0, 2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.first(), 3);
    EXPECT_EQ(list.find("[OZ]"), 4);
    EXPECT_EQ(list.last(), 4);
    list.erase(4);
    EXPECT_EQ(list.last(), 3);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.first(), LineList::npos);
    EXPECT_EQ(list.find("#begin[Position]"), LineList::npos);
}

// adoptFileLines throws out earlier lines ("left over" is gone, size 4) and keeps views into the
// file string, so that string must outlive the list.
TEST(LineList, AFileIsTakenOverLineByLineNumberedFromOne)
{
    const std::string file = "#begin[GAEB]\n[STLBBau]x\n[OZ]1[end]\n#end[GAEB]";
    LineList list;
    list.append("left over");
    list.adoptFileLines(converter::gaeb2000::splitLineViews(file));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.at(2), "[OZ]1[end]");
    // 24 is "#begin[GAEB]" (12) plus "\n" plus "[STLBBau]x" (10) plus "\n", the start of the third
    // line.
    EXPECT_EQ(list.at(2).data(), file.data() + 24);  // not copied
    list.erase(list.find("[stlbbau"));
    EXPECT_EQ(list.find("[OZ]"), 2);
    EXPECT_EQ(list.sourceLine(2), 3);
    EXPECT_EQ(list.next(0), 2);
    EXPECT_EQ(list.size(), 3u);

    // A position's lines are taken without their indent, still found and numbered.
    LineList position;
    const std::string indented = "  \t[oz]2[end]";
    LineList source;
    source.adoptFileLines({indented});
    position.appendTrimmed(source, 0);
    position.appendTrimmed(list, 2);
    EXPECT_EQ(position.at(0), "[oz]2[end]");
    EXPECT_EQ(position.find("[OZ]", 0), 1);
    EXPECT_EQ(position.sourceLine(1), 3);
}

TEST(LineList, AgreesWithAPlainListUnderRandomEdits)
{
    // The fixed seed makes each failure repeat.
    std::mt19937 random(7);
    // Keys in other letter case, inside other text, sharing their first characters, or
    // cut short after "[": a line is passed over only when it cannot hold the needle.
    const std::vector<std::string> words = {"#begin[LVBereich]", "#end[LVBereich]", "[OZ]1[end]", "[Bez]x[end]",
                                            "text", "x #BEGIN[lvbereich] y", "[ME]m2[end]", "[Menge]1[end]",
                                            "[me", "#[OZ]", "[[Be", "[bez]"};
    for (int round = 0; round < 20; ++round) {
        LineList list;
        std::vector<std::pair<long, std::string>> plain;  // index, text of the live lines
        long next = 0;
        for (int step = 0; step < 600; ++step) {
            // Four in ten steps append (always when the list is empty), two erase a range, and
            // four search.
            int what = static_cast<int>(random() % 10);
            if (what < 4 || plain.empty()) {
                const std::string& w = words[random() % words.size()];
                list.append(w);
                plain.emplace_back(next++, w);
            } else if (what < 6) {
                // The range covers up to four live lines in a row, cut back to the last one.
                std::size_t a = random() % plain.size(), b = a + random() % 4;
                if (b >= plain.size()) b = plain.size() - 1;
                list.eraseRange(plain[a].first, plain[b].first);
                plain.erase(plain.begin() + static_cast<long>(a), plain.begin() + static_cast<long>(b) + 1);
            } else {
                const std::string& needle = words[random() % words.size()];
                // -1 searches from the start. One search in three is forced to start there.
                long after = plain.empty() ? -1 : plain[random() % plain.size()].first;
                if (random() % 3 == 0) after = -1;
                long expected = LineList::npos;
                // The expected answer is the first live line after `after` that holdsKey accepts,
                // found by a plain scan.
                for (const auto& [index, text] : plain)
                    if (index > after && converter::gaeb2000::holdsKey(text, needle)) {
                        expected = index;
                        break;
                    }
                ASSERT_EQ(list.find(needle, after), expected) << "round " << round << " step " << step;
            }
            // Size, first and last must agree after every step, not only after searches.
            ASSERT_EQ(list.size(), plain.size());
            ASSERT_EQ(list.first(), plain.empty() ? LineList::npos : plain.front().first);
            ASSERT_EQ(list.last(), plain.empty() ? LineList::npos : plain.back().first);
        }
    }
}
