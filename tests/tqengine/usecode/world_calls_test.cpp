// Intrinsics that hand their work to the game or the player: the camera,
// sprites, hatching, feeding, spells, the teleport to an egg, the game
// time, practice, target picks, closing the item windows and the ending.
// Each appends exactly its request or event, in call order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/support/usecode_host.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace {

using R = ScriptRequest;

// The calls made directly; the script below names the others by number.
constexpr std::uint16_t kTarget = 0x000, kHatch = 0x079, kCloseGumps = 0x0B4, kScrollTo = 0x0B5,
                        kCenterOn = 0x0BE, kMoveTo = 0x0BF, kStartQuake = 0x0C6,
                        kTeleportToEgg = 0x0CC, kSprite = 0x0D5, kSpriteRepeats = 0x0D6,
                        kEndgame = 0x0E4;

// The current map, and an egg as item 300.
class MapHost final : public support::EmptyHost {
 public:
  // Zero by default, which is also what a missing map word would read as; the test that must tell
  // the two apart sets it to 12.
  std::uint16_t map = 0;
  std::optional<StoredItem> egg;

  // Only item 300 can have a record, and only once egg is set; any other number answers nullopt.
  std::optional<StoredItem> item_record(std::uint16_t item) override {
    return item == 300 ? egg : std::nullopt;
  }
  std::uint16_t current_map() override { return map; }
};

// Calls intrinsics directly, with no script running. Arguments are given as the raw bytes of the
// block, words low byte first, so a test can pass a block of any length, even an empty one.
struct Calls {
  std::int32_t run(std::uint16_t number, Bytes args) {
    return intrinsics::call(vm, 1, stack, number, args, archive, host);
  }
  // Each test calls this once, after its last run(), so that the list holds the requests of all
  // its calls in order.
  std::vector<ScriptRequest> requests() { return requests::take(vm.requests).entries(); }
  // The slot made for a pid: its item, type and body.
  void expect_slot(std::int32_t pid, std::uint16_t type, bool timer) {
    // Intrinsics return a pid as a 32-bit value, while slots are looked up by 16 bits. If no slot
    // is found, the ASSERT leaves only this helper and the calling test goes on.
    const Process* p = vm::find(vm, static_cast<std::uint16_t>(pid));
    ASSERT_NE(p, nullptr) << type;
    EXPECT_EQ(p->item, 0) << type;
    EXPECT_EQ(p->type, type);
    EXPECT_EQ(std::holds_alternative<TimerBody>(p->body), timer) << type;
    EXPECT_EQ(std::holds_alternative<NativeBody>(p->body), !timer) << type;
  }

  UsecodeVm vm;
  ProcessStack stack;
  UsecodeFile archive;
  MapHost host;
};

TEST(CameraCalls, PansCentringAndMovesBecomeRequestsWithTheirPoints) {
  Calls c;
  // The first word is 0xE8 + 0x03 * 256 = 1000 and the second 0x10 + 0x27 * 256 = 10000. The
  // height is the single byte 0x90, so the 0xAA after it must not show up in the point.
  const Bytes point = {0xE8, 0x03, 0x10, 0x27, 0x90, 0xAA};  // (1000, 10000, 144) and a spare byte
  const std::int32_t pan = c.run(kScrollTo, point);
  // Item 0 gives a follow request whose first field is 0; 0x012C, item 300, gives 1 and the
  // number. The empty block reads as zeros and so equals the call with item 0.
  EXPECT_EQ(c.run(kCenterOn, {0, 0}), 0);
  EXPECT_EQ(c.run(kCenterOn, {0x2C, 0x01}), 0);
  EXPECT_EQ(c.run(kCenterOn, {}), 0);
  EXPECT_EQ(c.run(kMoveTo, point), 0);
  // Two bytes cover only x. The rest of the point reads as zero instead of failing the call.
  EXPECT_EQ(c.run(kMoveTo, {0xFF, 0xFF}), 0);
  // Of these calls only the pan makes a process and returns its pid, which its request carries
  // too; centring and moving return 0.
  EXPECT_NE(pan, 0);
  c.expect_slot(pan, 520, false);
  EXPECT_EQ(c.requests(),
            (std::vector<ScriptRequest>{
                {R::CameraScroll{static_cast<std::uint16_t>(pan), {1000, 10000, 144}}},
                {R::CameraFollow{0, 0}},
                {R::CameraFollow{1, 300}},
                {R::CameraFollow{0, 0}},
                {R::CameraMove{{1000, 10000, 144}}},
                {R::CameraMove{{65535, 0, 0}}},
            }));
  EXPECT_TRUE(c.vm.events.empty());
}

