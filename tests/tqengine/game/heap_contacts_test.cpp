// The contact step over a heap: what each moved item touched before the
// moves is found after them as the lists taken before would have had it,
// whatever moved and however; the touch pass over long lists strikes and
// lets go as over short ones; and each mover's first pair is the one struck.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/contact_strikes.hpp"
#include "tqengine/src/game/touches.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {
// Named: the test files of a unity build are compiled together.
namespace heap_contacts {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kSmall = 1;  // 1 x 1 x 1
constexpr std::uint32_t kTall = 2;   // 1 x 1 x 2
constexpr std::uint32_t kBlock = 3;  // 2 x 2 x 1, solid
constexpr std::uint32_t kEgg = 4;    // 1 x 1 x 1, family 4
constexpr std::uint32_t kBag = 5;    // a container
constexpr std::uint32_t kFlat = 6;   // 3 x 1, no height
constexpr ItemNumber kFirst = 400;

Game heap_game() {
  return support::GameBuilder()
      .shape(kSmall, {.x_size = 1, .y_size = 1, .z_size = 1})
      .shape(kTall, {.x_size = 1, .y_size = 1, .z_size = 2})
      .shape(kBlock, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 1})
      .shape(kEgg, {.family = 4, .x_size = 1, .y_size = 1, .z_size = 1})
      .shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 200})
      .shape(kFlat, {.x_size = 3, .y_size = 1})
      .scripts()
      .build();
}

// Around the corner of four cells at (1024, 1024), at heights 0 to 24 in
// steps of 8: most items overlap or rest on several others, and many lie in
// two or four cells.
WorldPoint near_corner(std::mt19937& rng) {
  std::uniform_int_distribution<std::int32_t> xy(1000, 1080), z(0, 3);
  return {xy(rng), xy(rng), 8 * z(rng)};
}

struct Heap {
  Game g = heap_game();
  Numbers items;
  ItemNumber bag = 0;
};

Heap random_heap(std::mt19937& rng) {
  Heap h;
  const std::uint32_t shapes[] = {kSmall, kTall, kBlock, kEgg, kFlat, kSmall};
  std::uniform_int_distribution<std::size_t> shape(0, std::size(shapes) - 1);
  for (ItemNumber n = kFirst; n < kFirst + 40; ++n) {
    const WorldPoint p = near_corner(rng);
    h.items.push_back(
        support::lay(h.g, h.g.world, n, support::stored_at(shapes[shape(rng)], p.x, p.y, p.z)));
  }
  h.bag = support::lay(h.g, h.g.world, kFirst + 40, support::stored_at(kBag, 1040, 1040, 0));
  h.items.push_back(h.bag);
  for (int i = 0; i < 3; ++i)
    h.items.push_back(support::put(h.g, h.g.world, h.bag, support::stored_at(kSmall, 10, 10)));
  return h;
}

// One of the ways an item of the list may change between the snapshot and
// the contact step: moved (maybe back where it was), hidden, removed, put in
// the bag or taken out of it, or left alone.
void change(Heap& h, ItemNumber n, std::mt19937& rng) {
  World& w = h.g.world;
  const WorldData& data = *h.g.world_data;
  const WorldPoint p = near_corner(rng);
  const StoredItem s = world::find(w, n)->stored;
  switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
    case 0: world::place_in_world(w, data, n, p.x, p.y, p.z); break;
    case 1:
      world::place_in_world(w, data, n, p.x, p.y, p.z);
      world::place_in_world(w, data, n, s.x, s.y, s.z);
      break;
    case 2: world::set_off_map(w, n, true); break;
    case 3: world::remove_item(w, n); break;
    case 4:
      if (n != h.bag) world::set_holder(w, *world::index_of(w, n), {holder::kContainer, h.bag});
      break;
    case 5: world::place_in_world(w, data, n, s.x, s.y, s.z + 8); break;
    default: break;
  }
}

