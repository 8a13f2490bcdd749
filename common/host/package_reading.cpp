#include "common/host/package_reading.hpp"

#include "common/codepage.hpp"

namespace host {

void nameSheets(Workbook& book, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        bool control =
            std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (name.empty() || control || common::codePointCount(name) > 31 ||
            name.find_first_of("[]:*?/\\") != std::string::npos)
            fail("der Tabellenname " + quoted(name) + " ist ungültig");
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(names[j], name)) fail("der Tabellenname " + quoted(name) + " kommt zweimal vor");
    }
    // The new workbook's own names ("Tabelle2") may be among the file's, so every sheet
    // first takes a name no file can hold.
    for (int i = 1; i <= book.sheetCount(); ++i) book.sheet(i).setName("\x01" + std::to_string(i));
    for (int i = 1; i <= book.sheetCount(); ++i) book.sheet(i).setName(names[static_cast<std::size_t>(i - 1)]);
}

}  // namespace host
