// Numbers go to text and back in the user's locale, never the process-wide C locale.
#include "common/errors.hpp"
#include "common/locale_settings.hpp"

#include <gtest/gtest.h>

using common::LocaleSettings;

TEST(LocaleSettings, FormatsBuiltFromSeparators)
{
    EXPECT_EQ(LocaleSettings::german().priceFormat(), "#.###.##0,00");
    EXPECT_EQ(LocaleSettings::german().quantityFormat(), "#######0,000");
    EXPECT_EQ(LocaleSettings::english().priceFormat(), "#,###,##0.00");
    EXPECT_EQ(LocaleSettings::german().toLocaleFreeFormat("#.###.##0,00"), "#,###,##0.00");
    EXPECT_EQ(LocaleSettings::german().toLocaleFreeFormat("@"), "@");
}

TEST(LocaleSettings, FormatFloatMasks)
{
    struct Case {
        const char* mask;
        double value;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"00000000.000;-00000000.000", 12.5, "00000012,500", "00000012.500"},
        {"00000000.000;-00000000.000", -12.5, "-00000012,500", "-00000012.500"},
        {"0.00", 1234.5, "1234,50", "1234.50"},
        {"0.00", 2.675, "2,68", "2.68"},
        {"0.00", -0.005, "-0,01", "-0.01"},
        {"#,##0.00", 1234567.891, "1.234.567,89", "1,234,567.89"},
        {"#######0.000", 0, "0,000", "0.000"},
        {"0", 2.5, "3", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleSettings::german().formatFloat(c.mask, c.value), c.german) << c.mask << " " << c.value;
        EXPECT_EQ(LocaleSettings::english().formatFloat(c.mask, c.value), c.english) << c.mask << " " << c.value;
    }
}

TEST(LocaleSettings, ReadsNumbersWithTheLocaleSeparators)
{
    LocaleSettings de = LocaleSettings::german();
    LocaleSettings en = LocaleSettings::english();
    EXPECT_DOUBLE_EQ(de.strToFloat("1.234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(de.strToFloat(" 12,50 "), 12.5);
    EXPECT_DOUBLE_EQ(de.strToFloat("-0,5"), -0.5);
    EXPECT_DOUBLE_EQ(en.strToFloat("1,234.5"), 1234.5);
    EXPECT_FALSE(de.tryStrToFloat("1,2,3"));
    // A thousands separator counts only between whole groups of three digits.
    EXPECT_FALSE(de.tryStrToFloat("12.5"));
    EXPECT_FALSE(de.tryStrToFloat("1.23,5"));
    EXPECT_FALSE(de.tryStrToFloat("1234.567"));
    EXPECT_FALSE(de.tryStrToFloat(".123"));
    EXPECT_DOUBLE_EQ(de.strToFloat("-1.234.567,5"), -1234567.5);
    EXPECT_FALSE(en.tryStrToFloat("1,5"));
    EXPECT_FALSE(de.tryStrToFloat("12a"));
    EXPECT_FALSE(de.tryStrToFloat(""));
    EXPECT_THROW(de.strToFloat("abc"), common::EConvertError);
    EXPECT_EQ(de.strToInt(" 84"), 84);
    EXPECT_THROW(de.strToInt("8x"), common::EConvertError);
}

TEST(LocaleSettings, FloatToStrIsShortestAndExact)
{
    LocaleSettings de = LocaleSettings::german();
    EXPECT_EQ(de.floatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(de.floatToStr(12), "12");
    EXPECT_EQ(de.floatToStr(-1234.125), "-1234,125");
    EXPECT_EQ(de.floatToStr(1e6), "1000000");
    EXPECT_EQ(LocaleSettings::english().floatToStr(0.5), "0.5");
}

TEST(LocaleSettings, RoundingIsHalfAwayFromZero)
{
    EXPECT_DOUBLE_EQ(common::roundHalfAwayFromZero(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(common::roundHalfAwayFromZero(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(common::roundHalfAwayFromZero(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(common::roundHalfAwayFromZero(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(common::roundHalfAwayFromZero(1234.5678, -2), 1200);
}

TEST(LocaleSettings, EnvironmentNamesPickTheConventions)
{
    EXPECT_EQ(LocaleSettings::fromName("de_DE.UTF-8").decimalSeparator, ',');
    EXPECT_EQ(LocaleSettings::fromName("en_US").decimalSeparator, '.');
    EXPECT_EQ(LocaleSettings::fromName("fr_FR").decimalSeparator, ',');
}
