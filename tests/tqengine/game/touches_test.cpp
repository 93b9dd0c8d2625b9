// The contact memory of moving actors: a short move strikes what the actor
// newly touches with a force from the distance, moving away releases it, a
// jump only remembers.
#include "tqengine/src/game/touches.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint32_t kActorShape = 1;
constexpr std::uint32_t kBoxShape = 2;
constexpr ItemNumber kActor = 5;
constexpr ItemNumber kBox = 400;

// One started process: the item it runs for, the item it met and the force handed over. The
// defaulted comparison lets whole lists be compared, order included.
struct TouchStart {
  std::uint16_t item;
  std::uint16_t other;
  std::uint16_t force;

  bool operator==(const TouchStart&) const = default;
};

// Builds the actor and the box apart. One size step is 32 units in x and the record's x is the
// east edge, so the actor covers 936..1000 and ends 30 short of the box. The event bodies are
// empty: a process in the list only shows that its event was started.
Game touch_game() {
  Game g =
      support::GameBuilder()
          .shape(kActorShape, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 5})
          .shape(kBoxShape, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 2})
          .scripts()
          .build();
  // hit on the actor, gotHit on the box, release on both.
  support::load_scripts(g, R"(
class Actor 1
event 5
  end
event 9
  end
class Box 2
event 6
  end
event 9
  end
)");
  StoredItem actor = support::stored_at(kActorShape, 1000, 1000, 0);
  actor.npc = kActor;
  support::lay(g, g.world, kActor, actor);
  support::lay(g, g.world, kBox, support::stored_at(kBoxShape, 1062, 1000, 0));  // x 1030..1062
  return g;
}

// The processes touches_started, each with its two argument words.
std::vector<TouchStart> touches_started(const Game& g) {
  std::vector<TouchStart> out;
  for (const Process& p : g.scripts->machine.processes) {
    const ProcessStack* s = p.stack();
    // The arguments lie near the high end of the stack buffer: the other item in the word at kSize
    // - 6, the force in the word after it.
    const std::size_t at = ProcessStack::kSize - 6;
    out.push_back({p.item, bytes::load_u16(s->buffer.data() + at),
                   bytes::load_u16(s->buffer.data() + at + 2)});
  }
  return out;
}

// Only changes the position; the contact memory learns of it at the next track_movement call. y
// stays 1000, so the distance comes from x and z alone.
void move_actor(Game& g, std::int32_t x, std::int32_t z = 0) {
  world::place_in_world(g.world, *g.world_data, kActor, x, 1000, z);
}

TEST(TrackMovement, AShortMoveStrikesWhatTheActorNowTouchesWithItsForce) {
  Game g = touch_game();
  game::track_movement(g, kActor);
  EXPECT_TRUE(g.scripts->machine.processes.empty()) << "a first look only remembers";
  move_actor(g, 1040);  // 40 east: a = 10, force (10 + 10) / 2
  game::track_movement(g, kActor);
  EXPECT_EQ(touches_started(g), (std::vector<TouchStart>{{kBox, kActor, 10}, {kActor, kBox, 10}}));
  EXPECT_EQ(game::contacts::find(g.contacts, kActor)->touching, (std::vector<ItemNumber>{kBox}));

  // Emptied so that the checks below see only processes started after the hit.
  g.scripts->machine.processes.clear();
  game::track_movement(g, kActor);
  EXPECT_TRUE(g.scripts->machine.processes.empty()) << "standing still changes nothing";

  // The actor now covers 1096..1160, past the box's edge at 1062. 120 still counts as a short
  // move, so both sides are released, the box first.
  move_actor(g, 1160);  // 120 on: no longer touching
  game::track_movement(g, kActor);
  EXPECT_EQ(support::process_items(g), (std::vector<std::uint16_t>{kBox, kActor}));
  EXPECT_TRUE(game::contacts::find(g.contacts, kActor)->touching.empty());
}

TEST(TrackMovement, TheForceCountsHeightInFullAndTheLargestPartTwice) {
  Game g = touch_game();
  // At height 60 the actor is clear above the box, so the first look remembers no contact and the
  // drop to 0 makes a new one.
  move_actor(g, 1040, 60);
  game::track_movement(g, kActor);
  move_actor(g, 1044, 0);  // a = 1, c = 60: (1 + 60 + 60) / 2
  game::track_movement(g, kActor);
  ASSERT_EQ(touches_started(g).size(), 2u);
  // The sum is 121, and its half is cut down to 60.
  EXPECT_EQ(touches_started(g)[0], (TouchStart{kBox, kActor, 60}));
}

TEST(TrackMovement, AJumpOf129UnitsRefreshesTheTouchListWithoutEvents) {
  Game g = touch_game();
  move_actor(g, 902);
  game::track_movement(g, kActor);
  // The actor ends at 967..1031 and overlaps the box by one unit, so the box must enter the list
  // although no process starts.
  move_actor(g, 1031);  // 129 east, onto the box
  game::track_movement(g, kActor);
  EXPECT_TRUE(g.scripts->machine.processes.empty());
  const ContactEntry* e = game::contacts::find(g.contacts, kActor);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->at, (WorldPoint{1031, 1000, 0}));
  EXPECT_EQ(e->touching, (std::vector<ItemNumber>{kBox}));
}

TEST(TrackMovement, AnActorGoneFromTheMapIsForgotten) {
  Game g = touch_game();
  game::track_movement(g, kActor);
  ASSERT_NE(game::contacts::find(g.contacts, kActor), nullptr);
  // The item still exists; being off the map is enough for the next look to drop its entry.
  world::set_off_map(g.world, kActor, true);
  game::track_movement(g, kActor);
  EXPECT_EQ(game::contacts::find(g.contacts, kActor), nullptr);
}

TEST(TouchPass, LeftOutItemsGetNoHitAndOnlyThoseStillInTheWorldAreReleased) {
  Game g = touch_game();
  move_actor(g, 1040);
  support::lay(g, g.world, 401, support::stored_at(kBoxShape, 3000, 3000, 0));
  support::lay(g, g.world, 402, support::stored_at(kBoxShape, 3100, 3000, 0));
  world::remove_item(g.world, 402);
  const std::vector<ItemNumber> leave_out{kBox, 401, 402};
  const std::vector<ItemNumber> now = game::touch_pass(g, kActor, leave_out, 3);
  EXPECT_EQ(now, (std::vector<ItemNumber>{kBox}));
  // 401 lets go, then the actor once; the box stays touched and the
  // removed 402 is skipped.
  EXPECT_EQ(support::process_items(g), (std::vector<std::uint16_t>{401, kActor}));
}

TEST(TrackFastAreaActors, NpcsOutsideTheFastAreaAreForgotten) {
  Game g = touch_game();
  game::track_movement(g, kActor);
  // Planted by hand under a number no item was laid for, beside the real entry that track_movement
  // made for the actor.
  g.contacts.entries[7] = {};
  game::TickScratch scratch;
  EXPECT_TRUE(game::track_fast_area_actors(g, scratch));
  EXPECT_TRUE(g.contacts.entries.empty()) << "neither is in the fast area";
}

}  // namespace
