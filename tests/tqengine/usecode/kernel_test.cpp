// The machine's own intrinsics: its random numbers, number texts, the
// process-table queries and resets, the stasis flag and the placement test.

#include "tqengine/src/usecode/intrinsics/kernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/usecode_host.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace {

// The table runs 0x0CD through the routine of 0x0CB, so both numbers must behave alike.
constexpr std::uint16_t kRandom = 0x0B6, kRndRange = 0x0B7, kNumToStr = 0x0B9,
                        kNumProcesses = 0x0CA, kResetRef = 0x0CB, kResetRefToo = 0x0CD,
                        kSetStasis = 0x0D0, kCanExistAt = 0x0D4;

// A host that remembers the animation resets and placement questions.
class KernelHost final : public support::EmptyHost {
 public:
  std::vector<std::uint16_t> resets;
  struct Placement {
    std::uint32_t shape = 0;
    WorldPoint at;
    std::uint8_t flags = 0;
    bool ignore = false;
    // Counts only when ignore is true; without an item to ignore the expected value is 0.
    std::uint16_t ignored = 0;
    // Lets whole lists of questions be compared at once, so the order and number of questions are
    // checked along with their fields.
    bool operator==(const Placement&) const = default;
  };
  std::vector<Placement> asked;
  // The answer given to the next placement question; a test sets it before the call.
  bool fits = false;

  void reset_item(std::uint16_t item) override { resets.push_back(item); }
  bool fits_at_point(std::uint32_t shape, WorldPoint at, std::uint8_t flags, bool ignore,
                     std::uint16_t ignored) override {
    asked.push_back({shape, at, flags, ignore, ignored});
    return fits;
  }
};

struct Calls {
  // The pid names the calling process. It matters to resetRef, which spares its caller, so a test
  // that has processes to end passes one explicitly.
  std::int32_t run(std::uint16_t number, Bytes args, std::uint16_t pid = 1) {
    return intrinsics::call(vm, pid, stack, number, args, archive, host);
  }
  // A native process of the item and type; its pid.
  std::uint16_t add(std::uint16_t item, std::uint16_t type) {
    return procs::insert(vm, std::nullopt, NativeBody{}, item, type);
  }
  // The slot is read without a null check, so the pid must still be in the table. That holds here
  // because finished slots are removed at the end of a tick, and these calls never tick.
  bool finished(std::uint16_t pid) { return vm::find(vm, pid)->finished; }

  UsecodeVm vm;
  ProcessStack stack;
  UsecodeFile archive;
  KernelHost host;
};

