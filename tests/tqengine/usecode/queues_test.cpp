// The machine's two queues: game events for the player and script requests
// for the game. Records keep their kinds and fields; taking empties a queue;
// the clearing operations drop what is queued.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace {

TEST(GameEvents, KindsAreNumberedInTheirFixedOrder) {
  const std::vector<GameEvent> all = {
      {GameEvent::OpenGump{1, 2}}, {GameEvent::CloseGump{1}}, {GameEvent::CloseAllGumps{}},
      {GameEvent::Slider{}},       {GameEvent::Bark{}},       {GameEvent::Ask{}},
      {GameEvent::Readable{}},     {GameEvent::Music{}},      {GameEvent::Sound{}},
      {GameEvent::ItemSound{}},    {GameEvent::StopSound{}},  {GameEvent::SoundVolume{}},
      {GameEvent::Target{}},       {GameEvent::Endgame{}},    {GameEvent::EnemyDefeated{}},
  };
  // A kind is the position of the event's type in the variant, so `OpenGump` must answer 0 and
  // `EnemyDefeated` 14. Reordering the alternatives changes these numbers even though the code
  // using the type names still compiles.
  for (std::size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k].kind(), k);
  // The loop above checks just the kinds listed, so this count makes a newly added kind fail here
  // until the test is extended.
  EXPECT_EQ(std::variant_size_v<GameEvent::Body>, 15u);
}

TEST(GameEvents, FieldsHaveTheirWidthsAndOrder) {
  // Aggregate order is the field order; these would not compile otherwise.
  const GameEvent::Readable r{3, 0xFFFF, 0xFFFE, 0xFFFD, {}};
  // Three different values near the top of the 16-bit range show both that the fields keep their
  // order and that none is narrowed: a field cut to a byte or swapped with its neighbour would not
  // compare equal.
  EXPECT_EQ(r.pid, 0xFFFF);
  EXPECT_EQ(r.item, 0xFFFE);
  EXPECT_EQ(r.gump_shape, 0xFFFD);
  static_assert(std::is_same_v<decltype(GameEvent::Readable::style), std::uint8_t>);
  static_assert(std::is_same_v<decltype(GameEvent::Bark::speaker), std::uint16_t>);
  static_assert(std::is_same_v<decltype(GameEvent::Sound::ambient), std::uint8_t>);
  static_assert(std::is_same_v<decltype(GameEvent::ItemSound::loud), std::uint8_t>);
  static_assert(std::is_same_v<decltype(GameEvent::SoundVolume::volume), std::uint8_t>);
  static_assert(std::is_same_v<decltype(GameEvent::Music::track), std::uint8_t>);
  EXPECT_EQ(GameEvent::StopSound{}.item_marker, 1);
  // The field values are the same on both sides, so only the kind can tell these two events apart.
  // The next check keeps the kind and changes the first field alone.
  EXPECT_NE((GameEvent{GameEvent::Sound{0, 7, 300}}), (GameEvent{GameEvent::ItemSound{0, 7, 300}}));
  EXPECT_NE((GameEvent{GameEvent::Sound{0, 7, 300}}), (GameEvent{GameEvent::Sound{1, 7, 300}}));
}

TEST(GameEvents, TakingGivesEverythingInPushOrderAndEmptiesTheQueue) {
  GameEventQueue q;
  events::push(q, GameEvent::Music{3});
  events::push(q, GameEvent::Endgame{});
  events::push(q, GameEvent::Target{9});
  EXPECT_EQ(events::take(q),
            (std::vector<GameEvent>{
                {GameEvent::Music{3}}, {GameEvent::Endgame{}}, {GameEvent::Target{9}}}));
  EXPECT_TRUE(q.empty());
  // Taking from an empty queue is allowed and gives an empty list, so a caller need not ask first.
  EXPECT_TRUE(events::take(q).empty());
}