// The strength is state of the machine, not a request: the word 0x1234 stays in vm.quake until the
// next call writes it, and an empty block writes 0.
TEST(CameraCalls, AQuakeHoldsItsStrengthUntilChanged) {
  Calls c;
  c.run(kStartQuake, {0x34, 0x12});
  EXPECT_EQ(c.vm.quake, 0x1234);
  c.run(kStartQuake, {});
  EXPECT_EQ(c.vm.quake, 0);
  EXPECT_TRUE(c.requests().empty());
}

// Both forms begin with shape, first and last frame. The short one has the delay at byte 6 and the
// point from byte 8, and plays once; the long one has repeats at byte 8, delay at byte 10 and the
// point from byte 12. The length decides, not the number called: the 18-byte block given to
// kSprite below is read as long.
TEST(SpriteCalls, TheBlockLengthChoosesTheShortOrTheLongForm) {
  struct Case {
    const char* what;
    std::uint16_t number;
    Bytes args;
    R::Sprite want;  // pid filled in below
  };
  const Case cases[] = {
      // shape 0x130, frames 2 to 5, delay 3, at (1000, 2000, 40)
      {"short, 13 bytes",
       kSprite,
       {0x30, 0x01, 2, 0, 5, 0, 3, 0, 0xE8, 0x03, 0xD0, 0x07, 40},
       {0, 0x130, 2, 5, 1, 3, {1000, 2000, 40}}},
      // bytes 6 and 7 unread; repeats 4, delay 6, at (1000, 2000, 40)
      {"long, 18 bytes",
       kSpriteRepeats,
       {0x30, 0x01, 2, 0, 5, 0, 99, 99, 4, 0, 6, 0, 0xE8, 0x03, 0xD0, 0x07, 40, 0},
       {0, 0x130, 2, 5, 4, 6, {1000, 2000, 40}}},
      {"17 bytes is still short",
       kSprite,
       {0x30, 0x01, 2, 0, 5, 0, 3, 0, 0xE8, 0x03, 0xD0, 0x07, 40, 1, 1, 1, 1},
       {0, 0x130, 2, 5, 1, 3, {1000, 2000, 40}}},
      // negative shape and frames stay signed; delay and repeats at least 1
      {"long with zero and negative counts",
       kSprite,
       {0xFF, 0xFF, 0xFE, 0xFF, 0, 0x80, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 1, 0, 255, 0},
       {0, -1, -2, -32768, 1, 1, {65535, 1, 255}}},
      {"empty", kSprite, {}, {0, 0, 0, 0, 1, 1, {0, 0, 0}}},
  };
  for (const Case& k : cases) {
    Calls c;
    const std::int32_t pid = c.run(k.number, k.args);
    EXPECT_NE(pid, 0) << k.what;
    c.expect_slot(pid, 526, false);
    // The pid is known only after the call, so it is copied into the expected request here; the
    // table leaves it 0.
    R::Sprite want = k.want;
    want.pid = static_cast<std::uint16_t>(pid);
    EXPECT_EQ(c.requests(), (std::vector<ScriptRequest>{{want}})) << k.what;
  }
}

