#include "common/positions_sheet.hpp"

#include <algorithm>

namespace common::positions_sheet {

namespace {

// The labels' words that name a kind, looked for in this order: an alternative of a
// provisional position is an alternative first, since neither carries a total.
struct KindWord {
    std::string_view word;
    PositionKind kind;
};
constexpr KindWord kKindWords[] = {
    {"Alternativ", PositionKind::Alternative},
    {"ohne G-Preis", PositionKind::ProvisionalWithoutTotal},
    {"Bedarfsposition", PositionKind::ProvisionalWithTotal},
    {"Grundposition", PositionKind::Basic},
    {"Leitende Position", PositionKind::Leading},
};

// The beginnings of the kind labels of all three readers.
constexpr std::string_view kKindLabelStarts[] = {
    "*** Normalposition", "*** Bedarfsposition",   "*** Alternativposition",
    "*** Grundposition",  "*** Leitende Position", "*** Angebotsposition",
};

constexpr std::string_view kAreaTitleWords[] = {"LV-Gruppe", "LV-Bereich", "Unterbereich"};

struct KindNameRow {
    PositionKind kind;
    const char* name;
};
constexpr KindNameRow kKindNames[] = {
    {PositionKind::Normal, "Normalposition"},
    {PositionKind::Basic, "Grundposition"},
    {PositionKind::Alternative, "Alternativposition"},
    {PositionKind::ProvisionalWithTotal, "Bedarfsposition mit G-Preis"},
    {PositionKind::ProvisionalWithoutTotal, "Bedarfsposition ohne G-Preis"},
    {PositionKind::Leading, "Leitende Position"},
};

std::string_view withoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    return text;
}

}  // namespace

bool isKindLabel(std::string_view text)
{
    text = withoutLeadingBlanks(text);
    return std::any_of(std::begin(kKindLabelStarts), std::end(kKindLabelStarts),
                       [&](std::string_view start) { return text.starts_with(start); });
}

PositionKind kindOfLabel(std::string_view label)
{
    if (!isKindLabel(label)) return PositionKind::Normal;
    for (const KindWord& row : kKindWords)
        if (label.find(row.word) != std::string_view::npos) return row.kind;
    return PositionKind::Normal;
}

bool isAreaTitle(std::string_view text)
{
    text = withoutLeadingBlanks(text);
    return std::any_of(std::begin(kAreaTitleWords), std::end(kAreaTitleWords),
                       [&](std::string_view word) { return text.starts_with(word); });
}

const char* kindName(PositionKind kind)
{
    for (const KindNameRow& row : kKindNames)
        if (row.kind == kind) return row.name;
    return "Position";
}

}  // namespace common::positions_sheet
