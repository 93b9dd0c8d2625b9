#pragma once
// A host of plain maps for the actor intrinsics: records, NPC stats, the
// current World's members and the answers of the actor operations are set
// by each test, and every operation that changes something is written to a
// log, in call order, so a test can state exactly what an intrinsic did.

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/usecode_host.hpp"
#include "tqengine/src/usecode/host.hpp"

namespace actorcalls {

class ActorHost final : public support::MapHost {
 public:
  std::map<std::uint16_t, NpcStats> stats;           // npc_stats answers these
  std::set<std::uint16_t> here;                      // in the current World
  std::map<std::uint16_t, std::uint16_t> elsewhere;  // item_map of items not here
  std::map<std::uint16_t, std::uint8_t> dead;        // npc_dead, 2 when absent
  std::set<std::uint16_t> refused;                   // create_actor refuses these
  std::uint16_t map = 3;
  std::uint16_t facing = 4;
  bool fast = false;
  bool equips = false;
  AnimOutcome anim;  // what every animation start reports
  std::vector<std::string> log;

  // Logged, and stored even for an item the test did not set.
  void set_item_record(std::uint16_t item, const StoredItem& r) override {
    log.push_back(fmt::format("record {} {} {} {} map {}", item, r.x, r.y, r.z, r.map_array));
    items[item] = r;
  }

  std::uint16_t current_map() override { return map; }
  bool item_on_map(std::uint16_t item) override { return here.contains(item); }
  std::optional<std::uint16_t> item_map(std::uint16_t item) override {
    if (here.contains(item)) return map;
    const auto it = elsewhere.find(item);
    if (it == elsewhere.end()) return std::nullopt;
    return it->second;
  }
  void remove_item_from_map(std::uint16_t item, bool flag) override {
    log.push_back(fmt::format("off map {} {}", item, flag));
  }
  bool in_fast_area(std::int32_t, std::int32_t) override { return fast; }
  std::uint8_t event_item(std::uint16_t item) override { return here.contains(item) ? 1 : 2; }
  bool equip(std::uint16_t holder, std::uint16_t item) override {
    log.push_back(fmt::format("equip {} {}", holder, item));
    return equips;
  }
  CreatedActor create_actor(std::uint16_t npc, std::uint32_t shape, std::uint32_t frame) override {
    log.push_back(fmt::format("create {} {} {}", npc, shape, frame));
    return {!refused.contains(npc), 0};
  }
  std::uint16_t actor_dir(std::uint16_t) override { return facing; }
  void set_in_combat(std::uint16_t actor, bool on) override {
    log.push_back(fmt::format("combat {} {}", actor, on));
  }
  std::optional<NpcStats> npc_stats(std::uint16_t n) override {
    const auto it = stats.find(n);
    if (it == stats.end()) return std::nullopt;
    return it->second;
  }
  void set_npc_stats(std::uint16_t n, const NpcStats& s) override { stats[n] = s; }
  std::uint8_t npc_dead(std::uint16_t n) override {
    const auto it = dead.find(n);
    return it == dead.end() ? 2 : it->second;
  }
  AnimOutcome actor_anim_start(std::uint16_t actor, std::uint32_t action,
                               std::uint32_t direction) override {
    log.push_back(fmt::format("anim {} {} {}", actor, action, direction));
    return anim;
  }
  void set_anim_pid(std::uint16_t actor, std::uint16_t pid) override {
    log.push_back(fmt::format("anim pid {} {}", actor, pid));
  }
};

}  // namespace actorcalls
