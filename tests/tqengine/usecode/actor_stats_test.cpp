// The NPC statistics as scripts read and write them: clamps and alignment
// nibbles stored in the game's table through the script host, records that
// are not there, enemies, death flags queued behind pending hits, and the
// count of a feigned death.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/actor_game_fixture.hpp"
#include "tests/tqengine/usecode/actor_host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"

namespace {

using actorcalls::ActorHost;
using actorcalls::classes;
using actorcalls::kNpc;
using itemcalls::Args;
using itemcalls::Caller;

// Checks how scripts read and change NPC statistics, from plain numbers to death and feigned
// death. Tests of stored values and of the World check go through GameHost and the game's own
// stats table, while the rest use an ActorHost whose stats map the test fills and reads directly.
// Most changes reach the record during the call. Setting the dead flag can instead become a
// request when the list already holds a hit or dead flag for the same NPC.
constexpr ItemNumber kAway = 7;  // has stats but is not in the World

// One round trip: the value goes in through the setter and is read back through the getter. The
// result is signed and wider than a word, so 0xFFFF read as -1 differs from 65535.
struct SetterCase {
  std::uint16_t setter;
  std::uint16_t value;
  std::uint16_t getter;
  std::int32_t read_back;
};

TEST(ActorStats, SettersClampToAByteAndKeepOneAlignmentNibble) {
  // Strength, dexterity and intelligence stop at 255. An alignment is first cut to its low byte;
  // from 16 up its high nibble is kept, below that the value itself. So 0x35 gives 3, 0x1FF
  // becomes 0xFF and gives 15, and 0x100 becomes 0.
  const SetterCase cases[] = {
      {0x0A8, 300, 0x0A3, 255},     // strength
      {0x0A8, 254, 0x0A3, 254},     //
      {0x0AA, 256, 0x0A5, 255},     // dexterity
      {0x0A9, 0xFFFF, 0x0A4, 255},  // intelligence
      {0x0A9, 17, 0x0A4, 17},       //
      {0x087, 0x35, 0x088, 3},      // alignment: the high nibble of the low byte
      {0x087, 0x0C, 0x088, 12},     // below 16: itself
      {0x087, 0x0F, 0x088, 15},     //
      {0x087, 0x10, 0x088, 1},      //
      {0x087, 0x1FF, 0x088, 15},    // only the low byte counts
      {0x087, 0x100, 0x088, 0},     //
      {0x089, 0x35, 0x08A, 3},      // enemy alignment alike
      {0x089, 0x0C, 0x08A, 12},     //
      {0x0AB, 0xFFFF, 0x0A6, -1},   // hit points, signed
      {0x0AB, 1234, 0x0A6, 1234},   //
      {0x0AC, 0xFFFB, 0x0A7, -5},   // mana, signed
  };
  for (const SetterCase& c : cases) {
    // A new game for each case keeps one setter's value from reaching the next case.
    actorcalls::PeopleGame g;
    GameHost host = g.host();
    EXPECT_EQ(hosttest::call_intrinsic(host, c.setter, kNpc, {c.value}), 0);
    EXPECT_EQ(hosttest::call_intrinsic(host, c.getter, kNpc), c.read_back)
        << std::hex << c.setter << " " << c.value;
  }
  // Reading the table directly shows that the clamped value is what is stored, not something the
  // getter works out.
  actorcalls::PeopleGame g;
  GameHost host = g.host();
  hosttest::call_intrinsic(host, 0x0A8, kNpc, {300});
  hosttest::call_intrinsic(host, 0x087, kNpc, {0x35});
  EXPECT_EQ(g.stats[kNpc].strength, 255);
  EXPECT_EQ(g.stats[kNpc].alignment, 3);
}

// The table has values for kAway, but PeopleGame places no such NPC. Reads give 0 instead of the
// stored 50 and true, and the three changes leave strength at 20 and the immortal flag set.
TEST(ActorStats, AnNpcWithoutARecordReadsZeroAndIgnoresChanges) {
  actorcalls::PeopleGame g;
  g.stats[kAway].hit_points = 50;
  g.stats[kAway].strength = 20;
  g.stats[kAway].immortal = true;
  GameHost host = g.host();
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x0A6, kAway), 0);
  EXPECT_EQ(hosttest::call_intrinsic(host, 0x08F, kAway), 0);
  hosttest::call_intrinsic(host, 0x0A8, kAway, {99});
  hosttest::call_intrinsic(host, 0x091, kAway);
  hosttest::call_intrinsic(host, 0x097, kAway);
  EXPECT_EQ(g.stats[kAway].strength, 20);
  EXPECT_TRUE(g.stats[kAway].immortal);
}

TEST(ActorStats, FlagsAreSetAndClearedOnTheRecord) {
  ActorHost host;
  host.stats[kNpc] = {};
  Caller c(classes(), host);
  const auto call = [&](std::uint16_t number) {
    return c.call(number, Args().dword(c.item(kNpc)));
  };
  // Each row holds the intrinsic that sets a flag, the one that clears it and the one that reads
  // it.
  const std::uint16_t rows[][3] = {{0x090, 0x091, 0x08F}, {0x093, 0x094, 0x092}};
  for (const auto& r : rows) {
    call(r[0]);
    EXPECT_EQ(call(r[2]), 1) << std::hex << r[2];
    call(r[1]);
    EXPECT_EQ(call(r[2]), 0) << std::hex << r[2];
  }
  // The air-walk flag at byte 4 is read only from a block of 6 bytes.
  c.call(0x0AF, Args().dword(c.item(kNpc)).byte(1).byte(0));
  EXPECT_EQ(call(0x0B0), 1);
  // This block is only 5 bytes long, so its 1 is not read and the flag set just before is cleared.
  c.call(0x0AF, Args().dword(c.item(kNpc)).byte(1));
  EXPECT_EQ(call(0x0B0), 0);
}

