// What scripts ask about an actor and how they set its combat membership:
// the combat rows over the game's combat map, the map an NPC lives on, worn
// equipment by body slot, equipping, and the Avatar's name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/actor_game_fixture.hpp"
#include "tests/tqengine/usecode/actor_host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using actorcalls::ActorHost;
using actorcalls::classes;
using actorcalls::kNpc;
using actorcalls::kPerson;
using itemcalls::Args;
using itemcalls::Caller;

// Runs the intrinsics that query an actor or change its combat, equipment or name. The combat test
// goes through the real GameHost and compares script answers with the World's combat state, so its
// calls build on each other in order. The other tests run a Caller over an ActorHost, whose maps
// and fields supply the answers. Those tests set records, containers or flags on the host first
// and then check the returned value, the log or the string heap.
TEST(ActorState, CombatRowsChangeTheGamesCombatMap) {
  actorcalls::PeopleGame g;
  g.builder.npc(6, kPerson, 1400, 1000, 0);
  GameHost host = g.host();
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x082, kNpc), 0);
  hosttest::call_intrinsic(host, 0x083, kNpc);
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x082, kNpc), 1);
  hosttest::call_intrinsic(host, 0x085, kNpc, {6});
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x086, kNpc), 6);
  // Setting NPC 6 as target through 0x085 fills both entries of the pair.
  EXPECT_EQ(combat::targets(g.world(), kNpc), (CombatTargets{6, 6}));
  // Having a target is not enough: this query stays 0 until 6 has itself entered combat through
  // 0x083 below.
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x081, kNpc), 0) << "6 is not fighting";
  hosttest::call_intrinsic(host, 0x083, 6);
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x081, kNpc), 1);
  hosttest::call_intrinsic(host, 0x084, kNpc);
  EXPECT_FALSE(combat::in_combat(g.world(), kNpc));

  // These calls name item 0 and pass no words, yet they read and change the Avatar's combat
  // membership.
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x0EB, 0, {}, 0), 0);
  hosttest::call_intrinsic(host, 0x0EA, 0, {}, 0);
  EXPECT_TRUE(combat::in_combat(g.world(), kAvatar));
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x0EB, 0, {}, 0), 1);
  hosttest::call_intrinsic(host, 0x0E9, 0, {}, 0);
  EXPECT_FALSE(combat::in_combat(g.world(), kAvatar));
}

TEST(ActorState, AnNpcsMapIsItsMapByteElseTheCurrentMap) {
  struct Case {
    std::uint16_t npc_word;
    std::uint8_t map_byte;
    std::int32_t map;
  };
  // The map byte counts only when it is not 0 and the record has an NPC number. Otherwise the
  // answer is the host's current map, 3.
  const Case cases[] = {{kNpc, 9, 9}, {kNpc, 0, 3}, {0, 9, 3}};
  for (const Case& k : cases) {
    ActorHost host;
    host.items[kNpc].npc = k.npc_word;
    host.items[kNpc].map_array = k.map_byte;
    Caller c(classes(), host);
    EXPECT_EQ(c.call(0x09D, Args().dword(c.item(kNpc))), k.map);
  }
  // Without a record the answer is 0, not the current map.
  ActorHost host;
  Caller c(classes(), host);
  EXPECT_EQ(c.call(0x09D, Args().dword(c.item(kNpc))), 0) << "no record";
}

// Body slot in bits 16 to 19 of the type-flag word.
std::uint64_t slot_flags(std::uint8_t slot) { return std::uint64_t{slot} << 16; }

TEST(ActorState, GetEquipFindsTheFirstWornItemOfTheSlot) {
  ActorHost host;
  // The slot is stored with the shape and the worn flag with the item, so each item here has its
  // own shape. The order of these calls is the order in which the container is searched.
  const auto worn = [&](ItemNumber n, std::uint32_t shape, std::uint8_t slot, bool on = true) {
    host.items[n].shape = shape;
    host.items[n].flags = on ? itemflag::kWorn : 0;
    host.flags[shape] = slot_flags(slot);
    host.inside[kNpc].push_back(n);
  };
  worn(400, 600, 1, false);  // carried, not worn
  worn(401, 601, 1);
  worn(402, 529, 3);  // shape 529 counts for index 6 wherever it is worn
  worn(403, 603, 7);
  worn(404, 604, 0);
  worn(405, 605, 2);
  Caller c(classes(), host);
  struct Case {
    Bytes tail;
    std::int32_t item;
  };
  // The wanted slot is the index plus 1: index 0 skips 400, which is only carried, and finds 401
  // in slot 1. Shape 529 in slot 3 answers index 2 by its slot and index 6 by its shape, ahead of
  // 403, which really is in slot 7. Index 4 means slot 5, where nothing is worn, so it gives 0.
  const Case cases[] = {
      {{0, 0}, 401}, {{1, 0}, 405}, {{2, 0}, 402},
      {{6, 0}, 402}, {{4, 0}, 0},   {{255, 0}, 404},  // index + 1 wraps to slot 0
      {{1}, 401},                                     // a block of 5 bytes reads index 0
  };
  for (const Case& k : cases) {
    Args args;
    args.dword(c.item(kNpc));
    for (const std::uint8_t b : k.tail) args.byte(b);
    EXPECT_EQ(c.call(0x0B2, args), k.item) << int(k.tail[0]);
  }
}

// The pointer fills bytes 0 to 3 and the word 99 bytes 4 and 5, so 400 starts at byte 6. The 99
// does not reach the host, and the result is the host's own answer.
TEST(ActorState, SetEquipTakesTheItemFromByteSix) {
  for (const bool equips : {false, true}) {
    ActorHost host;
    host.equips = equips;
    Caller c(classes(), host);
    EXPECT_EQ(c.call(0x0B3, Args().dword(c.item(kNpc)).word(99).word(400)), equips ? 1 : 0);
    EXPECT_EQ(host.log, std::vector<std::string>{"equip 5 400"});
  }
}

// Two calls must give two different string ids, each holding the full name, so a script that
// changes one string leaves the other as it was.
TEST(ActorState, GetNameMakesANewStringOfTheAvatarsName) {
  ActorHost host;
  Caller c(classes(), host);
  c.vm.avatar_name = "Mirelle";
  const auto first = static_cast<std::uint16_t>(c.call(0x0BC, Args()));
  const auto second = static_cast<std::uint16_t>(c.call(0x0BC, Args()));
  EXPECT_NE(first, second);
  for (const std::uint16_t id : {first, second}) {
    const auto s = heap::string(c.vm.heap, id);
    ASSERT_TRUE(s);
    EXPECT_EQ(std::string(s->begin(), s->end()), "Mirelle");
  }
}

TEST(ActorState, QueriesAnswerWhatTheHostSays) {
  ActorHost host;
  // A facing other than the host's default of 4 shows that the answer comes from this field.
  host.facing = 7;
  Caller c(classes(), host);
  EXPECT_EQ(c.call(0x09C, Args().dword(c.item(kNpc))), 7);
  EXPECT_EQ(c.call(0x0A0, Args().dword(c.item(kNpc))), 2);  // none recorded
  EXPECT_EQ(c.call(0x080, Args().dword(c.item(kNpc))), 0);
}

}  // namespace
