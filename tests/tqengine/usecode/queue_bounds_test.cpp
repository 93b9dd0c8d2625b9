// What scripts may queue for the player and the game is bounded: at the
// bound every intrinsic that would queue refuses, makes nothing the entry
// would carry (no process to wait on, no changed record), and fails its
// process; what is queued stays. A tick's processes that queue without end
// end with one error line each, and the machine goes on.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

using itemcalls::Args;
using itemcalls::Caller;

constexpr std::uint16_t kBoundNpc = 5;
constexpr std::uint16_t kBoundCup = 300;

// A host under which every producer produces: the items exist, moves
// place, actors are made.
class ProducingHost final : public itemcalls::RecordingHost {
 public:
  std::optional<MoveReport> move_item(std::uint16_t, WorldPoint, bool) override {
    MoveReport r;
    r.placed = true;
    return r;
  }
  CreatedActor create_actor(std::uint16_t, std::uint32_t, std::uint32_t) override {
    return {.created = true};
  }
};

enum class Queue { Events, Requests };

struct Producer {
  const char* name;
  std::uint16_t number;
  Queue queue;
  Args (*args)(Caller&);
};

Args item_only(Caller& c) { return Args{}.dword(c.item(kBoundCup)); }
Args item_and_word(Caller& c) { return Args{}.dword(c.item(kBoundCup)).word(1); }
Args lowered(Caller& c) { return Args{}.dword(c.item(kBoundCup)).word(0xFFF8); }  // by 8
Args npc_only(Caller& c) { return Args{}.dword(c.item(kBoundNpc)); }
Args words(Caller&) { return Args{}.word(7).word(2).word(3).word(4).word(5).word(6); }
Args point_move(Caller& c) {
  return Args{}.dword(c.item(kBoundCup)).dword(c.point(1, 2, 3)).word(0);
}
Args shoot_args(Caller& c) {
  return Args{}.dword(c.item(kBoundCup)).dword(c.point(9, 9, 0)).word(4);
}
Args teleport_here(Caller& c) {
  return Args{}.dword(c.item(kBoundCup)).word(10).word(20).word(0).word(0);
}
Args rest(Caller& c) { return Args{}.dword(c.item(kBoundNpc)).word(0); }
Args path_to_item(Caller& c) { return Args{}.dword(c.item(kBoundNpc)).word(kBoundCup); }
Args new_actor(Caller& c) { return Args{}.dword(c.at(itemcalls::kOutSlot)).word(1).word(0); }
Args reset_flight(Caller&) { return Args{}.word(kBoundCup).word(515); }
Args reset_hit_animation(Caller&) { return Args{}.word(kBoundNpc).word(240); }
Args sprite(Caller&) { return Args{}.word(5).word(0).word(3).word(1).word(10).word(20).byte(0); }
Args strings(Caller& c) {
  const std::uint16_t s = heap::new_string(c.vm.heap, Bytes{'h', 'i'});
  return Args{}.dword(c.item(kBoundCup)).word(s);
}

