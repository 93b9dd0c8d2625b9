// Search loops: assembled scripts over small Worlds that collect the loop
// variable into the globals, the search kinds, the condition program, and
// the loop step's handling of records it did not make.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/loops.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {

using uctest::Machine;

constexpr std::uint32_t kCrate = 10;
constexpr std::uint32_t kChest = 11;
constexpr std::uint32_t kCoin = 12;
constexpr std::uint32_t kGem = 528;

// The game's host reduced to the World's own searches.
class WorldHost final : public UsecodeHost {
 public:
  explicit WorldHost(support::WorldBuilder& b) : b_(b) {}

  std::optional<StoredItem> item_record(std::uint16_t item) override {
    return world::stored_record(b_.world(), item);
  }
  void set_item_record(std::uint16_t item, const StoredItem& record) override {
    if (world::find(b_.world(), item) != nullptr) {
      world::set_record_of(b_.world(), b_.data(), item, record);
    }
  }
  std::uint64_t type_flags(std::uint32_t shape) override { return shape == kChest ? 0x6000 : 0; }
  std::vector<std::uint16_t> actor_search(std::int32_t x, std::int32_t y, std::int32_t range,
                                          bool with_contents) override {
    std::vector<std::uint16_t> out;
    for (const ItemNumber n : search::items_in_square(b_.world(), x, y, range)) {
      out.push_back(n);
      if (!with_contents) continue;
      for (const ItemNumber c : contents::children(b_.world(), n)) out.push_back(c);
    }
    return out;
  }
  std::vector<std::uint16_t> items_touching(std::uint16_t item, bool above, bool below) override {
    std::vector<ItemNumber> out;
    actors::touching(b_.world(), item, above, below, false, out);
    return out;
  }
  std::vector<std::uint16_t> contents(std::uint16_t container) override {
    return contents::children(b_.world(), container);
  }
  ItemHolder container_of(std::uint16_t item) override {
    const Item* it = world::find(b_.world(), item);
    return it != nullptr ? it->holder : ItemHolder{};
  }

 private:
  support::WorldBuilder& b_;
};

support::WorldBuilder& shapes(support::WorldBuilder& b) {
  b.shape(kCrate, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
  b.shape(kChest, {.family = 6, .x_size = 2, .y_size = 2, .z_size = 2, .volume = 50});
  b.shape(kCoin, {.x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kGem, {.x_size = 1, .y_size = 1, .z_size = 1});
  return b;
}

// Pushes the condition bytes (last first, so the first byte ends on top),
// then B and A, and loops; each item goes into the next global word, and
// the variable's final value after them.
std::string collecting_script(std::vector<std::uint8_t> condition, std::uint16_t b, std::uint16_t a,
                              std::uint8_t kind) {
  std::string pushes;
  for (auto it = condition.rbegin(); it != condition.rend(); ++it) {
    pushes += fmt::format("  loopscr {}\n", *it);
  }
  return fmt::format(R"(
class Main
main:
  init 4
{}
  push.w {}
  push.w {}
  loop -2 {} {}
step:
  jne done
  push.w bp -2
  push.w 0x8001
  push.w bp -4
  pop indirect 2
  push.w bp -4
  push.b 2
  add
  pop.w bp -4
  suspend
  loopnext
  jmp step
done:
  push.w bp -2
  push.w 0x8001
  push.w bp -4
  pop indirect 2
  push.w 0x7777
  suspend
)",
                     pushes, b, a, condition.size(), kind);
}

struct LoopRun {
  LoopRun(support::WorldBuilder& b, const std::string& source) : m(source), host(b) {
    std::fill(m.vm.global_bytes.begin(), m.vm.global_bytes.begin() + 16, std::uint8_t{0xFF});
    pid = m.start("Main", "main");
  }
  void tick() { vm::tick(m.vm, host, m.file); }
  // Ticks until the script reached its end marker (at most n ticks).
  std::vector<std::uint16_t> collected(int n = 20) {
    for (int i = 0; i < n && !done(); ++i) tick();
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < 8; ++i) {
      const std::uint16_t v = bytes::load_u16(m.vm.global_bytes.data() + 2 * i);
      if (v == 0xFFFF) break;
      out.push_back(v);
    }
    return out;
  }
  bool done() { return m.frame_bytes(pid).starts_with("7777"); }

  Machine m;
  WorldHost host;
  std::uint16_t pid = 0;
};