// The script waits on the pid the call returns, a timer of one tick, so its second part runs on
// the next tick. Words pushed last come first in the block: 0, 9, 4 is read as map 4, then egg 9.
TEST(TeleportToEgg, AShortBlockUsesTheCurrentMapAndTheScriptWaitsOneTick) {
  uctest::Machine m(R"(
class Main
main:
  push.w 7              ; egg 7 of the current map
  calli 2 0xCC
  add sp 2
  push pid
  push ret.w
  implies
  suspend
  push.w 0              ; then egg 9 of map 4
  push.w 9
  push.w 4
  calli 6 0xCC
  end
)");
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  ASSERT_EQ(m.vm.requests.size(), 1u);
  EXPECT_EQ(m.vm.requests[0], (ScriptRequest{R::TeleportToEgg{7, 0}}));
  const auto timers = std::count_if(
      m.vm.processes.begin(), m.vm.processes.end(),
      [](const Process& p) { return p.type == 240 && std::holds_alternative<TimerBody>(p.body); });
  EXPECT_EQ(timers, 1);
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);
  m.tick();
  EXPECT_EQ(m.slot(pid), nullptr) << "woke after one tick and ended";
  // Nothing takes the list between the two ticks, so the first request is still there before the
  // second. Its map 0 came from the host, the 4 from the script.
  EXPECT_EQ(m.vm.requests,
            (std::vector<ScriptRequest>{{R::TeleportToEgg{7, 0}}, {R::TeleportToEgg{9, 4}}}));
}

// A map word counts only in a block of six bytes or more, where it comes first and moves the egg
// to byte 2. In a shorter block the egg is at byte 0.
TEST(TeleportToEgg, TakesTheMapFromTheHostOnlyWithoutAMapWord) {
  struct Case {
    Bytes args;
    R::TeleportToEgg want;
  };
  const Case cases[] = {
      {{7, 0}, {7, 12}},
      {{}, {0, 12}},
      {{7, 0, 0, 0, 0}, {7, 12}},    // five bytes: still the current map
      {{4, 0, 9, 0, 0, 0}, {9, 4}},  // six bytes: map word, then the egg byte
      {{0x01, 0x02, 0xFF, 0, 0, 0}, {255, 0x0201}},
  };
  for (const Case& k : cases) {
    Calls c;
    // Not zero, so that a map taken from the host differs from one read out of missing bytes.
    c.host.map = 12;
    const std::int32_t pid = c.run(kTeleportToEgg, k.args);
    c.expect_slot(pid, 240, true);
    EXPECT_EQ(std::get<TimerBody>(vm::find(c.vm, static_cast<std::uint16_t>(pid))->body).ticks_left,
              1u);
    EXPECT_EQ(c.requests(), (std::vector<ScriptRequest>{{k.want}}))
        << ::testing::PrintToString(k.args);
  }
}