// Words go low byte first, as scripts pass them: 300 becomes 0x2C, 0x01. Negative values are given
// as their 16-bit pattern, such as 0xFFFD for -3.
Bytes kernel_words(std::initializer_list<std::uint16_t> values) {
  Bytes out;
  for (const std::uint16_t v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return out;
}

TEST(Random, ANewMachineGivesTheSameThreeNumbersEveryTime) {
  Calls c;
  EXPECT_EQ(c.run(kRandom, kernel_words({100})), 73);
  EXPECT_EQ(c.run(kRandom, kernel_words({100})), 62);
  EXPECT_EQ(c.run(kRandom, kernel_words({100})), 94);
  // The last result is the state modulo the limit: 2075758394 % 100 is 94. Checking the state pins
  // the generator itself, which a result below 100 could match by chance.
  EXPECT_EQ(c.vm.random.state, 2075758394u);
}

TEST(Random, ZeroStillStepsTheGeneratorWhileAnEmptyRangeDoesNot) {
  struct Case {
    const char* what;
    Bytes args;
    std::int32_t result;
    bool steps;
  };
  // The number 1359758873 is the first draw of a new machine. A range takes it modulo its width
  // and adds the low end, so rndRange(-3, 2) has six values and gives -3 + 5 = 2, the top end. The
  // limit of random is unsigned, so 65535 is not -1, and the widest range spans 65536 values, one
  // more than a 16-bit width can hold. Missing or half-given words read as 0, which makes
  // rndRange(-4) run from -4 to 0.
  const Case cases[] = {
      {"random(0)", kernel_words({0}), 0, true},
      {"random()", {}, 0, true},
      {"random(65535)", kernel_words({65535}), 1359758873 % 65535, true},
      {"rndRange(5, 5)", kernel_words({5, 5}), 5, false},
      {"rndRange(9, 2)", kernel_words({9, 2}), 9, false},
      {"rndRange(-3, -3)", kernel_words({0xFFFD, 0xFFFD}), -3, false},
      {"rndRange(4) with high absent", kernel_words({4}), 4, false},
      {"rndRange(-4) with high absent", kernel_words({0xFFFC}), -4 + 1359758873 % 5, true},
      {"rndRange on one byte", {7}, 0, false},
      {"rndRange(-3, 2)", kernel_words({0xFFFD, 2}), -3 + 1359758873 % 6, true},
      {"rndRange(-32768, 32767)", kernel_words({0x8000, 0x7FFF}), -32768 + 1359758873 % 65536,
       true},
  };
  for (const Case& k : cases) {
    // A new machine for each case puts the generator back at its start, where the next two draws
    // below 100 are 73 and then 62.
    Calls c;
    // The label also picks the routine: a case whose text does not begin with "random" runs
    // rndRange.
    const std::uint16_t number = std::string(k.what).starts_with("random") ? kRandom : kRndRange;
    EXPECT_EQ(c.run(number, k.args), k.result) << k.what;
    // What the next draw gives tells whether this call took a step.
    EXPECT_EQ(c.run(kRandom, kernel_words({100})), k.steps ? 62 : 73) << k.what;
  }
}

TEST(Random, RangesStayWithinTheirEnds) {
  Calls c;
  for (int i = 0; i < 300; ++i) {
    // The low end is -3 written as a word. Both ends are allowed results, as the bounds below
    // include them.
    const std::int32_t v = c.run(kRndRange, kernel_words({0xFFFD, 2}));
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 2);
  }
}

