// Talk gestures: a speaking NPC plays its talk action with pauses of 30, 60
// or 90 ticks, stands again when its speech ends, and the speakers that never
// gesture: the Avatar, items, fighters, the dead, the busy, those without the
// action, and an NPC answering the player's look.

#include "tqengine/src/game/talk_gestures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using game::talk::kTalkAction;

// The class in the script text near the end answers for shape 2, so this number and that class
// must stay the same.
constexpr std::uint32_t kTalker = 2;  // a shape with the talk action
constexpr std::uint32_t kMute = 3;    // a shape without it
constexpr ItemNumber kNpc = 5;
constexpr std::uint32_t kStart = 100;  // the tick counter when a case begins
// The talk action: 4 entries of 2 ticks each.
constexpr std::uint32_t kGestureTicks = 8;

// Adds one action to a shape without losing those it has, so calls for walking, standing and
// talking add up. An action lasts entries * (delay + 1) ticks: the talk action's 4 entries with
// delay 1 take 8, which is kGestureTicks.
void give_action(Game& g, std::uint32_t shape, std::uint64_t action, std::size_t entries,
                 std::uint8_t delay) {
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  auto& s = g.data->anim.shapes[shape];
  // The shape is copied, extended and put back as a new object, so whoever shares the old pointer
  // sees no change. An empty slot starts from a blank shape.
  auto grown = s ? std::make_shared<AnimShape>(*s) : std::make_shared<AnimShape>();
  auto a = std::make_shared<AnimAction>();
  for (auto& d : a->directions) d.assign(entries, AnimFrame{.frame = 1});
  a->frame_delay = delay;
  grown->actions[action] = a;
  s = grown;
}

// A game on map 3 at tick kStart, with helpers to place speakers and to begin and end their
// speech. Tests call the gesture step directly and move the tick counter by hand, so nothing else
// advances between two looks. The Avatar isn't placed; a test that needs it does so itself.
struct Speech {
  Speech() {
    support::GameBuilder b(3);
    for (const std::uint32_t shape : {kTalker, kMute})
      b.shape(shape, {.x_size = 2, .y_size = 2, .z_size = 8});
    g = b.scripts().ticks(kStart).build();
    for (const std::uint32_t shape : {kTalker, kMute}) {
      give_action(g, shape, 1, 4, 0);  // walking
      give_action(g, shape, 2, 1, 0);  // standing
    }
    give_action(g, kTalker, kTalkAction, 4, 1);
    // A known state lets a test prove that no random number was drawn: it must still be 7
    // afterwards.
    g.world.rng.state = 7;
  }
  ItemNumber put(ItemNumber n, std::uint32_t shape = kTalker, std::int32_t x = 1000) {
    StoredItem s = support::stored_at(shape, x, 1000);
    // Numbers below 256 are NPCs; a higher one, such as 300, is stored with NPC number 0 and is a
    // plain item.
    s.npc = n < 256 ? n : 0;
    return support::lay(g, g.world, n, s);
  }
  // A bark on show: its process and its event.
  std::uint16_t bark(ItemNumber speaker) {
    // The process comes first because the event carries its id. The speech counts as on show until
    // that process finishes, however long the event stays queued.
    const std::uint16_t pid =
        procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, speaker, events::kTalkType);
    game::post_event(g, GameEvent{GameEvent::Bark{pid, speaker, Bytes{'h', 'i'}}});
    return pid;
  }
  std::uint16_t ask(ItemNumber speaker) {
    const std::uint16_t pid =
        procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, speaker, events::kTalkType);
    game::post_event(g, GameEvent{GameEvent::Ask{pid, speaker, {Bytes{'y'}, Bytes{'n'}}}});
    return pid;
  }
  // Finishes the process but leaves the event in the queue, so the gesture step has to notice the
  // end from the process.
  void end(std::uint16_t pid) { procs::finish(g.scripts->machine, pid, 0); }
  void at(std::uint32_t tick) { g.clock.ticks = tick; }
  // Returns null when the actor has no animation. The pointer leads into the world's own list, so
  // use it before animations are added or erased.
  const ActorAnimation* animation(ItemNumber n = kNpc) const {
    for (const ActorAnimation& a : g.world.animations)
      if (a.actor == n) return &a;
    return nullptr;
  }
  std::optional<std::uint64_t> running(ItemNumber n = kNpc) const {
    const ActorAnimation* a = animation(n);
    return a ? std::optional<std::uint64_t>(a->action) : std::nullopt;
  }
  // Empty both for an actor without a state and for one whose state holds no last action.
  std::optional<std::uint16_t> last_action(ItemNumber n = kNpc) const {
    const ActorState* s = world::find_actor(g.world, n);
    return s ? s->last_action : std::nullopt;
  }
  // The gesture has played out: the actor stands still again.
  void let_end(ItemNumber n = kNpc) { g.world.animations.erase(n); }

  Game g;
};

