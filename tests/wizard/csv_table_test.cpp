#include "wizard/csv_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> rowCells(const wizard::CsvTable& t, int row, int count)
{
    std::vector<std::string> out;
    for (int c = 0; c < count; ++c) out.emplace_back(t.cell(c, row));
    return out;
}

}  // namespace

TEST(CsvTable, TakesQuotedFieldsApart)
{
    struct Case {
        const char* line;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"01.0010;Mauer;12,500", {"01.0010", "Mauer", "12,500"}},
        {"a;\"Beton; C20/25\";b", {"a", "Beton; C20/25", "b"}},
        {"a;\"sagt \"\"Ja\"\"\";b", {"a", "sagt \"Ja\"", "b"}},
        {"a;\"zwei\r\nZeilen\";b", {"a", "zwei\r\nZeilen", "b"}},
        {"a;b;\"letztes\"", {"a", "b", "letztes"}},  // a quoted last field loses its quotes too
        {"a;;c;", {"a", "", "c", ""}},
        {";;", {"", "", ""}},
    };
    for (const Case& c : cases) {
        wizard::CsvTable t;
        t.LoadFromCSV(std::string(c.line) + "\r\nnext\r\n", ';');
        EXPECT_EQ(t.rowCount(), 2) << c.line;
        EXPECT_EQ(rowCells(t, 0, static_cast<int>(c.cells.size())), c.cells) << c.line;
        EXPECT_EQ(t.cell(0, 1), "next") << c.line;
    }
}

TEST(CsvTable, ShapeAndCellsOutside)
{
    wizard::CsvTable t;
    t.LoadFromCSV("a,b\nc", ',');  // LF alone and no line end at the end
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.columnCount(), 8);  // never fewer than eight columns
    EXPECT_EQ(t.cell(1, 0), "b");
    EXPECT_EQ(t.cell(1, 1), "");
    EXPECT_EQ(t.cell(0, 5), "");
    EXPECT_EQ(t.cell(-1, 0), "");

    t.LoadFromCSV("1,2,3,4,5,6,7,8,9,10\r\n", ',');
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.columnCount(), 10);
    EXPECT_EQ(t.cell(9, 0), "10");

    t.LoadFromCSV("", ',');
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.cell(0, 0), "");
}

TEST(CsvTable, EmptyRowsKeepTheirPlace)
{
    wizard::CsvTable t;
    t.LoadFromCSV(";;\r\n;;\r\n01;x;1\r\n", ';');
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(0, 2), "01");
}

TEST(DelHeadlines, CutsUpToTheLastHeadingLine)
{
    struct Case {
        std::string csv;
        int removed;
        std::string rest;
    };
    const Case cases[] = {
        {"Titel\r\nPOSITION-NR.;Text\r\n01;Mauer\r\n", 2, "01;Mauer\r\n"},
        {"Position-Nr.;Text\r\n01;Mauer", 1, "01;Mauer"},
        {"a\r\nb\r\nPosition-Nr.\r\n", 0, "a\r\nb\r\nPosition-Nr.\r\n"},  // the last line is not looked at
        {"Ordnungszahl;Positionstext\r\n01;x\r\n", 0, "Ordnungszahl;Positionstext\r\n01;x\r\n"},
        {"\"Kopf\r\nPosition-Nr.\";x\r\n01\r\n", 1, "01\r\n"},  // one record over two lines
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        std::string csv = c.csv;
        EXPECT_EQ(wizard::DelHeadlines(csv), c.removed) << c.csv;
        EXPECT_EQ(csv, c.rest) << c.csv;
    }
}