using Items = std::vector<std::uint16_t>;

TEST(Loops, ContentsGiveEachItemInOrderThenZero) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber chest = b.add(kChest, 1000, 1000);
  const ItemNumber first = b.put(chest, kCoin);
  const ItemNumber second = b.put(chest, kGem);
  LoopRun run(b, collecting_script({}, chest, 0, exec::kLoopContents));
  EXPECT_EQ(run.collected(), (Items{first, second, 0}));
  EXPECT_TRUE(run.m.lines.empty());
  // The ended loop leaves no list and no script behind.
  EXPECT_TRUE(run.m.vm.heap.lists.empty());
  EXPECT_TRUE(run.m.vm.loop_scripts.empty());
}

TEST(Loops, AnItemRemovedBetweenStepsIsSkipped) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber chest = b.add(kChest, 1000, 1000);
  const ItemNumber first = b.put(chest, kCoin);
  const ItemNumber second = b.put(chest, kCoin);
  const ItemNumber third = b.put(chest, kCoin);
  LoopRun run(b, collecting_script({}, chest, 0, exec::kLoopContents));
  run.tick();  // the first item taken, then suspended
  world::remove_item(b.world(), second);
  EXPECT_EQ(run.collected(), (Items{first, third, 0}));
}

TEST(Loops, AnItemThatNoLongerPassesTheConditionIsSkipped) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber chest = b.add(kChest, 1000, 1000);
  const ItemNumber first = b.put(chest, kGem);
  const ItemNumber second = b.put(chest, kGem);
  // shape, push 528, equals
  LoopRun run(b, collecting_script({0x40, 0x25, 0x10, 0x02, 0x3D}, chest, 0, exec::kLoopContents));
  run.tick();
  StoredItem changed = *world::stored_record(b.world(), second);
  changed.shape = kCoin;
  world::set_record_of(b.world(), b.data(), second, changed);
  EXPECT_EQ(run.collected(), (Items{first, 0}));
}

TEST(Loops, TheConditionKeepsOneShape) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber chest = b.add(kChest, 1000, 1000);
  b.put(chest, kCoin);
  const ItemNumber gem = b.put(chest, kGem);
  b.put(chest, kCoin);
  LoopRun run(b, collecting_script({0x40, 0x25, 0x10, 0x02, 0x3D}, chest, 0, exec::kLoopContents));
  EXPECT_EQ(run.collected(), (Items{gem, 0}));
}

// A search's list holds every item it found, past the heap's cap on one
// list; joining nothing to a copy of it must not then fail the script.
TEST(Loops, AnAreaListPastTheObjectCapCopiesAndTakesAnEmptyJoin) {
  support::WorldBuilder b;
  shapes(b);
  ItemNumber first = 0;
  for (int i = 0; i < 33000; ++i) {
    const ItemNumber n = b.add(kCoin, 100 + 8 * (i % 200), 100 + 8 * (i / 200));
    if (i == 0) first = n;
  }
  // The record sits at bp - 56 under the two locals, its list id at +4.
  LoopRun run(b, fmt::format(R"(
class Main
main:
  init 4
  push.w 2000
  push.w {}
  loop -2 0 2
  push list bp -52
  create list 2 0
  list append
  pop.w bp -4
  push.w 0x7777
  suspend
)",
                             first));
  // A search of 33,000 items is charged as the work it is: the script
  // yields after it and goes on at its next turn.
  run.tick();
  EXPECT_FALSE(run.done());
  run.tick();
  EXPECT_EQ(run.m.lines, std::vector<std::string>{});
  ASSERT_TRUE(run.done());
  const UsecodeHeap& h = run.m.vm.heap;
  ASSERT_NE(h.lists.find(1), nullptr);
  EXPECT_EQ(h.lists.find(1)->bytes.size(), 66000u) << "the search's list";
  ASSERT_NE(h.lists.find(2), nullptr);
  EXPECT_EQ(h.lists.find(2)->bytes.size(), 66000u) << "its copy, joined with nothing";
  EXPECT_EQ(h.lists.find(3), nullptr) << "the empty list is consumed";
}