TEST(ScriptRequests, KindsAreNumberedInTheirFixedOrder) {
  // With 26 alternatives and `Sprite` at 25, `Sprite` is the last one. The other checks sample
  // positions along the way, so a kind inserted or removed ahead of a sampled one shifts its
  // number and fails here.
  EXPECT_EQ(std::variant_size_v<ScriptRequest::Body>, 26u);
  EXPECT_EQ((ScriptRequest{ScriptRequest::MoveWithinMap{}}).kind(), 0);
  EXPECT_EQ((ScriptRequest{ScriptRequest::Hit{}}).kind(), 6);
  EXPECT_EQ((ScriptRequest{ScriptRequest::SetDead{}}).kind(), 8);
  EXPECT_EQ((ScriptRequest{ScriptRequest::Fall{}}).kind(), 10);
  EXPECT_EQ((ScriptRequest{ScriptRequest::ChangeMap{}}).kind(), 16);
  EXPECT_EQ((ScriptRequest{ScriptRequest::Hatch{}}).kind(), 20);
  EXPECT_EQ((ScriptRequest{ScriptRequest::Practice{}}).kind(), 22);
  EXPECT_EQ((ScriptRequest{ScriptRequest::Sprite{}}).kind(), 25);
}

TEST(ScriptRequests, TheListKeepsDuplicatesInAppendOrderUntilTaken) {
  ScriptRequestList list;
  requests::append(list, ScriptRequest::Hit{400, 1, 3, -7, 0x30});
  requests::append(list, ScriptRequest::SetDead{1, 400});
  // Three equal falls go in to show that the list does not merge repeated requests: all three must
  // come out, between the requests queued before and after them.
  for (int i = 0; i < 3; ++i) requests::append(list, ScriptRequest::Fall{500});
  requests::append(list, ScriptRequest::Sprite{12, 5, 0, 9, 1, 1, WorldPoint{1, -2, 3}});
  requests::append(list, ScriptRequest::Hatch{StoredItem{.x = 5, .shape = 33}});
  const ScriptRequestList got = requests::take(list);
  EXPECT_TRUE(list.empty());
  const ScriptRequest fall{ScriptRequest::Fall{500}};
  EXPECT_EQ(got, (ScriptRequestList{
                     {ScriptRequest::Hit{400, 1, 3, -7, 0x30}},
                     {ScriptRequest::SetDead{1, 400}},
                     fall,
                     fall,
                     fall,
                     {ScriptRequest::Sprite{12, 5, 0, 9, 1, 1, WorldPoint{1, -2, 3}}},
                     {ScriptRequest::Hatch{StoredItem{.x = 5, .shape = 33}}},
                 }));
  // The last field differs by one, 0x30 against 0x31. Were equality to ignore that field, the
  // comparison of the whole list above would prove less than it seems to.
  EXPECT_NE(got[0], (ScriptRequest{ScriptRequest::Hit{400, 1, 3, -7, 0x31}}));
}

// Every kind that holds a process names it; the others hold none, and a
// process id of 0 is none.
TEST(ScriptRequests, KindsThatHoldAProcessNameIt) {
  // The process id sits at a different place in different kinds: first in `Pathfind`, second in
  // `BringHere`, third in `ChangeMap`. Each case uses its own number from 41 to 46, so reading the
  // wrong field gives a wrong answer. `Sprite` appears twice because the same kind answers 46 with
  // a process and nothing with id 0.
  const std::vector<std::pair<ScriptRequest, std::optional<std::uint16_t>>> cases = {
      {{ScriptRequest::BringHere{1, 41, {}}}, 41},
      {{ScriptRequest::Pathfind{42, 3, {}, 0}}, 42},
      {{ScriptRequest::CameraScroll{43, {}}}, 43},
      {{ScriptRequest::Launch{300, 44, 1, 2, 3, 4}}, 44},
      {{ScriptRequest::ChangeMap{5, 7, 45, {}}}, 45},
      {{ScriptRequest::Sprite{46, 5, 0, 9, 1, 1, {}}}, 46},
      {{ScriptRequest::Sprite{0, 5, 0, 9, 1, 1, {}}}, std::nullopt},
      {{ScriptRequest::Hit{400, 1, 3, -7, 0x30}}, std::nullopt},
      {{ScriptRequest::CameraFollow{1, 1}}, std::nullopt},
  };
  for (const auto& [request, pid] : cases) {
    const auto held =
        std::visit([](const auto& r) { return requests::waiting_pid(r); }, request.body);
    EXPECT_EQ(held, pid) << "kind " << int{request.kind()};
  }
}

