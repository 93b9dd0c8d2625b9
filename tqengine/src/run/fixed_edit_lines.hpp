#pragma once
// The side file's lines of the fixed-item edits, one line per item, maps
// ascending, each map's gone records before its lying items, then its loose
// (non-fixed) items:
//
//   fixed {map} gone {record}
//   fixed {map} lies {record} {contents}
//   fixed {map} loose {record} {contents}   contents nested by depth, whatever holds them
//
// where {record} is {x} {y} {z} {shape} {frame} {flags} {quality} {npc}
// {map_byte} {link}, all on the one line.
//
// x, y and z are signed decimals, the other numbers unsigned (npc and
// map_byte the record's two extra bytes); contents is "-" for none, else the
// contained-form 16-byte records of everything inside the item, in
// lower-case hexadecimal.

#include <string>
#include <string_view>
#include <vector>

#include "tqengine/src/game/records/fixed_edits.hpp"

namespace game::fixed_edit_lines {

// The most bytes the lines may take: with the most the side file's other
// lines take, they stay under the size a load reads (kMaxSideFileBytes).
inline constexpr std::size_t kMaxBytes = 768 * 1024;

void write(const FixedEdits& f, std::string& out);
// Whether the lines of the edits take at most kMaxBytes.
bool fit(const FixedEdits& f);
// Reads a line split into words (text::unicode_words, as the side file
// splits all its lines), the first "fixed", into the edits. A line that does
// not parse, a value out of its field's range, or a map past
// map::kMaxMapItems gone records, lying or loose items leaves the edits alone and
// gives false.
bool read(FixedEdits& f, const std::vector<std::string_view>& words);

}  // namespace game::fixed_edit_lines