TEST(TouchedBefore, FindsWhatEachItemTouchedBeforeWhateverMoved) {
  std::mt19937 rng(117);
  for (int round = 0; round < 40; ++round) {
    Heap h = random_heap(rng);
    Numbers listed;
    for (const ItemNumber n : h.items) {
      if (rng() % 3 != 0) listed.push_back(n);
    }
    listed.push_back(999);  // not in the World
    const std::vector<collision::Settling> list = collision::settle_list(h.g.world, listed);
    std::vector<Numbers> then;
    for (const collision::Settling& s : list)
      then.push_back(collision::touching_items(h.g.world, s.number));
    for (const collision::Settling& s : list) change(h, s.number, rng);

    const collision::TouchedBefore before(h.g.world, list);
    for (std::size_t k = 0; k < list.size(); ++k)
      EXPECT_EQ(before.of(list[k]), then[k]) << "round " << round << ", item " << list[k].number;
  }
}

// --- the touch pass over long lists ----------------------------------------------

constexpr std::uint32_t kMover = 1;  // hit and release
constexpr std::uint32_t kOther = 2;  // gotHit only
constexpr std::uint32_t kLetGo = 3;  // release only
constexpr ItemNumber kMoverItem = 300;

Game pass_game() {
  Game g = support::GameBuilder()
               .shape(kMover, {.x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kOther, {.x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kLetGo, {.x_size = 1, .y_size = 1, .z_size = 1})
               .scripts()
               .build();
  support::load_scripts(g, R"(
class Mover 1
event 5
  end
event 9
  end
class Other 2
event 6
  end
class LetGo 3
event 9
  end
)");
  support::lay(g, g.world, kMoverItem, support::stored_at(kMover, 2000, 2000, 0));
  return g;
}

TEST(TouchPass, LongListsStrikeWhatIsNewAndLetGoOfWhatEnded) {
  Game g = pass_game();
  Numbers touching, away;
  for (ItemNumber n = 400; n < 424; ++n)
    touching.push_back(support::lay(g, g.world, n, support::stored_at(kOther, 2000, 2000, 0)));
  for (ItemNumber n = 500; n < 520; ++n)
    away.push_back(support::lay(g, g.world, n, support::stored_at(kLetGo, 3000, 3000, 0)));
  // Half of those touching it were known; those away were, and one is gone.
  Numbers leave_out(touching.begin(), touching.begin() + 12);
  leave_out.insert(leave_out.end(), away.begin(), away.end());
  world::remove_item(g.world, away.back());

  EXPECT_EQ(game::touch_pass(g, kMoverItem, leave_out, 7), touching);
  Numbers expected;
  for (std::size_t k = 12; k < touching.size(); ++k) {
    expected.push_back(touching[k]);  // gotHit
    expected.push_back(kMoverItem);   // hit
  }
  expected.insert(expected.end(), away.begin(), away.end() - 1);  // release
  expected.push_back(kMoverItem);                                 // release, once
  EXPECT_EQ(support::process_items(g), expected);
}

// --- the first pair of each mover ------------------------------------------------

TEST(StrikeContacts, EachMoverStrikesTheFirstItemItMetOnly) {
  Game g = pass_game();
  const ItemNumber second =
      support::lay(g, g.world, 301, support::stored_at(kMover, 2500, 2500, 0));
  const ItemNumber first_met =
      support::lay(g, g.world, 400, support::stored_at(kOther, 900, 900, 0));
  const ItemNumber later = support::lay(g, g.world, 401, support::stored_at(kOther, 950, 950, 0));
  game::TickScratch scratch;
  scratch.settled = collision::settle_list(g.world, {kMoverItem, second});
  scratch.contacts = {
      {second, later}, {kMoverItem, first_met}, {kMoverItem, later}, {second, first_met}};
  game::strike_contacts(g, scratch);
  // Neither moved (no touch pass): the mover hits, the other is hit.
  EXPECT_EQ(support::process_items(g), (Numbers{kMoverItem, first_met, second, later}));
}

}  // namespace heap_contacts
}  // namespace