TEST(ActorStats, EnemiesShareABitOfEnemyAlignmentAndAlignment) {
  ActorHost host;
  Caller c(classes(), host);
  // The asking NPC's enemy alignment is tested against the other's alignment: 0100 and 0110 share
  // a bit, 0100 and 0011 do not. The records can be added after the Caller is built, as they are
  // looked up during the call.
  host.stats[kNpc].enemy_alignment = 0b0100;
  host.stats[6].alignment = 0b0110;
  host.stats[8].alignment = 0b0011;
  const auto enemy = [&](std::uint16_t other) {
    return c.call(0x08B, Args().dword(c.item(kNpc)).word(other));
  };
  EXPECT_EQ(enemy(6), 1);
  EXPECT_EQ(enemy(8), 0);
  EXPECT_EQ(enemy(9), 0) << "no record";
}

TEST(ActorStats, NumbersThatAreNoNpcCountAsDead) {
  ActorHost host;
  host.dead = {{kNpc, 0}, {6, 1}};
  Caller c(classes(), host);
  // Item 300 is not in the host's map, so the host answers 2, which the script sees as 1.
  const std::pair<std::uint16_t, std::int32_t> cases[] = {{kNpc, 0}, {6, 1}, {300, 1}};
  for (const auto& [n, dead] : cases) {
    EXPECT_EQ(c.call(0x08C, Args().dword(c.item(n))), dead) << n;
  }
}

TEST(ActorStats, TheDeadFlagWaitsBehindAPendingHitOrDeadFlagOfTheSameNpc) {
  struct Case {
    ScriptRequest pending;
    bool queued;
  };
  // In a Hit the first number is the NPC being struck, so only a hit on kNpc delays the flag, not
  // one that kNpc deals. A pending SetDead delays it even when it carries 0 and so differs from
  // the new one.
  const Case cases[] = {
      {{ScriptRequest::Hit{kNpc, 1, 0, 10, 0}}, true},
      {{ScriptRequest::SetDead{0, kNpc}}, true},
      {{ScriptRequest::Hit{6, kNpc, 0, 10, 0}}, false},  // the NPC only hits
      {{ScriptRequest::Fall{kNpc}}, false},
  };
  for (const Case& k : cases) {
    ActorHost host;
    host.stats[kNpc] = {};
    Caller c(classes(), host);
    // The pending request is put straight into the VM's list, so it is there before the intrinsic
    // looks.
    c.vm.requests.push_back(k.pending);
    EXPECT_EQ(c.call(0x08D, Args().dword(c.item(kNpc))), 0);
    ScriptRequestList expected{k.pending};
    if (k.queued) expected.push_back({ScriptRequest::SetDead{1, kNpc}});
    EXPECT_EQ(c.requests(), expected);
    // The flag is either queued or stored, not both: while the request waits, the record still
    // says alive.
    EXPECT_EQ(host.stats[kNpc].dead, !k.queued);
  }
}

// With an empty request list the flag is cleared in the record during the call and no request is
// left.
TEST(ActorStats, ClearingDeathChangesTheRecordAtOnceWithNothingPending) {
  ActorHost host;
  host.stats[kNpc].dead = true;
  Caller c(classes(), host);
  c.call(0x08E, Args().dword(c.item(kNpc)));
  EXPECT_FALSE(host.stats[kNpc].dead);
  EXPECT_TRUE(c.requests().empty());
}

TEST(ActorStats, AFeignedDeathLastsNineHundredTicksPastItsAnimation) {
  struct Case {
    AnimOutcome anim;
    std::int16_t count;
  };
  // The count is 900 plus the animation's ticks, with at most 1000 of them counted: 999 gives
  // 1899, while 1000 and 5000 both give 1900. An animation that does not start, or reports 0
  // ticks, adds nothing.
  const Case cases[] = {
      {{true, 30}, 930},    {{true, 999}, 1899}, {{true, 1000}, 1900},
      {{true, 5000}, 1900}, {{false, 0}, 900},   {{true, 0}, 900},  // inert
  };
  for (const Case& k : cases) {
    ActorHost host;
    host.stats[kNpc] = {};
    host.anim = k.anim;
    host.facing = 6;
    Caller c(classes(), host);
    EXPECT_EQ(c.call(0x096, Args().dword(c.item(kNpc))), 0);
    EXPECT_EQ(host.stats[kNpc].feign_death, k.count) << k.anim.ticks;
    // The animation is action 14, played in the direction the actor already faces.
    EXPECT_EQ(host.log, std::vector<std::string>{"anim 5 14 6"});
    EXPECT_EQ(c.call(0x095, Args().dword(c.item(kNpc))), 1);
  }
}

// A count that is already running is not started again: it stays 12 instead of becoming 940, and
// no animation is played.
TEST(ActorStats, AnActorAlreadyFeigningIsLeftAlone) {
  ActorHost host;
  host.stats[kNpc].feign_death = 12;
  host.anim = {true, 40};
  Caller c(classes(), host);
  c.call(0x096, Args().dword(c.item(kNpc)));
  EXPECT_EQ(host.stats[kNpc].feign_death, 12);
  EXPECT_TRUE(host.log.empty());
  // Ending the feigned death makes the query 0x095 answer 0 again.
  c.call(0x097, Args().dword(c.item(kNpc)));
  EXPECT_EQ(c.call(0x095, Args().dword(c.item(kNpc))), 0);
}

}  // namespace