// One script asks for all the rest in turn; the list keeps its order.
TEST(WorldCalls, AScriptsRequestsArriveInCallOrderWithTheirFields) {
  // Arguments are pushed last to first, so the block of 0xFB starts with the kind 0x8001 and ends
  // with z 30. The words -20 and -3 must arrive signed, while x 0xFFFF must arrive as 65535.
  uctest::Machine m(R"(
class Main
main:
  push.d bp 6           ; the egg: item 300
  calli 4 0x79
  push.d bp 6
  calli 4 0x79          ; hatched twice: two requests
  add sp 8
  push.w -20            ; feed
  calli 2 0xE5
  calli 0 0xB8          ; grant peace
  push.w 30             ; z
  push.w 0x1234         ; y
  push.w 0xFFFF         ; x
  push.w 2              ; flags
  push.w 0x8001         ; kind
  calli 10 0xFB
  push.w -3             ; hours
  calli 2 0xDB
  push.w 5
  calli 2 0xE8          ; dexterity 5
  push.w -5
  calli 2 0xE6          ; strength -5: nothing
  push.w 0
  calli 2 0xE7          ; intelligence 0: nothing
  push.w 1
  calli 2 0xE6
  push.w 32767
  calli 2 0xE7
  end
)");
  // The hatch request carries the egg's whole record and not just its number, so each field set
  // here must come back in the comparison.
  StoredItem egg;
  egg.x = 500;
  egg.y = 600;
  egg.shape = 11;
  egg.quality = 0x0123;
  egg.npc_array = 0x45;
  egg.map_array = 0x67;
  m.host.items[300] = egg;
  const std::uint8_t item300[] = {0x2C, 0x01};
  m.start("Main", "main", item300);
  m.tick();
  // Five practice calls leave three requests, since amounts of zero or less add none. The second
  // field tells the attribute: 0 strength, 1 dexterity, 2 intelligence.
  EXPECT_EQ(m.vm.requests, (std::vector<ScriptRequest>{
                               {R::Hatch{egg}},
                               {R::Hatch{egg}},
                               {R::Feed{-20}},
                               {R::GrantPeace{}},
                               {R::Fireballs{2, 0x8001, {65535, 0x1234, 30}}},
                               {R::SetHours{-3}},
                               {R::Practice{5, 1}},
                               {R::Practice{1, 0}},
                               {R::Practice{32767, 2}},
                           }));
  EXPECT_TRUE(m.vm.missing_intrinsics.empty());
  EXPECT_TRUE(m.lines.empty());
}

TEST(WorldCalls, HatchingAnItemWithoutARecordDoesNothing) {
  Calls c;
  EXPECT_EQ(c.run(kHatch, {0, 0, 0, 0}), 0);
  EXPECT_EQ(c.run(kHatch, {}), 0);
  EXPECT_TRUE(c.requests().empty());
}

// These calls append to vm.events and leave the request list empty. The target event carries the
// pid returned to the script, and the argument bytes given to kCloseGumps have no effect on its
// event.
TEST(PlayerCalls, TargetPicksWindowsAndTheEndingAreEventsInOrder) {
  Calls c;
  const std::int32_t pick = c.run(kTarget, {});
  EXPECT_EQ(c.run(kCloseGumps, {1, 2}), 0);
  EXPECT_EQ(c.run(kEndgame, {}), 0);
  EXPECT_NE(pick, 0);
  c.expect_slot(pick, 527, false);
  EXPECT_EQ(events::take(c.vm.events),
            (std::vector<GameEvent>{{GameEvent::Target{static_cast<std::uint16_t>(pick)}},
                                    {GameEvent::CloseAllGumps{}},
                                    {GameEvent::Endgame{}}}));
  EXPECT_TRUE(c.requests().empty());
}

// A caller cannot take pid 0 as a sign that nothing was asked: each request or event is still
// appended, with pid 0 where it has such a field.
TEST(WorldCalls, AFullProcessTableGivesPidZeroButTheWorkIsStillAsked) {
  Calls c;
  // Fills every slot with idle native processes, so that the calls below find no room for theirs.
  while (c.vm.processes.size() < procs::kMaxProcesses) {
    procs::insert(c.vm, std::nullopt, NativeBody{}, 0, 0);
  }
  c.vm.print_line = [](std::string_view) {};
  EXPECT_EQ(c.run(kScrollTo, {1, 0, 2, 0, 3}), 0);
  EXPECT_EQ(c.run(kSprite, {}), 0);
  EXPECT_EQ(c.run(kTeleportToEgg, {5}), 0);
  EXPECT_EQ(c.run(kTarget, {}), 0);
  EXPECT_EQ(c.requests(), (std::vector<ScriptRequest>{{R::CameraScroll{0, {1, 2, 3}}},
                                                      {R::Sprite{0, 0, 0, 0, 1, 1, {}}},
                                                      {R::TeleportToEgg{5, 0}}}));
  EXPECT_EQ(events::take(c.vm.events), (std::vector<GameEvent>{{GameEvent::Target{0}}}));
  EXPECT_EQ(c.vm.processes.size(), procs::kMaxProcesses);
}

}  // namespace