TEST(Loops, AreaSearchesStartFromTheOutermostContainer) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber chest = b.add(kChest, 1000, 1000);
  const ItemNumber inside = b.put(chest, kCoin);
  const ItemNumber near = b.add(kCoin, 1010, 1000);
  b.add(kCoin, 3000, 3000);
  WorldHost host(b);
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopArea, inside, 40), (Items{chest, near}));
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopAreaWithContents, inside, 40),
            (Items{chest, inside, near}));
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopArea, 999, 40), Items{});
}

TEST(Loops, TouchingFindsTheItemsAboveAndBelow) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber low = b.add(kCrate, 700, 700, 0);
  const ItemNumber mid = b.add(kCrate, 700, 700, 16);
  const ItemNumber top = b.add(kCrate, 700, 700, 32);
  WorldHost host(b);
  // B names the item and asks for those below; A not 0xFFFF asks for those above.
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopTouching, 0, mid), (Items{top, low}));
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopTouching, mid, 0xFFFF), (Items{top}));
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopTouching, 0xFFFF, mid), (Items{low}));
}

TEST(Loops, AllContentsWalkDepthFirst) {
  support::WorldBuilder b;
  shapes(b);
  const ItemNumber chest = b.add(kChest, 1000, 1000);
  const ItemNumber bag = b.put(chest, kChest);
  const ItemNumber coin = b.put(bag, kCoin);
  const ItemNumber gem = b.put(chest, kGem);
  WorldHost host(b);
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopAllContents, 0, chest),
            (Items{bag, coin, gem}));
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopContents, 0, chest), (Items{bag, gem}));
  EXPECT_EQ(exec::loop_search_start(host, 7, 0, chest), Items{});
}

// Containers that hold each other, which a damaged save can make.
TEST(Loops, AllContentsEndOnAContainmentCycleAndAtDepth64) {
  uctest::FakeHost host;
  host.inside[300] = {301};
  host.inside[301] = {302};
  host.inside[302] = {300, 301};
  EXPECT_EQ(exec::loop_search_start(host, exec::kLoopAllContents, 0, 300), (Items{301, 302}));

  for (std::uint16_t n = 400; n < 500; ++n) host.inside[n] = {static_cast<std::uint16_t>(n + 1)};
  const Items chain = exec::loop_search_start(host, exec::kLoopAllContents, 0, 400);
  EXPECT_EQ(chain.size(), 64u);
  EXPECT_EQ(chain.back(), 464);
}

struct ScriptCase {
  Bytes script;
  bool want;
};

TEST(Loops, ConditionProgramsAreEvaluatedAsPostfix) {
  uctest::FakeHost host;
  host.flags[kGem] = 0x5000;
  const StoredItem gem{.shape = kGem, .frame = 3, .flags = 0x20, .quality = 7, .npc = 9};
  const ScriptCase cases[] = {
      {{}, true},
      {{0x40, 0x25, 0x10, 0x02, 0x3D}, true},
      {{0x40, 0x25, 0x11, 0x02, 0x3D}, false},
      {{0x24, 0x40, 0x25, 0x11, 0x02, 0x3D}, true},  // stops at once: empty stack
      {{0x60, 0x25, 0x03, 0x00, 0x3D}, true},
      {{0x3F, 0x25, 0x20, 0x00, 0x3D}, true},
      {{0x2A, 0x25, 0x07, 0x00, 0x3D}, true},
      {{0x23, 0x25, 0x09, 0x00, 0x3D}, true},
      {{0x3A, 0x25, 0x05, 0x00, 0x3D}, true},
      {{0x00}, false},
      {{0x00, 0x21}, true},
      {{0x21}, true},  // not of an empty stack
      {{0x01, 0x00, 0x26}, false},
      {{0x01, 0x00, 0x2B}, true},
      {{0x2A, 0x25, 0x08, 0x00, 0x3C}, true},   // 7 < 8
      {{0x2A, 0x25, 0xFF, 0xFF, 0x3E}, true},   // 7 > -1, signed
      {{0x2A, 0x25, 0x07, 0x00, 0x5B}, true},   // 7 <= 7
      {{0x2A, 0x25, 0x08, 0x00, 0x5D}, false},  // 7 >= 8
      {{0x25, 0x00}, false},                    // a missing byte counts 0
      {{0x3C}, false},                          // 0 < 0
      {{'c', 1, 0, 3, 0, 5, 0}, true},          // frame one of 1, 3, 5
      {{'c', 1, 0, 2, 0, 5, 0}, false},
      {{'a', 3}, true},  // the missing high byte is 0
      {{'A', 0x10, 0x02}, true},
      {{'B', 0x11, 0x02, 0x12, 0x02}, false},
      {{'x'}, false},  // 24 values, none present, none match
      {{0x01, 0x24, 0x00}, true},
      {{0x01, 0x7B, 0x0F}, true},  // other bytes are ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exec::eval_loop_script(c.script, gem, host), c.want)
        << fmt::format("{:02x}", fmt::join(c.script, " "));
  }
}