// --- Gestures and their pauses -----------------------------------------------

class Pause : public testing::TestWithParam<std::uint32_t> {};

// Seeds found by the draw r % 3 = k: the pause after a gesture is 30 + 30k.
TEST_P(Pause, TheNextGestureWaitsForTheGestureAndAPauseByTheDraw) {
  const std::uint32_t k = GetParam();
  Speech t;
  // The generator is set so that its first draw leaves remainder k, which makes the length of the
  // pause known in advance.
  t.g.world.rng.state = support::seed_where([k](XorShift32& r) { return r.next() % 3 == k; });
  t.put(kNpc);
  t.bark(kNpc);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), kTalkAction);
  // For k = 0 this is 100 + 8 + 30 = 138, for k = 2 it is 198: the pause is counted from the end
  // of the gesture and not from its start.
  const std::uint32_t next = kStart + kGestureTicks + 30 + 30 * k;
  EXPECT_EQ(t.g.talk.next_gesture.at(kNpc), next);

  // Without this the old gesture would still be listed, and the check for a pause would see it
  // running.
  t.let_end();
  t.at(next - 1);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), std::nullopt) << "still pausing";
  // The stored tick itself is the first one allowed, so the bound is inclusive.
  t.at(next);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), kTalkAction);
}

INSTANTIATE_TEST_SUITE_P(TalkGestures, Pause, testing::Values(0u, 1u, 2u));

TEST(TalkGestures, AQuestionMakesItsSpeakerGestureAndEachPairIsListedOnce) {
  Speech t;
  t.put(kNpc);
  const std::uint16_t pid = t.ask(kNpc);
  // Each pass meets the same question again; the pair of process and speaker must not be added a
  // second or third time.
  for (int i = 0; i < 3; ++i) game::talk::gesture(t.g);  // the event stays queued
  EXPECT_EQ(t.running(), kTalkAction);
  EXPECT_EQ(t.g.talk.talkers, (std::vector<Talker>{{pid, kNpc}}));
}

TEST(TalkGestures, GesturesFaceTheLastDirectionStarted) {
  Speech t;
  t.put(kNpc);
  // Only the direction, 6, matters here. The standing animation is erased before the speech, so
  // the gesture has to take its direction from what the actor remembers.
  actors::start_animation(t.g.world, {*t.g.world_data, t.g.data->anim}, kNpc, 2, 6);
  t.let_end();
  t.bark(kNpc);
  game::talk::gesture(t.g);
  ASSERT_NE(t.animation(), nullptr);
  EXPECT_EQ(t.animation()->direction, 6u);
}

// --- Who never gestures ------------------------------------------------------

struct Silent {
  std::string name;
  std::function<void(Speech&)> setup;  // lays and makes speak whoever it is about
  ItemNumber speaker = kNpc;
};

// GoogleTest finds this by its name and prints the case's name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const Silent& s, std::ostream* os) { *os << s.name; }

class NoGesture : public testing::TestWithParam<Silent> {};

TEST_P(NoGesture, StartsNothingAndDrawsNothing) {
  Speech t;
  // The Avatar stands at x 2000, away from the speakers at 1000. Its own case needs it placed, so
  // that it isn't silent merely for being absent.
  t.put(kAvatar, kTalker, 2000);
  GetParam().setup(t);
  game::talk::gesture(t.g);
  // Compared with the talk action and not with "nothing running", because one case has the speaker
  // walking already.
  EXPECT_NE(t.running(GetParam().speaker), kTalkAction);
  EXPECT_EQ(t.g.world.rng.state, 7u) << "no pause drawn";
  EXPECT_FALSE(t.g.talk.next_gesture.contains(GetParam().speaker));
}