// Every intrinsic that queues, with arguments under which it does.
const std::vector<Producer> kProducers = {
    {"TargetGump::target", 0x000, Queue::Events, words},
    {"Item::bark", 0x049, Queue::Events, strings},
    {"Item::ask", 0x04A, Queue::Events, item_and_word},
    {"Item::getSliderInput", 0x04B, Queue::Events, words},
    {"Item::openGump", 0x04C, Queue::Events, item_and_word},
    {"Item::closeGump", 0x04D, Queue::Events, item_only},
    {"Book::read", 0x06E, Queue::Events, strings},
    {"Plaque::read", 0x071, Queue::Events, strings},
    {"TalvexQEngine::closeItemGumps", 0x0B4, Queue::Events, words},
    {"MusicProcess::playMusic", 0x0BB, Queue::Events, words},
    {"Game::playEndgame", 0x0E4, Queue::Events, words},
    {"AudioProcess::playSFX", 0x0EC, Queue::Events, words},
    {"AudioProcess::playSFX(item)", 0x0EE, Queue::Events, words},
    {"AudioProcess::playAmbientSFX", 0x0F1, Queue::Events, words},
    {"AudioProcess::setVolumeSFX", 0x0F3, Queue::Events, words},
    {"AudioProcess::stopSFX", 0x0F4, Queue::Events, words},
    {"AudioProcess::stopSFX(item)", 0x0F5, Queue::Events, words},
    {"MusicProcess::stopMusic", 0x0F8, Queue::Events, words},
    {"Item::ascend", 0x02B, Queue::Requests, lowered},
    {"Item::legalMoveToPoint", 0x040, Queue::Requests, point_move},
    {"Item::hurl", 0x044, Queue::Requests, item_and_word},
    {"Item::shoot", 0x045, Queue::Requests, shoot_args},
    {"Item::fall", 0x046, Queue::Requests, item_only},
    {"Item::grab", 0x047, Queue::Requests, item_only},
    {"Item::receiveHit", 0x053, Queue::Requests, item_and_word},
    {"Item::explode", 0x054, Queue::Requests, item_only},
    {"MonsterEgg::hatch", 0x079, Queue::Requests, item_only},
    {"Actor::setDead", 0x08D, Queue::Requests, npc_only},
    {"Actor::clrDead", 0x08E, Queue::Requests, npc_only},
    {"Actor::teleport", 0x09E, Queue::Requests, teleport_here},
    {"Actor::pathfindToPoint", 0x0A1, Queue::Requests, point_move},
    {"Actor::pathfindToItem", 0x0A2, Queue::Requests, path_to_item},
    {"Actor::createActor", 0x0AD, Queue::Requests, new_actor},
    {"Actor::setActivity", 0x0AE, Queue::Requests, rest},
    {"Camera::scrollTo", 0x0B5, Queue::Requests, words},
    {"GrantPeaceProcess::castGrantPeace", 0x0B8, Queue::Requests, words},
    {"Item::igniteChaos", 0x0BD, Queue::Requests, words},
    {"Camera::setCenterOn", 0x0BE, Queue::Requests, words},
    {"Camera::moveTo", 0x0BF, Queue::Requests, words},
    {"Kernel::resetRef (flight)", 0x0CB, Queue::Requests, reset_flight},
    {"Kernel::resetRef (animation)", 0x0CB, Queue::Requests, reset_hit_animation},
    {"MainActor::teleportToEgg", 0x0CC, Queue::Requests, words},
    {"SpriteProcess::createSprite", 0x0D5, Queue::Requests, sprite},
    {"setTimeInGameHours", 0x0DB, Queue::Requests, words},
    {"HealProcess::feedAvatar", 0x0E5, Queue::Requests, words},
    {"MainActor::accumulateStrength", 0x0E6, Queue::Requests, words},
    {"FireballProcess::VelasBalls", 0x0FB, Queue::Requests, words},
};

// The queue filled to one short of its bound: with events, or with hits on
// the NPC (so that its dead flag and animation wait for them).
void fill_short_of_bound(UsecodeVm& vm, Queue queue) {
  if (queue == Queue::Events) {
    while (vm.events.size() + 1 < events::kMaxQueued) events::push(vm.events, GameEvent::Music{1});
  } else {
    while (vm.requests.size() + 1 < requests::kMaxQueued) {
      requests::append(vm.requests, ScriptRequest::Hit{kBoundNpc, 0, 0, 1, 0});
    }
  }
}

std::size_t queued(const UsecodeVm& vm, Queue queue) {
  return queue == Queue::Events ? vm.events.size() : vm.requests.size();
}

TEST(QueueBounds, EveryProducerQueuesUpToTheBoundThenRefusesAndMakesNothing) {
  for (const Producer& p : kProducers) {
    ProducingHost host;
    host.items[kBoundCup] = StoredItem{.x = 10, .shape = 7};
    host.items[kBoundNpc] = StoredItem{.shape = 1};
    host.on_top = {kBoundCup};              // left to fall by a grab
    host.raised.left_behind = {kBoundCup};  // and by a descent
    Caller c("class Main\nmain:\n end\n", host);
    c.vm.free_npc_numbers = {20, 21};
    fill_short_of_bound(c.vm, p.queue);
    const Args args = p.args(c);

    // The last place is taken, and the process goes on.
    c.call(p.number, args);
    ASSERT_EQ(queued(c.vm, p.queue),
              p.queue == Queue::Events ? events::kMaxQueued : requests::kMaxQueued)
        << p.name << ": the arguments make nothing";
    EXPECT_FALSE(c.vm.heap.failure) << p.name;

    // Past the bound: nothing queued, no process, no record changed.
    const std::size_t processes = c.vm.processes.size();
    const auto items = host.items;
    c.call(p.number, args);
    EXPECT_EQ(queued(c.vm, p.queue),
              p.queue == Queue::Events ? events::kMaxQueued : requests::kMaxQueued)
        << p.name;
    EXPECT_EQ(c.vm.heap.failure,
              p.queue == Queue::Events ? HeapError::EventQueueFull : HeapError::RequestListFull)
        << p.name;
    EXPECT_EQ(c.vm.processes.size(), processes) << p.name;
    EXPECT_EQ(host.items, items) << p.name;
  }
}

