// Actors made to act by scripts: animation and activity timers, schedules,
// paths, the four ways of a teleport and new NPCs, with the requests each
// leaves for the game stated exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tqengine/usecode/actor_host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"

namespace {

using actorcalls::ActorHost;
using itemcalls::Args;
using itemcalls::Caller;
using itemcalls::probe;
using Log = std::vector<std::string>;

// Each test sets up an Actors value, runs one intrinsic by number through its Caller with a
// hand-built block of argument bytes, and then checks what came of it. Effects show in the return
// value, the host's log, the process table in the VM and the list of script requests. Several
// intrinsics return or wait on a new process, so tests look it up by pid or take the newest one.
// Reading the requests also empties the list, so a later check sees only what was appended since
// the last one.
constexpr std::uint32_t kMovesPerson = 40;
constexpr ItemNumber kMovesNpc = 5;

// The schedule event reports its two argument words; enterFastArea its item.
std::string moves_classes() {
  // Event 8 is appended to the text that probe_class returns. Its five pushes, four words and a
  // dword, make up the 12 bytes that calli is told to pass; bp 10 and bp 12 are the low and high
  // words of the time.
  return itemcalls::probe_class(kMovesPerson, {15}) +
         "event 8\n push.w bp 12\n push.w 8\n push.w 0\n push.w bp 10\n push.d bp 6\n"
         " calli 12 0x53\n end\n";
}

// Three items of one shape: the Avatar, an NPC and item 300. The host is declared before the
// Caller because members are built in declaration order and the Caller is given the host. The
// records are filled in afterwards, in the constructor body.
struct Actors {
  Actors() {
    for (const ItemNumber n : {kAvatar, kMovesNpc, ItemNumber{300}}) {
      StoredItem s;
      s.shape = kMovesPerson;
      // Item 300 is above the NPC range, so its record carries NPC number 0.
      s.npc = n < 256 ? n : 0;
      s.x = 10;
      host.items[n] = s;
    }
  }
  ActorHost host;
  Caller c{moves_classes(), host};