INSTANTIATE_TEST_SUITE_P(
    TalkGestures, NoGesture,
    testing::Values(
        Silent{"TheAvatar", [](Speech& t) { t.bark(kAvatar); }, kAvatar},
        Silent{"AnItem",
               [](Speech& t) {
                 t.put(300);
                 t.bark(300);
               },
               300},
        Silent{"AnNpcInCombat",
               [](Speech& t) {
                 t.put(kNpc);
                 combat::set_in_combat(t.g.world, kNpc, true);
                 t.bark(kNpc);
               }},
        Silent{"ADeadNpc",
               [](Speech& t) {
                 t.put(kNpc);
                 t.g.npc_stats[kNpc].dead = true;
                 t.bark(kNpc);
               }},
        Silent{"AnNpcWalkingAPath",
               [](Speech& t) {
                 t.put(kNpc);
                 // An entry among the path followers is enough to count as busy; no walking
                 // animation is started.
                 t.g.path_followers.push_back(PathFollower{.actor = kNpc});
                 t.bark(kNpc);
               }},
        Silent{"AnNpcAlreadyAnimating",
               [](Speech& t) {
                 t.put(kNpc);
                 actors::start_animation(t.g.world, {*t.g.world_data, t.g.data->anim}, kNpc, 1, 0);
                 t.bark(kNpc);
               }},
        Silent{"AnNpcWhoseLastActionIsAnother",
               [](Speech& t) {
                 t.put(kNpc);
                 // 9 is neither the standing action nor the talk action, so the actor is taken to
                 // be doing something else, although no animation runs.
                 world::change_actor(t.g.world, kNpc, [](ActorState& s) { s.last_action = 9; });
                 t.bark(kNpc);
               }},
        Silent{"AnNpcOnAnotherMap", [](Speech& t) { t.bark(kNpc); }},
        Silent{"AnNpcWithoutTheTalkAction",
               [](Speech& t) {
                 // This shape has walking and standing, so the missing talk action is the one
                 // thing that keeps the speaker still.
                 t.put(kNpc, kMute);
                 t.bark(kNpc);
               }},
        Silent{"AnNpcWhoseSpeechHasEnded",
               [](Speech& t) {
                 t.put(kNpc);
                 // The process ends before the step first looks, while the bark is still queued; a
                 // queued event alone must not start a gesture.
                 t.end(t.bark(kNpc));
               }}),
    [](const testing::TestParamInfo<Silent>& info) { return info.param.name; });

TEST(TalkGestures, WithoutScriptsNothingHappens) {
  Speech t;
  t.put(kNpc);
  t.bark(kNpc);
  // Dropped after the bark, since posting one needs the script machine.
  t.g.scripts.reset();
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), std::nullopt);
  EXPECT_TRUE(t.g.talk.talkers.empty());
}

// --- A look and its reply -----------------------------------------------------

struct Reply {
  std::uint32_t delay = 0;  // ticks from the look to the reply
  bool gestures = false;
};

class LookReply : public testing::TestWithParam<Reply> {};

TEST_P(LookReply, TheReplyInTheSameOrNextTickMakesNoGesture) {
  Speech t;
  t.put(kNpc);
  game::look_at(t.g, kNpc);
  // The look happens at tick 100. Replies at 100 and 101 belong to it, while one at 102 is
  // ordinary speech and gestures.
  t.at(kStart + GetParam().delay);
  const std::uint16_t pid = t.bark(kNpc);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running().has_value(), GetParam().gestures);
  if (GetParam().gestures) return;
  // The reply's process id is remembered, so at tick 110 the speaker is still quiet, though the
  // look itself is long past the limit.
  EXPECT_EQ(t.g.talk.ignored, (std::vector<std::uint16_t>{pid}));

  t.at(kStart + 10);  // the reply is still on show long after the look
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), std::nullopt);
  t.end(pid);
  game::talk::gesture(t.g);
  EXPECT_TRUE(t.g.talk.ignored.empty()) << "its process ended";
}

INSTANTIATE_TEST_SUITE_P(TalkGestures, LookReply,
                         testing::Values(Reply{0, false}, Reply{1, false}, Reply{2, true}));

TEST(TalkGestures, ALookAtSomeoneElseLeavesTheSpeakerGesturing) {
  Speech t;
  t.put(kNpc);
  game::look_at(t.g, 6);
  t.bark(kNpc);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), kTalkAction);
}

