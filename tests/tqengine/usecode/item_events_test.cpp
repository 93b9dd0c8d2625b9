// Events started on items by the item intrinsics: which event, on which
// item, with which arguments, run at once inside the caller; the use rule
// for NPCs in combat; item windows opened and closed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/usecode/item_calls_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"

namespace {

using itemcalls::Args;
using itemcalls::Caller;
using itemcalls::probe;
using itemcalls::RecordingHost;

// A shape number doubles as a class number here: an item of shape 30 runs the events of class C30.
constexpr std::uint32_t kThing = 30;
constexpr std::uint32_t kChest = 31;
// The value 6 shifted up to bit 12 gives 0x6000. The closing test stores it as the flags of the
// chest's shape, which is what makes the chest count as a container.
constexpr std::uint64_t kContainerFamily = std::uint64_t{6} << 12;

std::string events_classes() {
  // The chest class has event 1 and nothing else, so starting event 0 on a chest finds no code to
  // run.
  return itemcalls::probe_class(kThing, {0, 1, 6, 15, 21}) + itemcalls::probe_class(kChest, {1});
}

StoredItem of_shape(std::uint32_t shape, std::uint16_t flags = 0) {
  StoredItem s;
  s.shape = shape;
  s.flags = flags;
  return s;
}

TEST(ItemEvents, EachIntrinsicStartsItsEventAtOnceWithItsArguments) {
  struct Case {
    std::uint16_t number;
    std::vector<std::uint16_t> words;
    ScriptRequest want;
  };
  // The probe carries the event number as its amount and the argument words as attacker and
  // source. For 0x061 with 1234 and 56 the expected request is therefore a hit on 300 with
  // attacker 1234, source 56 and amount 6.
  const Case cases[] = {
      {0x05C, {}, probe(300, 0)},
      {0x05D, {}, probe(300, 1)},
      {0x061, {1234, 56}, probe(300, 6, 1234, 56)},
      {0x06D, {77}, probe(300, 21, 77)},
  };
  for (const Case& k : cases) {
    RecordingHost host;
    host.items[300] = of_shape(kThing);
    Caller c(events_classes(), host);
    Args args;
    // The item pointer comes first and takes four bytes; the event's own words follow it in order.
    args.dword(c.item(300));
    for (const std::uint16_t w : k.words) args.word(w);
    const std::int32_t pid = c.call(k.number, args);
    EXPECT_NE(pid, 0) << k.number;
    // Run before the call returned: the probe is already in the list.
    EXPECT_EQ(c.requests(), ScriptRequestList{k.want}) << k.number;
    EXPECT_TRUE(c.lines.empty());
  }
}

TEST(ItemEvents, NothingStartsForAMissingItemOrAClassWithoutTheEvent) {
  RecordingHost host;
  host.items[300] = of_shape(kChest);  // its class has only use
  Caller c(events_classes(), host);
  // The item exists but its class lacks event 0, while the next call names an item the host does
  // not hold. Both answer 0 in place of a pid.
  EXPECT_EQ(c.call(0x05C, Args().dword(c.item(300))), 0);
  EXPECT_EQ(c.call(0x05D, Args().dword(c.item(999))), 0);
  EXPECT_TRUE(c.requests().empty());
  // The one process left is the caller that the fixture inserted, so a failed start leaves no
  // empty process behind.
  EXPECT_EQ(c.vm.processes.size(), 1u);
}

TEST(ItemEvents, UseRefusesAnNpcInCombatUnlessItIsDead) {
  struct Case {
    std::uint16_t item;
    bool fighting;
    std::uint8_t dead;  // npc_dead's answer
    bool starts;
  };
  const Case cases[] = {
      {5, true, 0, false},   // alive and fighting
      {5, true, 2, false},   // outside the stats table counts as alive
      {5, true, 1, true},    // dead
      {5, false, 0, true},   // not fighting
      {1, true, 0, true},    // the Avatar is always used
      {300, true, 0, true},  // items are not NPCs
  };
  for (const Case& k : cases) {
    RecordingHost host;
    // Each item gets the class that has a use event, so a refusal can only come from the combat
    // rule.
    host.items[k.item] = of_shape(kThing);
    if (k.fighting) host.fighting.insert(k.item);
    host.dead[k.item] = k.dead;
    Caller c(events_classes(), host);
    const std::int32_t pid = c.call(0x05D, Args().dword(c.item(k.item)));
    EXPECT_EQ(pid != 0, k.starts) << k.item << " dead " << int{k.dead};
    // The count shows that the event really ran, or did not, which the pid alone would not prove.
    EXPECT_EQ(c.requests().size(), k.starts ? 1u : 0u) << k.item;
  }
}

TEST(ItemEvents, EnterFastAreaStartsOnlyForALiveItemOfTheCurrentWorld) {
  for (const std::uint8_t mark : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    RecordingHost host;
    host.items[300] = of_shape(kThing);
    // Mark 1 is the one that lets the event start. Mark 2 is also what the host answers for an
    // item it has no mark for, so an unknown item is refused like a mark of 0.
    host.marks[300] = mark;
    Caller c(events_classes(), host);
    const std::int32_t pid = c.call(0x067, Args().dword(c.item(300)));
    EXPECT_EQ(pid != 0, mark == 1) << int{mark};
    EXPECT_EQ(c.requests().size(), mark == 1 ? 1u : 0u);
  }
}

TEST(ItemEvents, OpenGumpMarksTheWindowOpenAndAsksThePlayer) {
  RecordingHost host;
  host.items[300] = of_shape(kChest);
  Caller c(events_classes(), host);
  EXPECT_EQ(c.call(0x04C, Args().dword(c.item(300)).word(14)), 0);
  EXPECT_EQ(host.items[300].flags, 0x0100);
  // Taking the events empties the queue, so the check after the second call sees only what the
  // missing item added.
  EXPECT_EQ(events::take(c.vm.events), (std::vector<GameEvent>{{GameEvent::OpenGump{300, 14}}}));
  c.call(0x04C, Args().dword(c.item(999)).word(14));
  EXPECT_TRUE(c.vm.events.empty());
}

// A chest holding three items, the first and third with windows open.
struct ChestCase {
  std::uint16_t chest;
  std::uint16_t chest_flags;
  std::uint64_t chest_family;
  std::vector<ScriptRequest> uses;
};

TEST(ItemEvents, ClosingAnOpenContainerUsesTheItemsInsideWhoseWindowsAreOpen) {
  const ChestCase cases[] = {
      {300, 0x0100, kContainerFamily, {probe(301, 1), probe(303, 1)}},
      {300, 0x0000, kContainerFamily, {}},  // was not open
      {300, 0x0100, 0, {}},                 // not a container
      {1, 0x0100, kContainerFamily, {}},    // the Avatar
  };
  for (const ChestCase& k : cases) {
    RecordingHost host;
    // The extra bit 0x0004 stands for any other flag: closing must turn 0x0104 into 0x0004, not
    // into 0.
    host.items[k.chest] = of_shape(kChest, k.chest_flags | 0x0004);
    host.flags[kChest] = k.chest_family;
    host.items[301] = of_shape(kChest, 0x0100);
    host.items[302] = of_shape(kChest, 0x0000);
    host.items[303] = of_shape(kChest, 0x0100);
    // The order here sets the order of the expected probes: 301 before 303, with 302 passed over
    // because its window bit is clear.
    host.inside[k.chest] = {301, 302, 303};
    Caller c(events_classes(), host);
    EXPECT_EQ(c.call(0x04D, Args().dword(c.item(k.chest))), 0);
    EXPECT_EQ(host.items[k.chest].flags, 0x0004) << "only the window bit is cleared";
    // The close event is queued in all four cases, even for a chest that was not open; the
    // conditions decide only whether the contents are used.
    EXPECT_EQ(events::take(c.vm.events), (std::vector<GameEvent>{{GameEvent::CloseGump{k.chest}}}));
    EXPECT_EQ(c.requests(), k.uses) << k.chest << " flags " << k.chest_flags;
  }
}

TEST(ItemEvents, ClosingAMissingItemQueuesNothing) {
  RecordingHost host;
  Caller c(events_classes(), host);
  EXPECT_EQ(c.call(0x04D, Args().dword(c.item(300))), 0);
  EXPECT_TRUE(c.vm.events.empty());
}

TEST(ItemEvents, NestedStartsStopRunningAtOnceBelowTheNestingLimit) {
  RecordingHost host;
  host.items[300] = of_shape(kThing);
  Caller c(events_classes(), host);
  // Setting the depth directly puts the call at the limit without building that many nested
  // scripts. The process is still created and its pid returned, but it does not run inside the
  // call.
  c.vm.nesting_depth = vm::kMaxNesting;
  const std::int32_t pid = c.call(0x05D, Args().dword(c.item(300)));
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(c.requests().empty()) << "it waits for its turn";
  // The depth was set by hand, so it is put back by hand before the tick gives the waiting process
  // its turn.
  c.vm.nesting_depth = 0;
  vm::tick(c.vm, host, c.file);
  EXPECT_EQ(c.requests(), ScriptRequestList{probe(300, 1)});
}

}  // namespace
