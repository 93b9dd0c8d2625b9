// Scripts talking to the player: barks, questions, sliders and readables
// become game events in the order they were made, each with a pid that the
// player answers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/tqengine/usecode/heap_fixture.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"

namespace {

using uctest::Machine;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

const std::uint8_t kItem300[] = {0x2C, 0x01};

TEST(Talk, BarksAndAQuestionReachThePlayerInOrderAndTheAnswerWakesTheScript) {
  Machine m(R"(
class Main
main:
  push str "Hello"
  push.d bp 6           ; the this pointer: item 300
  calli 6 0x49
  push str "Again"
  push.d bp 6
  calli 6 0x49
  push str "yes"
  push str "no"
  create list 2 2
  push.d bp 6
  calli 6 0x4A
  push pid
  push ret.w            ; wait on the question
  implies
  suspend
  push result
  suspend
)");
  const std::uint16_t pid = m.start("Main", "main", kItem300);
  m.tick();
  const std::vector<GameEvent> got = events::take(m.vm.events);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(m.vm.events.empty());
  const std::uint16_t a = std::get<GameEvent::Bark>(got[0].body).pid;
  const std::uint16_t b = std::get<GameEvent::Bark>(got[1].body).pid;
  const std::uint16_t q = std::get<GameEvent::Ask>(got[2].body).pid;
  EXPECT_NE(a, b);
  EXPECT_NE(b, q);
  EXPECT_NE(a, q);
  EXPECT_EQ(got[0], (GameEvent{GameEvent::Bark{a, 300, text("Hello")}}));
  EXPECT_EQ(got[1], (GameEvent{GameEvent::Bark{b, 300, text("Again")}}));
  EXPECT_EQ(got[2], (GameEvent{GameEvent::Ask{q, 300, {text("yes"), text("no")}}}));
  EXPECT_EQ(got[2].kind(), 5);
  // The answer processes are native, of the event's item and type 0x100.
  for (const std::uint16_t n : {a, b, q}) {
    ASSERT_NE(m.slot(n), nullptr);
    EXPECT_EQ(m.slot(n)->item, 300);
    EXPECT_EQ(m.slot(n)->type, 0x100);
    EXPECT_TRUE(std::holds_alternative<NativeBody>(m.slot(n)->body));
  }
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);

  const auto& answers = std::get<GameEvent::Ask>(got[2].body).answers;
  const std::uint16_t id = procs::finish_with_string(m.vm, q, answers, 1);
  m.tick();
  EXPECT_EQ(m.slot(pid)->wait_kind, 0);
  EXPECT_EQ(m.slot(pid)->result, id);
  const auto answer = heap::string(m.vm.heap, id);
  ASSERT_TRUE(answer);
  EXPECT_EQ(Bytes(answer->begin(), answer->end()), text("no"));
}

TEST(Talk, TheSliderMakesTheCallerWaitForThePlayersNumber) {
  Machine m(R"(
class Main
main:
  push.w 5              ; step
  push.w 100            ; maximum
  push.w 10             ; minimum
  push.d 0
  calli 10 0x4B
  push ret.w
  suspend
)");
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  const std::vector<GameEvent> got = events::take(m.vm.events);
  ASSERT_EQ(got.size(), 1u);
  const std::uint16_t slider = std::get<GameEvent::Slider>(got[0].body).pid;
  EXPECT_EQ(got[0], (GameEvent{GameEvent::Slider{slider, 10, 100, 5}}));
  EXPECT_EQ(m.slot(slider)->item, 0);
  // The call yields: the script has not gone on to push the answer.
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);
  EXPECT_EQ(m.slot(pid)->return_register, 10);
  m.tick(3);
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);
  procs::finish(m.vm, slider, 42);
  m.tick();
  EXPECT_EQ(m.frame_bytes(pid).substr(0, 4), "2a00");
}