  // The pid must belong to a process still in the table, because the lookup is dereferenced
  // without a check.
  const Process& process(std::uint16_t pid) { return *vm::find(c.vm, pid); }
  // The process the intrinsic inserted last.
  const Process& newest() { return c.vm.processes.back(); }
  // Both the kind of wait and the awaited pid must match, so a caller waiting on some other
  // process does not count.
  bool caller_waits_on(std::uint16_t pid) {
    const Process& self = process(c.pid);
    return self.wait_kind == procs::kWaitForPid && self.awaited_pid == pid;
  }
};

// A process with another kind of body gives 0. No test expects 0 ticks, so a wrong kind of process
// fails the comparison.
std::uint32_t timer_ticks(const Process& p) {
  const auto* t = std::get_if<TimerBody>(&p.body);
  return t == nullptr ? 0 : t->ticks_left;
}

TEST(ActorMoves, DoAnimGivesATimerThatTheAnimationEnds) {
  struct Case {
    AnimOutcome anim;
    std::uint32_t ticks;
  };
  // A started animation of 30 ticks gives a timer of 30, and one of 1 tick is raised to 2. When
  // the animation does not start the timer is 4, whatever ticks are reported, as the case with 90
  // shows.
  const Case cases[] = {{{true, 30}, 30}, {{true, 1}, 2}, {{false, 0}, 4}, {{false, 90}, 4}};
  for (const Case& k : cases) {
    Actors a;
    a.host.anim = k.anim;
    const std::int32_t pid = a.c.call(0x09F, Args().dword(a.c.item(kMovesNpc)).word(7).word(3));
    ASSERT_NE(pid, 0);
    const Process& p = a.process(static_cast<std::uint16_t>(pid));
    EXPECT_EQ(timer_ticks(p), k.ticks) << k.anim.ticks;
    EXPECT_EQ(p.type, 240);
    EXPECT_EQ(p.item, kMovesNpc);
    // The animation is started first, and only then is the host told the pid of the timer made for
    // it.
    EXPECT_EQ(a.host.log, (Log{"anim 5 7 3", fmt::format("anim pid 5 {}", pid)}));
  }
}

// Direction 8 is replaced by the facing, 2, in the logged start. A start that reports 0 ticks
// returns 0, adds no process and leaves no "anim pid" entry.
TEST(ActorMoves, DoAnimPastDirectionSevenUsesTheFacingAndAnInertActorGetsNoTimer) {
  Actors a;
  a.host.facing = 2;
  a.host.anim = {true, 0};
  const std::size_t before = a.c.vm.processes.size();
  EXPECT_EQ(a.c.call(0x09F, Args().dword(a.c.item(kMovesNpc)).word(7).word(8)), 0);
  EXPECT_EQ(a.host.log, Log{"anim 5 7 2"});
  EXPECT_EQ(a.c.vm.processes.size(), before);
}

TEST(ActorMoves, SetActivityEntersCombatOrLeavesItWithATimer) {
  struct Case {
    Bytes tail;          // the argument bytes after the item pointer
    std::int32_t timer;  // 0: no timer
    Log log;
    ScriptRequestList requests;
  };
  // The tail is a little-endian word, so {2, 0} is activity 2. Activity 1 enters combat without a
  // timer, while the others leave combat and get one. Activity 0 also leaves a request, and
  // activity 2 plays an animation in the current facing, 6, whose 25 ticks become the timer.
  const Case cases[] = {
      {{1, 0}, 0, {"combat 5 true"}, {}},
      {{3, 0}, 1, {"combat 5 false"}, {}},
      {{0, 0}, 1, {"combat 5 false"}, {{ScriptRequest::SetActivity{kMovesNpc}}}},
      {{1}, 1, {"combat 5 false"}, {{ScriptRequest::SetActivity{kMovesNpc}}}},  // short: activity 0
      {{2, 0}, 25, {"combat 5 false", "anim 5 2 6"}, {}},
  };
  for (const Case& k : cases) {
    Actors a;
    a.host.facing = 6;
    a.host.anim = {true, 25};
    Args args;
    args.dword(a.c.item(kMovesNpc));
    for (const std::uint8_t b : k.tail) args.byte(b);
    const std::int32_t pid = a.c.call(0x0AE, args);
    EXPECT_EQ(a.host.log, k.log);
    EXPECT_EQ(a.c.requests(), k.requests);
    // With no timer there is no process to look up, so the case ends here.
    if (k.timer == 0) {
      EXPECT_EQ(pid, 0);
      continue;
    }
    ASSERT_NE(pid, 0);
    EXPECT_EQ(timer_ticks(a.process(static_cast<std::uint16_t>(pid))), std::uint32_t(k.timer));
  }
  // If the animation of activity 2 does not start, the timer falls back to 1 tick, not to the 4
  // that 0x09F gives.
  Actors a;
  a.host.anim = {false, 0};
  const std::int32_t pid = a.c.call(0x0AE, Args().dword(a.c.item(kMovesNpc)).word(2));
  EXPECT_EQ(timer_ticks(a.process(static_cast<std::uint16_t>(pid))), 1u);
}

TEST(ActorMoves, ScheduleStartsEventEightWithTheTimeUnlessTheNpcIsDead) {
  Actors a;
  // An empty record stands for a living NPC, as its dead flag is false.
  a.host.stats[kMovesNpc] = {};
  // The time 0x00020001 reaches the event as two words, low word 1 first and then high word 2.
  EXPECT_NE(a.c.call(0x0B1, Args().dword(a.c.item(kMovesNpc)).dword(0x00020001)), 0);
  EXPECT_EQ(a.c.requests(), ScriptRequestList{probe(kMovesNpc, 8, 1, 2)});
  // A block that holds only part of the time passes 0, never its first bytes.
  EXPECT_NE(a.c.call(0x0B1, Args().dword(a.c.item(kMovesNpc)).word(3)), 0);
  EXPECT_NE(a.c.call(0x0B1, Args().dword(a.c.item(kMovesNpc)).word(3).byte(4)), 0);
  EXPECT_EQ(a.c.requests(),
            (ScriptRequestList{probe(kMovesNpc, 8, 0, 0), probe(kMovesNpc, 8, 0, 0)}));
  // For a dead NPC the call returns 0 and the event is not started.
  a.host.stats[kMovesNpc].dead = true;
  EXPECT_EQ(a.c.call(0x0B1, Args().dword(a.c.item(kMovesNpc)).dword(7)), 0);
  EXPECT_TRUE(a.c.requests().empty());
}

// 0x0A1 takes the point from its arguments, with z as a single byte. 0x0A2 takes an item number,
// reads the point from that item's record and passes its last word, 99, on in the request. Item
// 401 has no record, so that call returns 0 and adds no request.
TEST(ActorMoves, PathsGoToAPointOrToWhereAnItemLies) {
  Actors a;
  const std::int32_t to_point =
      a.c.call(0x0A1, Args().dword(a.c.item(kMovesNpc)).word(700).word(800).byte(24));
  ASSERT_NE(to_point, 0);
  EXPECT_EQ(a.newest().type, 516);
  EXPECT_EQ(a.newest().item, kMovesNpc);
  StoredItem chest;
  chest.x = 1000;
  chest.y = 1100;
  chest.z = 8;
  a.host.items[400] = chest;
  const std::int32_t to_item =
      a.c.call(0x0A2, Args().dword(a.c.item(kMovesNpc)).word(400).word(99));
  ASSERT_NE(to_item, 0);
  EXPECT_EQ(a.c.call(0x0A2, Args().dword(a.c.item(kMovesNpc)).word(401).word(99)), 0) << "no item";
  const auto pid = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
  EXPECT_EQ(a.c.requests(),
            (ScriptRequestList{
                {ScriptRequest::Pathfind{pid(to_point), kMovesNpc, {700, 800, 24}, 0}},
                {ScriptRequest::Pathfind{pid(to_item), kMovesNpc, {1000, 1100, 8}, 99}},
            }));
}

TEST(ActorMoves, AFullProcessTableStillAppendsThePathWithProcessZero) {
  Actors a;
  // The loop ends only because each insert adds one process. Once the table is full the path gets
  // no process of its own, yet its request still goes out with pid 0.
  while (a.c.vm.processes.size() < procs::kMaxProcesses) {
    procs::insert(a.c.vm, std::nullopt, NativeBody{}, 0, 0);
  }
  EXPECT_EQ(a.c.call(0x0A1, Args().dword(a.c.item(kMovesNpc)).word(1).word(2).byte(3)), 0);
  EXPECT_EQ(a.c.requests(),
            (ScriptRequestList{{ScriptRequest::Pathfind{0, kMovesNpc, {1, 2, 3}, 0}}}));
}

// The block is the item pointer, then x, y, z and the map, a word each. The host's current map is
// 3, so map 9 means another map and map 3 this one.
Args teleport_args(Caller& c, std::uint16_t n, std::uint16_t map) {
  return Args().dword(c.item(n)).word(640).word(720).word(300).word(map);
}

// The request carries both the caller's pid and that of a new process of type 0, which the caller
// waits on. The empty log shows that the intrinsic itself leaves the Avatar's record alone.
TEST(Teleport, TheAvatarToAnotherMapIsLeftToTheGameWhileTheCallerWaits) {
  Actors a;
  EXPECT_EQ(a.c.call(0x09E, teleport_args(a.c, kAvatar, 9)), 0);
  const Process& p = a.newest();
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.item, kAvatar);
  EXPECT_EQ(a.c.requests(),
            (ScriptRequestList{{ScriptRequest::ChangeMap{9, a.c.pid, p.pid, {640, 720, 300}}}}));
  EXPECT_TRUE(a.caller_waits_on(p.pid));
  EXPECT_TRUE(a.host.log.empty());
}