TEST(NumToStr, WritesSignedDecimalsAsNewHeapStrings) {
  struct Case {
    Bytes args;
    const char* text;
  };
  const Case cases[] = {
      {kernel_words({0x8000}), "-32768"},
      {kernel_words({0}), "0"},
      {kernel_words({0xFFF9}), "-7"},
      {kernel_words({32767}), "32767"},
      {kernel_words({1200}), "1200"},
      {{}, "0"},
      {{5}, "0"},  // a word only partly given reads 0
  };
  // One machine serves every case, so the strings live together in one heap and their ids can be
  // compared.
  Calls c;
  std::vector<std::int32_t> ids;
  for (const Case& k : cases) {
    const std::int32_t id = c.run(kNumToStr, k.args);
    ASSERT_NE(id, 0) << k.text;
    const auto text = heap::string(c.vm.heap, static_cast<std::uint16_t>(id));
    ASSERT_TRUE(text) << k.text;
    // The heap text must hold the digits alone; a closing zero byte would become part of the
    // string and fail the comparison.
    EXPECT_EQ(std::string(text->begin(), text->end()), k.text);
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  // Sorting brings equal ids together, which is what adjacent_find needs. The text "0" is written
  // three times, so reusing a string for equal text would be caught.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "each call a new string";
}

TEST(Kernel, GetNumProcessesCountsUnfinishedSlotsByItemAndType) {
  Calls c;
  c.add(0, 5);
  c.add(300, 5);
  c.add(300, 240);
  c.add(301, 0);
  c.add(301, 0);
  // Finishing marks the slot but leaves it in the table until a tick ends, so the count has to
  // skip it explicitly.
  procs::finish(c.vm, c.add(300, 5), 0);
  struct Case {
    Bytes args;
    std::int32_t count;
  };
  // Item 0 stands for any item and type 6 for any type, while type 0 is an ordinary type. So no
  // arguments at all means type 0 of any item, which matches the two processes of item 301 and
  // gives 2, not 5.
  const Case cases[] = {
      {kernel_words({0, 6}), 5},    // every unfinished slot, item 0's included
      {kernel_words({300, 6}), 2},  // the finished one is not counted
      {kernel_words({300, 5}), 1},   {kernel_words({0, 5}), 2},
      {kernel_words({301, 240}), 0}, {{}, 2},  // no arguments: type 0 of any item
      {kernel_words({301}), 2},                // type absent: 0
      {kernel_words({999, 6}), 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.run(kNumProcesses, k.args), k.count) << ::testing::PrintToString(k.args);
  }
}

// resetRef(0, 6) from a script: every process ends but item 0's and the
// caller's own, and no request is made for item 0.
TEST(Kernel, ResetRefOfEverythingSparesItemZeroAndTheCaller) {
  // The last word pushed is the first argument, so the script pushes type 6 and then item 0. It
  // suspends after the call so that its process is still there to be checked once the tick is
  // over.
  uctest::Machine m(R"(
class Main
main:
  push.w 6
  push.w 0
  calli 4 0xCB
  add sp 4
  suspend
  end
)");
  // The bytes are 302, low byte first. The sibling below is inserted with the same item and must
  // still end: only the calling process is spared, not others that share its item.
  const std::uint8_t item302[] = {0x2E, 0x01};
  const std::uint16_t caller = m.start("Main", "main", item302);
  const std::uint16_t own = procs::insert(m.vm, std::nullopt, NativeBody{}, 0, 5);
  const std::uint16_t other = procs::insert(m.vm, std::nullopt, NativeBody{}, 300, 5);
  // A timer body stands beside the native ones to show that the reset does not depend on what kind
  // of body a process has.
  const std::uint16_t timer = procs::insert(m.vm, std::nullopt, TimerBody{50}, 301, 240);
  const std::uint16_t sibling = procs::insert(m.vm, std::nullopt, NativeBody{}, 302, 0);
  m.tick();
  ASSERT_NE(m.slot(own), nullptr);
  ASSERT_NE(m.slot(caller), nullptr);
  EXPECT_FALSE(m.slot(own)->finished);
  EXPECT_FALSE(m.slot(caller)->finished);
  // The tick's end removes what ended.
  for (const std::uint16_t pid : {other, timer, sibling}) EXPECT_EQ(m.slot(pid), nullptr) << pid;
  EXPECT_TRUE(m.vm.requests.empty());
  // An empty count shows that the call reached a real routine, since a number without one would
  // also have spared the caller.
  EXPECT_TRUE(m.vm.missing_intrinsics.empty());
}

TEST(Kernel, ResetRefAsksTheGameToStopFlightsAndAnimationsAfterPendingHits) {
  const ScriptRequest hit300{ScriptRequest::Hit{300, 1, 0, 5, 0}};
  const ScriptRequest hit301{ScriptRequest::Hit{301, 1, 0, 5, 0}};
  struct Case {
    const char* what;
    std::uint16_t number;
    Bytes args;
    std::vector<ScriptRequest> before;
    std::vector<ScriptRequest> added;
    std::vector<std::uint16_t> resets;
  };
  // With a hit pending for the item, stopping the animation is queued behind it, so the hit is
  // still handled first; with none pending the host is told at once. Types 515 and 6 queue a
  // StopFlight instead, and type 6 does so even with nothing pending. Item 0, other types and a
  // missing type word ask for nothing. No process exists in any case, so the requests do not
  // depend on one being found.
  const std::vector<Case> cases = {
      {"a hit pending for the item",
       kResetRef,
       kernel_words({300, 240}),
       {hit300},
       {ScriptRequest{ScriptRequest::StopAnimation{300}}},
       {}},
      {"the other number",
       kResetRefToo,
       kernel_words({300, 240}),
       {hit300},
       {ScriptRequest{ScriptRequest::StopAnimation{300}}},
       {}},
      {"a hit for another item", kResetRef, kernel_words({300, 240}), {hit301}, {}, {300}},
      {"nothing pending", kResetRef, kernel_words({300, 240}), {}, {}, {300}},
      {"a throw",
       kResetRef,
       kernel_words({300, 515}),
       {hit300},
       {ScriptRequest{ScriptRequest::StopFlight{300}}},
       {}},
      {"every type",
       kResetRef,
       kernel_words({300, 6}),
       {},
       {ScriptRequest{ScriptRequest::StopFlight{300}}},
       {}},
      {"item 0", kResetRef, kernel_words({0, 240}), {hit300}, {}, {}},
      {"another type", kResetRef, kernel_words({300, 5}), {hit300}, {}, {}},
      {"no type word", kResetRef, kernel_words({300}), {hit300}, {}, {}},
  };
  for (const Case& k : cases) {
    Calls c;
    c.vm.requests = k.before;
    c.run(k.number, k.args);
    // The earlier requests must stay in front and unchanged, with the new ones after them.
    std::vector<ScriptRequest> want = k.before;
    want.insert(want.end(), k.added.begin(), k.added.end());
    EXPECT_EQ(c.vm.requests, want) << k.what;
    EXPECT_EQ(c.host.resets, k.resets) << k.what;
  }
}

TEST(Kernel, ResetRefWithoutATypeWordEndsOnlyTheItemsTypeZeroProcesses) {
  Calls c;
  const std::uint16_t plain = c.add(300, 0);
  const std::uint16_t timer = c.add(300, 240);
  const std::uint16_t elsewhere = c.add(301, 0);
  // This process matches the item and type exactly as the first one does, so only its being the
  // caller keeps it alive.
  const std::uint16_t caller = c.add(300, 0);
  c.run(kResetRef, kernel_words({300}), caller);
  EXPECT_TRUE(c.finished(plain));
  EXPECT_FALSE(c.finished(timer));
  EXPECT_FALSE(c.finished(elsewhere));
  EXPECT_FALSE(c.finished(caller));
}

TEST(Kernel, AvatarInStasisNeedsANonZeroWord) {
  struct Case {
    Bytes args;
    bool stasis;
  };
  // The whole word is tested, so 0x100 counts although its low byte is 0. A single byte is not a
  // full word and reads as 0.
  const Case cases[] = {
      {kernel_words({1}), true},
      {kernel_words({0x100}), true},
      {kernel_words({0}), false},
      {{}, false},
      {{1}, false},
  };
  for (const Case& k : cases) {
    Calls c;
    // The flag starts at the opposite value, so a call that left it alone would fail in every
    // case.
    c.vm.avatar_in_stasis = !k.stasis;
    EXPECT_EQ(c.run(kSetStasis, k.args), 0);
    EXPECT_EQ(c.vm.avatar_in_stasis, k.stasis) << ::testing::PrintToString(k.args);
  }
}

TEST(Kernel, CanExistAtAsksTheHostWithTheIgnoredItemFlaggedWhenGiven) {
  Calls c;
  c.host.fits = true;
  // The words are shape 300, x 1000, y 65535, z 0x90, flags 5 and ignored item 301. The y value is
  // unsigned and must not arrive as -1.
  const Bytes with_item = {0x2C, 0x01, 0xE8, 0x03, 0xFF, 0xFF, 0x90, 0, 0x05, 0, 0x2D, 0x01};
  EXPECT_EQ(c.run(kCanExistAt, with_item), 1);
  c.host.fits = false;
  // Cutting the list to ten bytes drops the item word. The host must then be asked with ignore
  // false, and its refusal comes back as 0.
  EXPECT_EQ(c.run(kCanExistAt, Bytes(with_item.begin(), with_item.begin() + 10)), 0);
  using P = KernelHost::Placement;
  EXPECT_EQ(c.host.asked, (std::vector<P>{{300, {1000, 65535, 0x90}, 5, true, 301},
                                          {300, {1000, 65535, 0x90}, 5, false, 0}}));
}

}  // namespace