// A body called directly, as a script would, with its argument bytes.
struct Call {
  explicit Call(Bytes arguments) : args(std::move(arguments)) {
    pid = procs::insert(vm, std::nullopt, NativeBody{}, 0, 0);
    stack.buffer[0x100] = 0x2C;  // item 300
    stack.buffer[0x101] = 0x01;
  }
  std::int32_t run(std::uint16_t number) {
    return intrinsics::call(vm, pid, stack, number, args, archive, host);
  }

  UsecodeVm vm;
  ProcessStack stack;
  UsecodeFile archive;
  uctest::FakeHost host;
  Bytes args;
  std::uint16_t pid = 0;
};

TEST(Talk, ASliderWithShortArgumentsReadsZeros) {
  Call nine({0, 0, 0, 0, 7, 0, 9, 0, 3});
  nine.run(0x4B);
  EXPECT_EQ(nine.vm.events.back(), (GameEvent{GameEvent::Slider{2, 7, 9, 0}}));
  Call five({0, 0, 0, 0, 7});
  EXPECT_EQ(five.run(0x4B), 0);
  EXPECT_EQ(five.vm.events.back(), (GameEvent{GameEvent::Slider{2, 0, 0, 0}}));
}

TEST(Talk, ASliderWithoutRoomForItsProcessAnswersTheMinimumAndDoesNotWait) {
  Call c({0, 0, 0, 0, 7, 0, 9, 0, 1, 0});
  while (c.vm.processes.size() < procs::kMaxProcesses) {
    procs::insert(c.vm, std::nullopt, NativeBody{}, 0, 0);
  }
  c.vm.print_line = [](std::string_view) {};
  EXPECT_EQ(c.run(0x4B), 7);
  EXPECT_EQ(vm::find(c.vm, c.pid)->wait_kind, 0);
  EXPECT_TRUE(c.vm.events.empty());  // nobody could take the answer
}

// The pointer (pid 1, offset 0x100) to item 300, then two words.
Bytes item_args(std::uint16_t w4, std::uint16_t w6 = 0) {
  return {0x00,
          0x01,
          0x01,
          0x00,
          static_cast<std::uint8_t>(w4),
          static_cast<std::uint8_t>(w4 >> 8),
          static_cast<std::uint8_t>(w6),
          static_cast<std::uint8_t>(w6 >> 8)};
}

TEST(Talk, ReadablesCarryTheirStyleGumpAndText) {
  struct Case {
    std::uint16_t number;
    bool gump_argument;
    std::uint8_t style;
  };
  for (const Case k :
       {Case{0x6E, false, 0}, Case{0x6F, false, 1}, Case{0x70, true, 2}, Case{0x71, true, 3}}) {
    Call c({});
    const std::uint16_t id = heap::new_string(c.vm.heap, text("words"));
    c.args = k.gump_argument ? item_args(77, id) : item_args(id);
    const std::int32_t pid = c.run(k.number);
    const std::uint16_t gump = k.gump_argument ? 77 : 0;
    EXPECT_EQ(c.vm.events.back(),
              (GameEvent{GameEvent::Readable{k.style, static_cast<std::uint16_t>(pid), 300, gump,
                                             text("words")}}))
        << k.number;
    EXPECT_EQ(vm::find(c.vm, static_cast<std::uint16_t>(pid))->type, 0x100);
    EXPECT_TRUE(heap::string(c.vm.heap, id)) << "the string stays on the heap";
  }
}

TEST(Talk, MissingStringsAndListsGiveEmptyTexts) {
  Call bark(item_args(99));
  bark.run(0x49);
  EXPECT_EQ(bark.vm.events.back(), (GameEvent{GameEvent::Bark{2, 300, {}}}));
  Call ask(item_args(99));
  ask.run(0x4A);
  EXPECT_EQ(ask.vm.events.back(), (GameEvent{GameEvent::Ask{2, 300, {}}}));
}

// Class code holding the special book's text after some other bytes.
UsecodeFile book_archive(std::string_view code) {
  support::FlexWriter w;
  w.add_absent();
  w.add_absent();
  w.add(std::string_view("short"));  // class 0: too short to hold the title
  w.add(code);                       // class 1
  auto file = usecode::parse(w.build());
  return std::move(*file);
}

