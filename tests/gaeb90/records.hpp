// Record lines for the fixture tables, each built from its fields at their columns.
#pragma once

#include <string>

namespace gaeb90test {

inline std::string pad(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

/// Record 00: phase in columns 11-12, "L", the OZ mask in columns 63-71.
inline std::string rec00(const std::string& phase, const std::string& mask)
{
    return "00        " + pad(phase, 2) + "L" + std::string(49, ' ') + pad(mask, 9) + "90 ";
}
inline std::string rec01(const std::string& name, const std::string& date)
{
    return "01" + pad(name, 40) + pad(date, 8);
}
inline std::string rec02(const std::string& project) { return "02" + pad(project, 60); }
inline std::string rec03(const std::string& client) { return "03" + pad(client, 60); }
inline std::string rec11(const std::string& oz) { return "11" + pad(oz, 9) + "N"; }
inline std::string rec12(const std::string& title) { return "12" + pad(title, 40); }
/// Record 21: OZ (columns 3-11), kind (12-14), quantity 8.3 (24-34), unit (35-38).
inline std::string rec21(const std::string& oz, const std::string& kind, const std::string& quantity,
                         const std::string& unit)
{
    return "21" + pad(oz, 9) + pad(kind, 3) + std::string(9, ' ') + pad(quantity, 11) + pad(unit, 4);
}
/// Record 23: OZ (3-11), sign (12), unit price 8.3 (13-23), sign (24), total 10.2 (25-36).
inline std::string rec23(const std::string& oz, const std::string& unitPrice, const std::string& total = "",
                         char sign = ' ')
{
    return "23" + pad(oz, 9) + sign + pad(unitPrice, 11) + sign + pad(total, 12);
}
/// Record 24: number (3-4), quantity 8.3 or blank (6-16), unit (17-20).
inline std::string rec24(const std::string& number, const std::string& quantity, const std::string& unit)
{
    return "24" + pad(number, 2) + " " + pad(quantity, 11) + pad(unit, 4);
}
inline std::string rec20() { return "20"; }
inline std::string rec25(const std::string& text) { return "25" + text; }
/// Record 26: the text from column 6.
inline std::string rec26(const std::string& text) { return "26   " + text; }
inline std::string rec31(const std::string& oz) { return "31" + pad(oz, 9); }

}  // namespace gaeb90test