// The same producers over the game's host on a World whose items really
// move. The cup (300) hangs in the air under a plank whose other end rests on
// a post, with a box on the plank: lowered, the cup leaves the plank behind
// to fall, and a grab of the cup lets the plank and the box fall.
constexpr std::uint32_t kCupShape = 30;    // solid, 1 by 1 cells, 8 high
constexpr std::uint32_t kPlankShape = 31;  // solid, 2 by 2 cells, 16 high
constexpr std::uint32_t kActorShape = 32;

struct ProducerWorld : hosttest::HostGame {
  ProducerWorld() {
    shape(kCupShape,
          {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1});
    shape(kPlankShape,
          {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 2, .weight = 1});
    shape(kActorShape, {.x_size = 1, .y_size = 1, .z_size = 4});
    builder.npc(kAvatar, kActorShape, 2000, 2000, 0);
    builder.npc(kBoundNpc, kActorShape, 2200, 2000, 0);
    world::set_next_number(world(), kBoundCup);
    builder.add(kCupShape, 100, 100, 40);
    builder.add(kPlankShape, 150, 100, 48);
    builder.add(kCupShape, 150, 100, 40);  // the post
    builder.add(kCupShape, 140, 90, 64);   // on the plank
  }
};

// Everything a refused call must leave as it was.
struct Picture {
  using Record = std::tuple<ItemNumber, ItemHolder, StoredItem, std::uint8_t, std::uint8_t,
                            std::uint8_t, std::int32_t>;
  using Slot = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t, bool, std::uint16_t>;
  std::vector<Record> records;
  std::vector<ItemNumber> ethereal;
  std::map<ItemNumber, ActorState> actors;
  std::size_t animations = 0;
  ItemNumber next_number = 0;
  std::vector<NpcStats> stats;
  ScriptRequestList requests;
  GameEventQueue events;
  std::vector<Slot> processes;
  std::vector<std::uint16_t> free_npcs;
};

Picture picture(ProducerWorld& g, const Caller& c) {
  Picture p;
  const World& w = g.world();
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    p.records.emplace_back(w.numbers()[i], it.holder, it.stored, it.removed, it.off_map,
                           it.event_mark, it.sequence);
  }
  p.ethereal = w.ethereal.bottom_up();
  p.actors = w.actors;
  p.animations = w.animations.size();
  p.next_number = w.next_number();
  p.stats = g.stats;
  p.requests = c.vm.requests;
  p.events = c.vm.events;
  for (const Process& s : c.vm.processes)
    p.processes.emplace_back(s.pid, s.item, s.type, s.finished, s.awaited_pid);
  p.free_npcs = c.vm.free_npc_numbers;
  return p;
}

void expect_same(const Picture& a, const Picture& b, const char* name) {
  EXPECT_TRUE(a.records == b.records) << name << ": the World's records";
  EXPECT_EQ(a.ethereal, b.ethereal) << name;
  EXPECT_TRUE(a.actors == b.actors) << name << ": the actors' state";
  EXPECT_EQ(a.animations, b.animations) << name;
  EXPECT_EQ(a.next_number, b.next_number) << name;
  EXPECT_TRUE(a.stats == b.stats) << name << ": the NPC stats";
  EXPECT_TRUE(a.requests == b.requests) << name << ": the request list";
  EXPECT_TRUE(a.events == b.events) << name << ": the event queue";
  EXPECT_EQ(a.processes, b.processes) << name << ": the process table";
  EXPECT_EQ(a.free_npcs, b.free_npcs) << name;
}

// Fills the queue to `count` entries, as fill_short_of_bound does.
void fill_to(UsecodeVm& vm, Queue queue, std::size_t count) {
  while (queued(vm, queue) < count) {
    if (queue == Queue::Events) {
      events::push(vm.events, GameEvent::Music{1});
    } else {
      requests::append(vm.requests, ScriptRequest::Hit{kBoundNpc, 0, 0, 1, 0});
    }
  }
}

// A call of the producer on a fresh World whose queue holds `filled`
// entries; `then` looks at the World, the caller and the host afterwards.
template <class Then>
void call_on_world(const Producer& p, std::size_t filled, Then then) {
  ProducerWorld g;
  GameHost host = g.host();
  Caller c("class Main\nmain:\n end\n", host);
  c.vm.free_npc_numbers = {20, 21};
  fill_to(c.vm, p.queue, filled);
  const Args args = p.args(c);
  then(g, c, args);
}

std::size_t bound(Queue queue) {
  return queue == Queue::Events ? events::kMaxQueued : requests::kMaxQueued;
}