TEST(Talk, TheSpecialBookReadsItsTextFromTheClassCode) {
  Call c({});
  c.host.items[300] = StoredItem{.shape = 288, .quality = 102};
  const std::uint16_t id = heap::new_string(c.vm.heap, text("own"));
  c.args = item_args(id);
  const std::string code = std::string("xx The Spell of Resurrection~Rise.", 34) + '\0' + "tail";
  c.archive = book_archive(code);
  c.run(0x6E);
  EXPECT_EQ(std::get<GameEvent::Readable>(c.vm.events.back().body).text,
            text("The Spell of Resurrection~Rise."));

  // Without a zero byte after the title, or in another book, the own string.
  c.archive = book_archive("The Spell of Resurrection~no end");
  c.run(0x6E);
  EXPECT_EQ(std::get<GameEvent::Readable>(c.vm.events.back().body).text, text("own"));
  c.archive = book_archive(code);
  c.host.items[300].quality = 101;
  c.run(0x6E);
  EXPECT_EQ(std::get<GameEvent::Readable>(c.vm.events.back().body).text, text("own"));
}

// A question over 32,768 ids of one 64 KiB string would copy 2 GiB into
// its event. It is measured first: the asking process ends with an error
// line, no event or answer process is made, and the next tick's events
// flow again.
TEST(Talk, EventTextsPastTheTickBudgetEndTheAskingProcess) {
  Machine m(R"(
class Main
main:
  push.w 1              ; the first list made
  push.d bp 6
  calli 6 0x4A
  suspend
later:
  push str "later"
  push.d bp 6
  calli 6 0x49
  suspend
)");
  const std::uint16_t huge = heap::new_string(m.vm.heap, Bytes(heap::kMaxObjectBytes, 'x'));
  Bytes ids;
  for (int i = 0; i < 32768; ++i) {
    ids.push_back(static_cast<std::uint8_t>(huge));
    ids.push_back(static_cast<std::uint8_t>(huge >> 8));
  }
  ASSERT_EQ(heap::new_list(m.vm.heap, HeapList{ids, 2}), 1);
  ASSERT_GT(heap::string_list_bytes(m.vm.heap, 1), std::uint64_t{2} << 30);
  const std::uint16_t pid = m.start("Main", "main", kItem300);
  m.tick();
  EXPECT_TRUE(m.vm.events.empty());
  EXPECT_LE(m.vm.heap.event_bytes, heap::kEventTextBudget);
  ASSERT_FALSE(m.lines.empty());
  EXPECT_TRUE(m.lines.back().ends_with("game event texts over their byte budget this tick"))
      << m.lines.back();
  EXPECT_EQ(m.vm.error_count, 1u);
  EXPECT_EQ(m.slot(pid), nullptr);
  EXPECT_TRUE(m.vm.processes.empty()) << "no answer process";

  // The queue and the machine go on: a bark in the next tick arrives.
  m.start("Main", "later", kItem300);
  m.tick();
  ASSERT_EQ(m.vm.events.size(), 1u);
  EXPECT_EQ(std::get<GameEvent::Bark>(m.vm.events.front().body).text, text("later"));
}

// The bound counts each event's record and each text with its record.
TEST(Talk, TheEventBudgetIsExact) {
  for (const std::uint64_t spare : {0u, 1u}) {
    Call ask(item_args(0));
    const std::uint16_t list = uctest::string_list(ask.vm.heap, {"yes", "no"});
    ask.args = item_args(list);
    ask.vm.heap.event_budget = sizeof(GameEvent) + 2 * sizeof(Bytes) + 5 - 1 + spare;
    ask.run(0x4A);
    EXPECT_EQ(ask.vm.events.size(), spare) << spare;
    EXPECT_EQ(ask.vm.heap.event_bytes, spare == 0 ? 0 : ask.vm.heap.event_budget) << spare;
  }
}

}  // namespace