// --- When the speech ends -----------------------------------------------------

TEST(TalkGestures, ASpeakerWhoseSpeechEndsStandsAndKeepsTheTalkActionAsItsLast) {
  Speech t;
  t.put(kNpc);
  const std::uint16_t pid = t.bark(kNpc);
  game::talk::gesture(t.g);
  ASSERT_EQ(t.running(), kTalkAction);
  t.end(pid);
  // The end of the speech replaces the gesture with a stand, yet the last action stays the talk
  // action. Both are checked because starting the stand must not leave its own action behind.
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), actors::kStandAction);
  EXPECT_EQ(t.last_action(), kTalkAction);
  EXPECT_TRUE(t.g.talk.talkers.empty());
  EXPECT_FALSE(t.g.talk.next_gesture.contains(kNpc));

  // Its next speech makes it gesture again once the stand is over.
  t.let_end();
  t.bark(kNpc);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), kTalkAction);
}

TEST(TalkGestures, ASpeakerWithAnotherSpeechOnShowDoesNotStand) {
  Speech t;
  t.put(kNpc);
  const std::uint16_t first = t.bark(kNpc);
  const std::uint16_t second = t.bark(kNpc);
  game::talk::gesture(t.g);
  // Only the first pair is dropped. The speaker still has a second speech on show, so its gesture
  // goes on.
  t.end(first);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), kTalkAction);
  EXPECT_EQ(t.g.talk.talkers, (std::vector<Talker>{{second, kNpc}}));
}

TEST(TalkGestures, AnEndedSpeechLeavesAnotherAnimationAlone) {
  Speech t;
  t.put(kNpc);
  const std::uint16_t pid = t.bark(kNpc);
  game::talk::gesture(t.g);
  actors::start_animation(t.g.world, {*t.g.world_data, t.g.data->anim}, kNpc, 1, 0);
  // The last action is set to the talk action on purpose: only the running animation, walking,
  // then tells the step that this is no gesture to break off.
  world::change_actor(t.g.world, kNpc, [](ActorState& s) { s.last_action = kTalkAction; });
  t.end(pid);
  game::talk::gesture(t.g);
  EXPECT_EQ(t.running(), 1u);
}

TEST(TalkGestures, WithoutTheTalkActionTheLastActionIsNeverChanged) {
  // Both values are tried because a last action equal to the talk action could pass for a gesture
  // of this speaker, whose shape has none.
  for (const std::uint16_t last : {std::uint16_t{2}, std::uint16_t{kTalkAction}}) {
    Speech t;
    t.put(kNpc, kMute);
    world::change_actor(t.g.world, kNpc, [last](ActorState& s) { s.last_action = last; });
    const std::uint16_t pid = t.bark(kNpc);
    game::talk::gesture(t.g);
    EXPECT_EQ(t.last_action(), last);
    t.end(pid);
    game::talk::gesture(t.g);
    EXPECT_EQ(t.last_action(), last);
  }
}

// --- Through the tick ---------------------------------------------------------

// A villager whose use barks a word.
constexpr std::string_view kTalkGesturesVillager = R"(
class Villager 2
event 1
  init 0
  push str "Good day."
  push.d bp 6
  calli 6 0x49
  end
)";

TEST(TalkGestures, TheTickMakesAUsedNpcGestureButNotOneAnsweringALook) {
  for (const bool looked : {false, true}) {
    Speech t;
    support::load_scripts(t.g, kTalkGesturesVillager);
    t.put(kNpc);
    // The cache is set to the present hour, so the tick below doesn't find the schedules due and
    // run them too.
    t.g.clock.hour_cache = t.g.clock.time / game::kTicksPerHour;
    if (looked) game::look_at(t.g, kNpc);
    // The event's bark appears during the tick, and the gesture must start in that same tick. In
    // the second round the look came in the same tick too, so the bark counts as its reply.
    game::call_event(t.g, kNpc, 1);
    game::tick(t.g);
    ASSERT_EQ(t.g.scripts->machine.events.size(), 1u) << "the bark";
    EXPECT_EQ(t.running(), looked ? std::nullopt : std::optional<std::uint64_t>(kTalkAction))
        << looked;
  }
}

}  // namespace
