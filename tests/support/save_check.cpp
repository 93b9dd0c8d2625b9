/*
 * Reduces a World to a sorted list of text keys, one for each live item, so that two Worlds with
 * different item numbers can be compared. check_save takes that list from the played game and from
 * the game loaded out of its save, and the two differences become the lost and gained items. The
 * files are compared as raw bytes, a side file being found through the hash of its save. The first
 * start, load or save that fails ends the check with its error.
 */
#include "tests/support/save_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/avatar/start_pose.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/holders.hpp"

namespace support {

namespace {

// Writes the item, then each holder in turn, joined by " in ", until one lies in the world itself.
// A holder that cannot be found ends the key with "?", and the 64 steps bound a chain that runs in
// a circle.
std::string item_key(const World& w, ItemNumber n) {
  std::string key;
  for (int step = 0; step < 64; ++step) {
    const Item* it = world::find(w, n);
    if (it == nullptr) return key + "?";
    const StoredItem& s = it->stored;
    if (n < kFirstItemNumber) key += fmt::format("npc {} ", n);
    key += fmt::format("{}:{}:{} at {},{},{}{}", s.shape, s.frame, s.quality, s.x, s.y, s.z,
                       it->off_map != 0 && it->holder.kind == holder::kWorld ? " off" : "");
    if (it->holder.kind == holder::kWorld) break;
    key += " in ";
    n = it->holder.parent;
  }
  return key;
}

// Both lists must be sorted. Duplicates count: three equal keys in the first list against two in
// the second leave one in the result.
std::vector<std::string> missing(const std::vector<std::string>& from,
                                 const std::vector<std::string>& in) {
  std::vector<std::string> out;
  std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(out));
  return out;
}

Bytes file_bytes(const std::filesystem::path& path) {
  auto bytes = gamedata::read_file(path);
  return bytes ? *bytes : Bytes{};
}

// The side file the save is bound to; none when it is missing.
Bytes side_file_bytes(const std::filesystem::path& save_file) {
  return file_bytes(game::side_file_path(save_file, game::save_hash(file_bytes(save_file))));
}

}  // namespace

std::vector<std::string> inventory(const World& w) {
  std::vector<std::string> keys;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    if (!w.item(i).removed) keys.push_back(item_key(w, w.numbers()[i]));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> saved_inventory(const Game& g) { return inventory(g.world); }

void move_avatar(Game& g, WorldPoint to) {
  // The start pose is computed from the World, so the Avatar has to be placed first.
  world::place_in_world(g.world, *g.world_data, kAvatar, to.x, to.y, to.z);
  g.avatar = avatar::start_pose({*g.data, *g.world_data}, g.world);
}

Result<SaveCheck, std::string> check_save(const std::filesystem::path& folder, std::uint32_t slot,
                                          std::uint32_t ticks, const GameChange& change) {
  auto first = game::start_or_load(folder, false, 0, std::nullopt);
  if (!first) return fail(fmt::format("new game: {}", first.error().to_string()));
  if (change) change(*first);
  for (std::uint32_t t = 0; t < ticks; ++t) game::update(*first, game::kTickSeconds, {});
  SaveCheck check;
  const std::vector<std::string> before = inventory(first->world);
  check.items = before.size();
  check.left_out_blocks = game::collect_save_state(*first).left_out_blocks.blocks.size();
  const auto saved = game::save_to_slot(*first, folder, slot, "check");
  if (!saved) return fail(saved.error().to_string());
  auto back = game::start_or_load(folder, true, slot, std::nullopt);
  if (!back) return fail(fmt::format("load: {}", back.error().to_string()));
  const std::vector<std::string> after = inventory(back->world);
  check.lost = missing(before, after);
  check.gained = missing(after, before);
  // The next slot keeps the first save apart, for the comparison below.
  const auto again = game::save_to_slot(*back, folder, slot + 1, "check");
  if (!again) return fail(fmt::format("second save: {}", again.error().to_string()));
  check.same_bytes = file_bytes(*saved) == file_bytes(*again);
  check.same_side_file = side_file_bytes(*saved) == side_file_bytes(*again);
  return check;
}

}  // namespace support
