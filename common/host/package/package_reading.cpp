#include "common/host/package/package_reading.hpp"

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

std::unique_ptr<ParsedPart> parsePart(ZipArchive& zip, const std::string& part, MemoryBudget& budget,
                                      const PartCharges& charges, unsigned parseOptions)
{
    auto x = std::make_unique<ParsedPart>(budget);
    x->bytes = zip.read(part);
    std::size_t opening = 0, closing = 0, attributes = 0;
    for (std::size_t i = 0; i < x->bytes.size(); ++i) {
        if (x->bytes[i] == '<') {
            const bool closes = i + 1 < x->bytes.size() && x->bytes[i + 1] == '/';
            (closes ? closing : opening) += 1;
        }
        attributes += x->bytes[i] == '=';
    }
    x->charged = opening * charges.perOpeningTag + closing * charges.perClosingTag + attributes * charges.perAttribute;
    budget.use(x->charged);
    pugi::xml_parse_result result =
        x->doc.load_buffer_inplace(x->bytes.data(), x->bytes.size(), parseOptions, pugi::encoding_auto);
    if (!result)
        fail("der Teil " + part + " ist kein gültiges XML (Fehler bei Byte " + std::to_string(result.offset) + ")");
    if (!x->root()) fail("der Teil " + part + " ist leer");
    return x;
}

}  // namespace host