TEST(Teleport, AnActorSentToAnotherMapLeavesThisOneUnlessItIsThere) {
  struct Case {
    std::optional<std::uint16_t> now_on;
    bool flag;
  };
  // The flag passed on removal is false only when the actor is already on the destination map, 9.
  // It is true for map 4 and for an actor whose map is unknown.
  const Case cases[] = {{std::nullopt, true}, {9, false}, {4, true}};
  for (const Case& k : cases) {
    Actors a;
    if (k.now_on) a.host.elsewhere[kMovesNpc] = *k.now_on;
    EXPECT_EQ(a.c.call(0x09E, teleport_args(a.c, kMovesNpc, 9)), 0);
    // The record gets its new place and map before the item is taken off the current map.
    EXPECT_EQ(a.host.log, (Log{"record 5 640 720 300 map 9", fmt::format("off map 5 {}", k.flag)}));
    EXPECT_TRUE(a.c.requests().empty());
    EXPECT_EQ(a.process(a.c.pid).wait_kind, 0);
  }
}

// Here the destination is the current map and the NPC is on map 9. The move is left to the game,
// so neither the record nor the map changes during the call.
TEST(Teleport, AnNpcLivingElsewhereIsBroughtHereByTheGameWhileTheCallerWaits) {
  Actors a;
  a.host.elsewhere[kMovesNpc] = 9;
  EXPECT_EQ(a.c.call(0x09E, teleport_args(a.c, kMovesNpc, 3)), 0);
  const Process& p = a.newest();
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.item, kMovesNpc);
  EXPECT_EQ(a.c.requests(),
            (ScriptRequestList{{ScriptRequest::BringHere{kMovesNpc, p.pid, {640, 720, 300}}}}));
  EXPECT_TRUE(a.caller_waits_on(p.pid));
  EXPECT_TRUE(a.host.log.empty());
}

