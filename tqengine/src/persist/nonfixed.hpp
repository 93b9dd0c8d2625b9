#pragma once
// The NONFIXED.DAT entry of a World: its live non-fixed items lying on the
// map, each followed by what it holds, as 16-byte map item records.
//
// The records nest contents by depth, and a load opens a depth only after a
// container: what an item of another family holds cannot be carried, nor a
// value past a record's fields. Such items are refused by name rather than
// dropped or changed, except on maps whose blocks the object cache does not
// hold, where the side file carries them.

#include <bitset>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/persist/limits.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

// The World's records. Items on the blocks in `cached` are left out: the
// load takes them from the object cache, which the surroundings pass has
// checked for them, so those blocks' items are not checked here again.
// Given `loose`, the top-level items whose trees hold anything under an item
// other than a container are left out and listed there instead of refused.
Bytes nonfixed_records(const World& w, const std::bitset<4096>& cached, bool grid_checked,
                       Refusals& refusals, std::vector<ItemNumber>* loose = nullptr);

}  // namespace persist
