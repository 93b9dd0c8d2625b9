/*
 * Turns queued speech into talk animations through three records in g.talk: the talkers as pairs
 * of process and speaker, the processes to ignore, and the tick from which each speaker may
 * gesture again. New speech is taken in first, ended speech is dropped next, and the pairs that
 * remain are offered a gesture last. A pair stays listed while its process lives, so one bark can
 * bring many gestures.
 */
#include "tqengine/src/game/talk_gestures.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/npc_stats.hpp"

namespace game::talk {

namespace {

constexpr ItemNumber kFirstSpeaker = 2;  // the Avatar makes no gestures

bool alive(const UsecodeVm& m, std::uint16_t pid) {
  const Process* p = vm::find(m, pid);
  return p != nullptr && !p->finished;
}

template <class List, class Value>
bool holds(const List& list, const Value& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

std::optional<Talker> speech_of(const GameEvent& e) {
  if (const auto* bark = std::get_if<GameEvent::Bark>(&e.body))
    return Talker{bark->pid, bark->speaker};
  if (const auto* ask = std::get_if<GameEvent::Ask>(&e.body)) return Talker{ask->pid, ask->item};
  return std::nullopt;
}

// The reply to a look in the same tick or the next.
bool answers_look(const Game& g, ItemNumber speaker) {
  // A look at tick 100 covers speech noted at ticks 100 and 101, not 102; the sum is made in 64
  // bits so that it cannot wrap.
  return g.last_look && g.last_look->item == speaker &&
         std::uint64_t{g.clock.ticks} <= std::uint64_t{g.last_look->tick} + 1;
}

// The queued speech of living processes joins the talkers, each pair once.
void note_speakers(Game& g) {
  const UsecodeVm& m = g.scripts->machine;
  for (const GameEvent& e : m.events) {
    const auto said = speech_of(e);
    if (!said || !alive(m, said->pid) || said->speaker < kFirstSpeaker ||
        said->speaker > kLastNpc || holds(g.talk.ignored, said->pid))
      continue;
    if (answers_look(g, said->speaker)) {
      // The process is ignored rather than this one line, so what it says after the look's two
      // ticks brings no gestures either.
      g.talk.ignored.push_back(said->pid);
    } else if (!holds(g.talk.talkers, *said)) {
      g.talk.talkers.push_back(*said);
    }
  }
}

const ActorAnimation* running(const World& w, ItemNumber actor) { return w.animations.find(actor); }

std::optional<std::uint16_t> last_action(const World& w, ItemNumber actor) {
  const ActorState* s = world::find_actor(w, actor);
  return s ? s->last_action : std::nullopt;
}

// The last direction started, else the one its frame shows, else 0.
std::uint64_t direction_of(const Game& g, ItemNumber actor) {
  const ActorState* s = world::find_actor(g.world, actor);
  if (s && s->last_direction) return *s->last_direction;
  return actors::facing(g.world, g.data->anim, actor).value_or(0);
}

// A speaker that has stopped speaking stands again, unless something else
// has taken over its animation. Its last action stays the talk action, so
// that it may gesture again when it next speaks.
void stand_after_speech(Game& g, ItemNumber v) {
  if (last_action(g.world, v) != kTalkAction) return;
  const ActorAnimation* a = running(g.world, v);
  if (a != nullptr && a->action != kTalkAction) return;
  actors::start_animation(g.world, {*g.world_data, g.data->anim}, v, actors::kStandAction,
                          direction_of(g, v));
  world::change_actor(g.world, v, [](ActorState& s) { s.last_action = kTalkAction; });
}

// Drops the ended speech; those speakers with no other speech left stand.
void drop_ended(Game& g) {
  const UsecodeVm& m = g.scripts->machine;
  // Cleared out as processes end, so that a later process under the same number is not muted.
  std::erase_if(g.talk.ignored, [&m](std::uint16_t pid) { return !alive(m, pid); });
  std::vector<Talker> live;
  std::vector<Talker> ended;
  for (const Talker& t : g.talk.talkers) (alive(m, t.pid) ? live : ended).push_back(t);
  // Must come before speaking is asked, since that looks through g.talk.talkers: if processes 5
  // and 6 both speak for NPC 12 and 5 ends, the pair with 6 keeps 12 from standing.
  g.talk.talkers = std::move(live);
  const auto speaking = [&g](ItemNumber v) {
    return std::any_of(g.talk.talkers.begin(), g.talk.talkers.end(),
                       [v](const Talker& t) { return t.speaker == v; });
  };
  for (const Talker& t : ended) {
    if (!speaking(t.speaker)) stand_after_speech(g, t.speaker);
  }
  // A silent speaker loses its pause, so that its next speech need not wait for it.
  std::erase_if(g.talk.next_gesture,
                [&speaking](const auto& entry) { return !speaking(entry.first); });
}

bool busy(const Game& g, ItemNumber v) {
  if (running(g.world, v) != nullptr) return true;
  if (std::any_of(g.path_followers.begin(), g.path_followers.end(),
                  [v](const PathFollower& f) { return f.actor == v; }))
    return true;
  const auto next = g.talk.next_gesture.find(v);
  return next != g.talk.next_gesture.end() && next->second > g.clock.ticks;
}

bool may_gesture(const Game& g, ItemNumber v) {
  const Item* it = world::find(g.world, v);
  if (it == nullptr || anim::action(g.data->anim, it->stored.shape, kTalkAction) == nullptr)
    return false;
  const auto last = last_action(g.world, v);
  // An actor with no last action passes; one whose last action was neither talking nor standing is
  // left alone.
  if (last && *last != kTalkAction && *last != actors::kStandAction) return false;
  if (combat::in_combat(g.world, v) || busy(g, v)) return false;
  const NpcStats* stats = world::stats_of(g.npc_stats, v);
  return stats == nullptr || !stats->dead;
}

void start_gesture(Game& g, ItemNumber v) {
  const actors::AnimStart start = actors::start_animation(g.world, {*g.world_data, g.data->anim}, v,
                                                          kTalkAction, direction_of(g, v));
  const std::uint32_t r = g.world.rng.next();
  // At tick 1000, a gesture of 20 ticks and r % 3 of 1 give 1000 + 20 + 30 + 30 = 1080. A start
  // that fails still earns the pause, so it is not tried again on the next tick.
  g.talk.next_gesture[v] =
      g.clock.ticks + (start.started ? start.ticks : 0) + kPauseTicks + kPauseTicks * (r % 3);
}

}  // namespace

void gesture(Game& g) {
  if (!g.scripts) return;
  note_speakers(g);
  drop_ended(g);
  for (const Talker& t : g.talk.talkers) {
    // A speaker listed under two processes gestures once: the first start puts next_gesture at
    // least 30 ticks ahead, and busy then holds back the second.
    if (may_gesture(g, t.speaker)) start_gesture(g, t.speaker);
  }
}

}  // namespace game::talk
