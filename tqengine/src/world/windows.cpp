/*
 * Clears the window-open flag of each live item that has it, by rewriting the record through
 * replace_record, which also marks it changed.
 */
#include "tqengine/src/world/windows.hpp"

#include "tqengine/src/world/item.hpp"

namespace world {

void close_item_windows(World& w, const WorldData& data) {
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    if (w.item(i).removed || (w.item(i).stored.flags & itemflag::kWindowOpen) == 0) continue;
    StoredItem s = w.item(i).stored;
    s.flags = itemflag::without_window(s.flags);
    replace_record(w, data, i, s);
  }
}

}  // namespace world
