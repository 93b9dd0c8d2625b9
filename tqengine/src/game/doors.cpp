#include "tqengine/src/game/doors.hpp"

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/touching.hpp"

namespace game {

namespace {

// The host lent for one call into the machine, over the Game's current
// World and data.
class LentHost final : public UsecodeHost {
 public:
  explicit LentHost(Game& g) : g_(g) {}

  std::optional<StoredItem> item_record(std::uint16_t item) override {
    return world::stored_record(g_.world, item);
  }
  void set_item_record(std::uint16_t item, const StoredItem& record) override {
    if (world::find(g_.world, item) != nullptr) {
      world::set_record_of(g_.world, *g_.world_data, item, record);
    }
  }
  std::uint64_t type_flags(std::uint32_t shape) override {
    if (shape >= g_.data->type_flags.size()) return 0;
    std::uint64_t word = 0;
    const TypeFlagBytes& bytes = g_.data->type_flags[shape];
    for (std::size_t i = bytes.size(); i-- > 0;) word = word << 8 | bytes[i];
    return word;
  }
  std::vector<std::uint16_t> actor_search(std::int32_t x, std::int32_t y, std::int32_t range,
                                          bool with_contents) override {
    std::vector<std::uint16_t> out;
    for (const ItemNumber n : search::items_in_square(g_.world, x, y, range)) {
      out.push_back(n);
      if (!with_contents) continue;
      for (const ItemNumber c : contents::children(g_.world, n)) out.push_back(c);
    }
    return out;
  }
  std::vector<std::uint16_t> items_touching(std::uint16_t item, bool above, bool below) override {
    std::vector<ItemNumber> out;
    actors::touching(g_.world, item, above, below, false, out);
    return out;
  }
  std::vector<std::uint16_t> contents(std::uint16_t container) override {
    return contents::children(g_.world, container);
  }
  ItemHolder container_of(std::uint16_t item) override {
    const Item* it = world::find(g_.world, item);
    return it != nullptr ? it->holder : ItemHolder{};
  }

 private:
  Game& g_;
};

}  // namespace

void post_event(Game& g, GameEvent event) {
  if (g.scripts) g.scripts->machine.events.push_back(std::move(event));
}

std::vector<GameEvent> take_events(Game& g) {
  if (!g.scripts) return {};
  return events::take(g.scripts->machine.events);
}

bool call_event(Game& g, ItemNumber item, std::uint16_t event) {
  if (!g.scripts) return false;
  LentHost host(g);
  return procs::start_event(g.scripts->machine, g.scripts->archive, host, item, event).has_value();
}

bool look_at(Game& g, ItemNumber item) {
  g.last_look = LastLook{item, g.ticks};
  return call_event(g, item, 0);
}

std::uint32_t call_intrinsic(Game& g, std::uint16_t number, ByteView arguments) {
  if (!g.scripts) return 0;
  LentHost host(g);
  return static_cast<std::uint32_t>(procs::call_intrinsic_detached(
      g.scripts->machine, host, g.scripts->archive, number, arguments));
}

void run_scripts(Game& g) {
  if (!g.scripts) return;
  LentHost host(g);
  vm::tick(g.scripts->machine, host, g.scripts->archive);
}

}  // namespace game