struct Machines {
  explicit Machines(std::string_view code) : m(fmt::format("class Main\nmain:\n{}\n", code)) {
    pid = m.start("Main", "main");
    m.tick();
  }
  Machine m;
  std::uint16_t pid = 0;
};

TEST(Loops, RecordSizesDependOnTheKind) {
  for (const std::uint8_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 200}) {
    Machines r(fmt::format("init 2\npush.w 0\npush.w 0\nloop -2 0 {}\nsuspend", kind));
    const ProcessStack* s = r.m.slot(r.pid)->stack();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bp - 2 - s->sp, exec::loop_record_size(kind) + 2) << int{kind};
    // Nothing found: 0 pushed on the record, whose list id is 0.
    EXPECT_EQ(stack::word_at(*s, s->sp), 0) << int{kind};
    EXPECT_EQ(stack::word_at(*s, s->sp + 6), 0) << int{kind};
  }
  EXPECT_EQ(exec::loop_record_size(6), 61u);
  EXPECT_EQ(exec::loop_record_size(4), 40u);
  EXPECT_EQ(exec::loop_record_size(5), 42u);
  EXPECT_EQ(exec::loop_record_size(0), 52u);
}

// `loopnext` without a loop, at the very top of the stack: the record reads
// as zeros, so the loop ends, and nothing is read or written outside.
TEST(Loops, AStepWithoutARecordEndsTheLoop) {
  for (const char* lift : {"add sp -6", "add sp -5", "add sp -2", ""}) {
    Machines r(fmt::format("{}\nloopnext\nsuspend", lift));
    EXPECT_TRUE(r.m.lines.empty()) << lift;
    const ProcessStack* s = r.m.slot(r.pid)->stack();
    ASSERT_NE(s, nullptr) << lift;
    EXPECT_EQ(stack::word_at(*s, s->sp), 0) << lift;
  }
}

TEST(Loops, ErrorsEndTheProcess) {
  struct Case {
    std::string code;
    const char* ends_with;
  };
  std::string deep;
  for (int i = 0; i < 2040; ++i) deep += "push.w 0\n";
  const Case cases[] = {
      // The script bytes would reach past the top.
      {"push.w 0\npush.w 0\nloop 0 200 4", "stack pointer out of range"},
      // The record does not fit below sp.
      {deep + "loop 0 0 4", "stack overflow"},
      {"add sp -6\nloop 0 0 4", "stack underflow"},
  };
  for (const auto& c : cases) {
    Machines r(c.code);
    ASSERT_FALSE(r.m.lines.empty());
    EXPECT_TRUE(r.m.lines.back().ends_with(c.ends_with)) << r.m.lines.back();
  }
}

// The condition scripts outlive the heap: a loop started later under the
// same list id replaces its entry.
TEST(Loops, ScriptsOfAbandonedLoopsStayWhenTheHeapGoes) {
  for (const bool map_change : {false, true}) {
    support::WorldBuilder b;
    shapes(b);
    const ItemNumber chest = b.add(kChest, 1000, 1000);
    b.put(chest, kCoin);
    b.put(chest, kCoin);
    LoopRun run(b, collecting_script({0x01}, chest, 0, exec::kLoopContents));
    run.tick();
    ASSERT_EQ(run.m.vm.loop_scripts.size(), 1u);
    if (map_change) {
      // A map change drops the processes of items; with no stack left
      // the heap goes too.
      run.m.slot(run.pid)->item = 300;
      procs::clear_for_map_change(run.m.vm, std::nullopt);
    } else {
      procs::clear_all(run.m.vm);
    }
    EXPECT_TRUE(run.m.vm.heap.lists.empty()) << map_change;
    EXPECT_EQ(run.m.vm.loop_scripts.size(), 1u) << map_change;
  }
}

}  // namespace