// Each producer is asked first how many entries one call queues (with a hit
// waiting, as in the full queue); with one place fewer than that left, the
// call is refused and changes nothing, and with exactly that many it fills
// the queue to its bound.
TEST(QueueBounds, OnARealWorldEveryProducerAsksForAllItsRoomBeforeItChangesAnything) {
  for (const Producer& p : kProducers) {
    std::size_t needed = 0;
    call_on_world(p, 1, [&](ProducerWorld&, Caller& c, const Args& args) {
      c.call(p.number, args);
      needed = queued(c.vm, p.queue) - 1;
    });
    ASSERT_GE(needed, 1u) << p.name << ": the arguments make nothing";

    call_on_world(
        p, bound(p.queue) - needed + 1, [&](ProducerWorld& g, Caller& c, const Args& args) {
          const Picture before = picture(g, c);
          c.call(p.number, args);
          EXPECT_EQ(c.vm.heap.failure, p.queue == Queue::Events ? HeapError::EventQueueFull
                                                                : HeapError::RequestListFull)
              << p.name;
          expect_same(picture(g, c), before, p.name);
        });

    call_on_world(p, bound(p.queue) - needed, [&](ProducerWorld&, Caller& c, const Args& args) {
      c.call(p.number, args);
      EXPECT_EQ(queued(c.vm, p.queue), bound(p.queue)) << p.name;
      EXPECT_FALSE(c.vm.heap.failure) << p.name;
    });
  }
}

// The lookups that decide a dead flag's and an animation's fate see every
// hit and dead flag in the list, however many requests lie between.
TEST(QueueBounds, PendingHitsAndDeadFlagsAreFoundAnywhereInTheList) {
  ScriptRequestList list;
  requests::append(list, ScriptRequest::Hit{kBoundNpc, 0, 0, 1, 0});
  for (int i = 0; i < 1000; ++i) requests::append(list, ScriptRequest::Fall{kBoundCup});
  requests::append(list, ScriptRequest::SetDead{1, 9});
  EXPECT_TRUE(list.hit_pending(kBoundNpc));
  EXPECT_FALSE(list.hit_pending(9));
  EXPECT_TRUE(list.dead_flag_pending(9));
  EXPECT_FALSE(list.dead_flag_pending(kBoundNpc));
  const ScriptRequestList taken = requests::take(list);
  EXPECT_TRUE(taken.hit_pending(kBoundNpc));
  EXPECT_FALSE(list.hit_pending(kBoundNpc));
  EXPECT_FALSE(list.dead_flag_pending(9));
}

// Processes that play a sound (or let an item fall) two instructions a
// call, for ever: a tick fills the queue to its bound, every process that
// asks past it ends with one error line, and the rest go on.
struct Flood {
  const char* name;
  std::uint16_t number;
  Queue queue;
  const char* said;
};

TEST(QueueBounds, ProcessesThatQueueWithoutEndFillTheQueueAndEndAtItsBound) {
  const std::vector<Flood> floods = {
      {"sounds", 0xEC, Queue::Events, "game event queue full: 16384 events wait for the player"},
      {"falls", 0x46, Queue::Requests,
       "script request list full: 16384 requests wait for the game"},
  };
  for (const Flood& f : floods) {
    uctest::Machine m(fmt::format(R"(
class Main
main:
  push.d 0x8002012C     ; a heap pointer reads as its id: item 300
again:
  calli 4 {:#x}
  jmp again
)",
                                  f.number));
    constexpr int kProcesses = 8;  // 10,000 calls each a run: 80,000 asked
    for (int i = 0; i < kProcesses; ++i) m.start("Main", "main");
    m.tick();
    EXPECT_EQ(queued(m.vm, f.queue), 16384u) << f.name;
    // One run fills 10,000 places: the second ends part way, the rest at once.
    const int refused = kProcesses - 1;
    ASSERT_EQ(m.lines.size(), static_cast<std::size_t>(refused)) << f.name;
    for (const std::string& line : m.lines) EXPECT_TRUE(line.ends_with(f.said)) << line;
    EXPECT_EQ(m.vm.error_count, static_cast<std::uint32_t>(refused)) << f.name;
    EXPECT_EQ(vm::live_count(m.vm), 1u) << f.name;

    // Taken, the queue fills again from the process that is left.
    events::take(m.vm.events);
    requests::take(m.vm.requests);
    m.tick();
    EXPECT_EQ(queued(m.vm, f.queue), 10000u) << f.name;
    EXPECT_EQ(m.vm.error_count, static_cast<std::uint32_t>(refused)) << f.name;
  }
}

}  // namespace