TEST(Teleport, WithinTheMapTheActorMovesAndEntersTheFastAreaAtOnce) {
  for (const ItemNumber n : {kAvatar, kMovesNpc}) {
    for (const bool fast : {false, true}) {
      Actors a;
      // Both actors are on the current map, so the NPC is moved directly instead of being brought
      // from elsewhere.
      a.host.here = {kAvatar, kMovesNpc};
      a.host.fast = fast;
      // The request carries the item of the calling process; 77 makes that field distinct from the
      // moved actor.
      vm::find(a.c.vm, a.c.pid)->item = 77;
      EXPECT_EQ(a.c.call(0x09E, teleport_args(a.c, n, 3)), 0);
      // Within one map the order is the reverse of a move to another: off the map first, then the
      // new record.
      EXPECT_EQ(a.host.log, (Log{fmt::format("off map {} false", n),
                                 fmt::format("record {} 640 720 300 map 3", n)}));
      ScriptRequestList expected{{ScriptRequest::MoveWithinMap{n, 77, {640, 720, 300}}}};
      // Event 15 comes after the move request, and only when the host says the new place is in the
      // fast area.
      if (fast) expected.push_back(probe(n, 15));
      EXPECT_EQ(a.c.requests(), expected) << n << fast;
      EXPECT_EQ(a.process(a.c.pid).wait_kind, 0);
    }
  }
}

// Item 300 is neither here nor on a known map, which for an NPC would mean another path. It still
// gets the plain move request, whose second field is the caller's item, 0.
TEST(Teleport, ANumberAboveTheNpcsIsMovedOnTheMapEvenWhenNotHere) {
  Actors a;
  EXPECT_EQ(a.c.call(0x09E, teleport_args(a.c, 300, 3)), 0);
  EXPECT_EQ(a.c.requests(),
            (ScriptRequestList{{ScriptRequest::MoveWithinMap{300, 0, {640, 720, 300}}}}));
}

// Number 20 is refused but used up all the same, 21 is accepted and 22 stays free. The accepted
// number is both returned and written through the pointer, and only it gets a request.
TEST(CreateActor, TakesFreeNumbersInOrderUntilTheHostAcceptsOne) {
  Actors a;
  a.c.vm.free_npc_numbers = {20, 21, 22};
  a.host.refused = {20};
  EXPECT_EQ(a.c.call(0x0AD, Args().dword(a.c.at(itemcalls::kOutSlot)).word(600).word(3)), 21);
  EXPECT_EQ(a.c.word(itemcalls::kOutSlot), 21);
  EXPECT_EQ(a.host.log, (Log{"create 20 600 3", "create 21 600 3"}));
  EXPECT_EQ(a.c.vm.free_npc_numbers, (std::vector<std::uint16_t>{22}));
  EXPECT_EQ(a.c.requests(), ScriptRequestList{{ScriptRequest::ActorCreated{21}}});
}

TEST(CreateActor, NoNumberLeftGivesZeroAndWritesNothing) {
  Actors a;
  a.c.vm.free_npc_numbers = {20, 21};
  a.host.refused = {20, 21};
  // A marker value in the output word shows that a failed call does not write there.
  a.c.set_word(itemcalls::kOutSlot, 0xBEEF);
  EXPECT_EQ(a.c.call(0x0AD, Args().dword(a.c.at(itemcalls::kOutSlot)).word(600).word(3)), 0);
  EXPECT_TRUE(a.c.vm.free_npc_numbers.empty());
  // The first call used up both refused numbers, so this one finds the list empty and never asks
  // the host; the log stays at two entries.
  EXPECT_EQ(a.c.call(0x0AD, Args().dword(a.c.at(itemcalls::kOutSlot)).word(600).word(3)), 0);
  EXPECT_EQ(a.host.log.size(), 2u);
  EXPECT_EQ(a.c.word(itemcalls::kOutSlot), 0xBEEF);
  EXPECT_TRUE(a.c.requests().empty());
}

}  // namespace
