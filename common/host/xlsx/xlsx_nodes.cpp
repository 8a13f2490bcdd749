#include "common/host/xlsx/xlsx_nodes.hpp"

#include "common/codepage.hpp"
#include "common/host/xlsx/xlsx_xml_stream.hpp"

namespace host::xlsx {

// Cell texts carry characters XML cannot hold as "_xHHHH_" ("_x000D_" for a carriage
// return, "_x005F_" for a literal underscore before such a pattern).
std::string decodeCellText(std::string_view text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    if (text.find("_x") == std::string_view::npos) {
        out.assign(text);
    } else {
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
                int a = hex(text[i + 2]), b = hex(text[i + 3]), c = hex(text[i + 4]), d = hex(text[i + 5]);
                if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
                    common::appendCodePoint(out, static_cast<long>(a << 12 | b << 8 | c << 4 | d));
                    i += 7;
                    continue;
                }
            }
            out += text[i++];
        }
    }
    return common::isValidUtf8(out) ? out : common::validUtf8(out);
}

std::string stringItemText(XmlStream& item, const MemoryBudget& budget)
{
    std::string text;
    auto append = [&] {
        if (!item.appendText(text, budget.remaining())) budget.refuse();
    };
    for (int depth = item.depth(); item.nextChild(depth);) {
        std::string_view name = item.name();
        if (name == "t") {
            append();
        } else if (name == "r") {
            bool first = true;  // a run's text is its first <t>
            for (int run = item.depth(); item.nextChild(run);) {
                if (first && item.name() == "t") {
                    append();
                    first = false;
                }
            }
        }
    }
    return decodeCellText(text);
}

}  // namespace host::xlsx