// A handler set that notes each kind it is handed, and ends the tick at a
// teleport to an egg.
struct NotingHandlers {
  // Being a reference, the vector can grow inside the const call operator, and a copy of the
  // handler set still writes to the test's own vector. That vector must outlive the handlers.
  std::vector<std::uint8_t>& seen;

  template <class Kind>
  requests::Outcome operator()(const Kind& r) const {
    // The handler receives the bare body, which carries no number, so it is wrapped in a request
    // again to ask for its kind.
    seen.push_back(ScriptRequest{r}.kind());
    return std::is_same_v<Kind, ScriptRequest::TeleportToEgg> ? requests::Outcome::end_tick
                                                              : requests::Outcome::next;
  }
};

TEST(ScriptRequests, DispatchWalksTheListInOrderUntilAHandlerEndsTheTick) {
  ScriptRequestList list;
  requests::append(list, ScriptRequest::Fall{500});
  requests::append(list, ScriptRequest::Hit{400, 1, 3, -7, 0x30});
  requests::append(list, ScriptRequest::TeleportToEgg{2, 7});
  requests::append(list, ScriptRequest::Feed{3});
  std::vector<std::uint8_t> seen;
  EXPECT_EQ(requests::dispatch(list, NotingHandlers{seen}), requests::Outcome::end_tick);
  // Fall is 10, hit is 6 and the teleport is 15. The teleport's own handler does run, but the feed
  // behind it is never handed over.
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{10, 6, 15}));

  seen.clear();
  // Dispatching leaves the list as it was, so its entries can be reused here. Without the teleport
  // the walk reaches the feed, kind 23, and ends with `next`.
  const ScriptRequestList without_teleport = {list[0], list[1], list[3]};
  EXPECT_EQ(requests::dispatch(without_teleport, NotingHandlers{seen}), requests::Outcome::next);
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{10, 6, 23}));
}

TEST(ScriptRequests, AHandlerThatAnswersNothingGoesOnToTheNext) {
  ScriptRequestList list;
  for (int i = 0; i < 3; ++i) requests::append(list, ScriptRequest::Fall{500});
  int count = 0;
  // This handler returns void, which dispatch must accept and treat as `next`. The count of 3
  // shows that the walk did not stop after the first call.
  EXPECT_EQ(requests::dispatch(list, [&](const auto&) { ++count; }), requests::Outcome::next);
  EXPECT_EQ(count, 3);
}

// A machine with an event, a request and a playing sound queued.
void fill(UsecodeVm& vm) {
  events::push(vm.events, GameEvent::Bark{1, 300, {'h', 'i'}});
  requests::append(vm.requests, ScriptRequest::Fall{300});
  vm.playing_sounds[{7, 0}] = PlayingSound::kNever;
}

TEST(Queues, AMapChangeDropsWhatWasQueuedBeforeIt) {
  uctest::Machine m("class Main\nmain:\n suspend\n");
  m.start("Main", "main");
  fill(m.vm);
  // The process was started but never ticked, so what is in the queues comes from `fill` alone and
  // the checks below see only what the clearing did.
  procs::clear_for_map_change(m.vm, std::nullopt);
  EXPECT_TRUE(m.vm.events.empty());
  EXPECT_TRUE(m.vm.requests.empty());
  EXPECT_TRUE(m.vm.playing_sounds.empty());
  // Later pushes reach the player.
  events::push(m.vm.events, GameEvent::Music{2});
  // A size of exactly one shows that the queue still works after the clearing and that the earlier
  // bark has not come back.
  EXPECT_EQ(events::take(m.vm.events).size(), 1u);
}

TEST(Queues, StoppingAllScriptsDropsTheQueuesAndThePlayingSounds) {
  // A bare machine state without class file or processes is enough here: stopping all scripts must
  // also work when none is running.
  UsecodeVm vm;
  fill(vm);
  procs::clear_all(vm);
  EXPECT_TRUE(vm.events.empty());
  EXPECT_TRUE(vm.requests.empty());
  EXPECT_TRUE(vm.playing_sounds.empty());
}

}  // namespace
