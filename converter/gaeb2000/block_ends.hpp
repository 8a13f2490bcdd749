// Where a block of the keyword file ends when its closing marker may be missing.
// A writer that forgets "#end[Position]" must not make the reader take the next position
// (or the rest of the bill) into this one: a block without its closing line ends before
// the next marker of the same or a higher level, or at the end of what is searched.
//
//     BlockSpan span = findBlockEnd(lines, b, BlockKind::Position, areaLast);
//     if (!span.closed) ui.message(unclosedBlockMessage(BlockKind::Position, ...));
//     lines.eraseRange(b, span.last);
#pragma once

#include "converter/gaeb2000/line_list.hpp"

#include <string>

namespace converter::gaeb2000 {

/// The blocks whose ends are looked for this way. Areas (LVBereich) nest and have an
/// outline of their own (area_outline.hpp).
enum class BlockKind { ZusText, Hinweis, Position, UnterBeschr };

struct BlockSpan {
    LineList::Index last = LineList::npos;  ///< the block's last line: its closing line when closed
    bool closed = false;                    ///< whether the closing marker was found
};

/// The end of the block opened at `begin`. `limit` is the last line the block may reach
/// (npos: the list's last line). The closing line found first wins when no marker of the
/// same or a higher level comes before it; otherwise the block ends on the line before that
/// marker, or on `limit`.
BlockSpan findBlockEnd(const LineList& lines, LineList::Index begin, BlockKind kind,
                       LineList::Index limit = LineList::npos);

/// The opening marker of a kind of block, for example "#begin[Position]".
const char* openingMarker(BlockKind kind);
/// The closing marker of a kind of block, for example "#end[Position]".
const char* closingMarker(BlockKind kind);

/// The message for a block whose closing line is missing: the marker, where it stands
/// (its ordinal number when it has one, and its line in the file) and up to which line it
/// was read. Line numbers of 0 are left out.
std::string unclosedBlockMessage(const std::string& openingMarker, const std::string& closingMarker,
                                 const std::string& ordinalNumber, long beginLine, long lastLine);

}  // namespace converter::gaeb2000
