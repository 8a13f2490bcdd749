#include "converter/gaeb2000/area_outline.hpp"

#include "converter/gaeb2000/keyword_format.hpp"

#include <algorithm>

namespace converter::gaeb2000 {

namespace {

constexpr const char* kAreaOpening = "#begin[LVBereich]";
constexpr const char* kAreaClosing = "#end[LVBereich]";
constexpr const char* kBillClosing = "#end[LV]";

enum class MarkerKind { Opening, Closing };
struct Marker {
    LineList::Index line;
    MarkerKind kind;
};

/// The area markers from `from` on, in order, up to the bill's closing line.
std::vector<Marker> areaMarkers(const LineList& lines, LineList::Index from, LineList::Index billEnd)
{
    std::vector<Marker> markers;
    for (LineList::Index i = from; i != LineList::npos && i < billEnd; i = lines.find(kAreaOpening, i))
        markers.push_back({i, MarkerKind::Opening});
    for (LineList::Index i = lines.find(kAreaClosing, from); i != LineList::npos && i < billEnd;
         i = lines.find(kAreaClosing, i))
        markers.push_back({i, MarkerKind::Closing});
    std::sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.line < b.line; });
    return markers;
}

/// Whether an area numbered `inner` can stand inside one numbered `outer`: its number
/// continues the outer one. Without both numbers nothing tells, and it is taken as inside.
bool numberedInside(const std::string& inner, const std::string& outer)
{
    if (inner.empty() || outer.empty()) return true;
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

}  // namespace

LineList::Index areaHeadLast(const LineList& lines, const AreaOutline::Area& area)
{
    LineList::Index inner = lines.find("#begin[", area.begin);
    if (inner == LineList::npos || inner > area.last) return area.last;
    return inner - 1;
}

AreaOutline outlineAreas(const LineList& lines, LineList::Index from)
{
    AreaOutline outline;
    if (from == LineList::npos) return outline;
    LineList::Index billEnd = lines.find(kBillClosing, from);
    const LineList::Index listLast = lines.last();
    const LineList::Index endOfAreas = billEnd == LineList::npos ? listLast : billEnd - 1;
    if (billEnd == LineList::npos) billEnd = listLast + 1;

    const std::vector<Marker> markers = areaMarkers(lines, from, billEnd);
    const auto openings =
        std::count_if(markers.begin(), markers.end(), [](const Marker& m) { return m.kind == MarkerKind::Opening; });
    // Only when a closing line is missing somewhere do the numbers decide where areas end;
    // a complete bill nests as its markers say, whatever its numbers.
    const bool paired = openings * 2 == static_cast<long>(markers.size());

    std::vector<std::size_t> open;  // the areas not yet ended, innermost last
    auto endOpen = [&](LineList::Index last, bool closed) {
        outline.areas[open.back()].last = last;
        outline.areas[open.back()].closed = closed;
        open.pop_back();
    };
    for (const Marker& marker : markers) {
        if (marker.kind == MarkerKind::Closing) {
            if (!open.empty()) endOpen(marker.line, true);  // a closing line without opening is left aside
            continue;
        }
        AreaOutline::Area area;
        area.begin = marker.line;
        area.last = endOfAreas;
        LineList::Index oz = lines.find("[OZ]", marker.line);
        LineList::Index inner = lines.find("#begin[", marker.line);
        if (oz != LineList::npos && (inner == LineList::npos || oz < inner))
            area.ordinalNumber = common::trimSpaceAndControls(fieldValue(lines.at(oz), "[OZ]"));
        if (!paired)
            while (!open.empty() && !numberedInside(area.ordinalNumber, outline.areas[open.back()].ordinalNumber))
                endOpen(marker.line - 1, false);
        const std::size_t index = outline.areas.size();
        if (open.empty())
            outline.topLevel.push_back(index);
        else
            outline.areas[open.back()].children.push_back(index);
        outline.areas.push_back(std::move(area));
        open.push_back(index);
    }
    while (!open.empty()) endOpen(endOfAreas, false);
    return outline;
}

}  // namespace converter::gaeb2000
