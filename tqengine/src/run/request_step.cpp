#include "tqengine/src/run/request_step.hpp"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/explode.hpp"
#include "tqengine/src/fireball/fireballs.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/gravity/requests.hpp"
#include "tqengine/src/path/requests.hpp"
#include "tqengine/src/run/world_requests.hpp"
#include "tqengine/src/spawn/hatch.hpp"
#include "tqengine/src/travel/bring_here.hpp"
#include "tqengine/src/travel/script_moves.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/world/actor_anim.hpp"

namespace game {

namespace {

using R = ScriptRequest;
using requests::Outcome;

// The game's handler of every request kind, one `carry` for each; a kind
// left out does not compile. A kind whose system is not built yet is
// passed over: the process it holds is finished with 0, so that its script
// goes on instead of waiting for ever.
struct GameRequests {
  GameRequests(Game& game, TickScratch& tick) : g(game), scratch(tick) {}

  Game& g;
  TickScratch& scratch;
  std::size_t index = 0;      // of the request being carried out
  std::size_t area_done = 0;  // area requests carried out this tick
  // The request carried out last, where the same request right after it
  // would change nothing: its repeats are passed over.
  std::optional<R> settled;
  std::size_t settled_at = 0;

  template <class Kind>
  Outcome operator()(const Kind& r) {
    Outcome outcome = Outcome::next;
    if (repeats_settled(r)) {
      settled_at = index;
    } else if constexpr (std::is_void_v<decltype(carry(r))>) {
      carry(r);
    } else {
      outcome = carry(r);
    }
    ++index;
    return outcome;
  }
  template <class Kind>
  bool repeats_settled(const Kind& r) const {
    if (!settled || settled_at + 1 != index) return false;
    const Kind* last = std::get_if<Kind>(&settled->body);
    return last != nullptr && *last == work_of(r);
  }
  template <class Kind>
  void settle(const Kind& r) {
    settled = R{work_of(r)};
    settled_at = index;
  }
  // What a request's work depends on: the Avatar's move does not look at
  // the calling item, so the same move from another process repeats it.
  static R::MoveWithinMap work_of(R::MoveWithinMap r) {
    if (r.actor == kAvatar) r.caller_item = 0;
    return r;
  }
  template <class Kind>
  static const Kind& work_of(const Kind& r) {
    return r;
  }

  void pass_over(std::optional<std::uint16_t> pid) const {
    if (pid && g.scripts) procs::finish(g.scripts->machine, *pid, 0);
  }
  template <class Kind>
  void pass_over(const Kind& r) const {
    pass_over(requests::waiting_pid(r));
  }
  // The process joins those finished after the camera step.
  void gather(std::optional<std::uint16_t> pid) const {
    if (pid && *pid != 0) scratch.finish.push_back(*pid);
  }
  // A request that moved the Avatar to another place ends the tick; the
  // processes gathered so far are finished first, so that none waits for
  // ever on an id the tick would drop.
  Outcome end_tick() const {
    finish_gathered(g, scratch);
    return Outcome::end_tick;
  }
  // Whether the tick may still carry out a request whose work grows with
  // the map's items; the one that may not waits for the next tick.
  bool area_work() {
    if (area_done == kAreaRequestsPerTick) return false;
    ++area_done;
    return true;
  }

  // Travel between maps.
  Outcome carry(const R::MoveWithinMap& r) {
    if (r.actor != kAvatar && r.actor != travel::kWatcher) return Outcome::next;
    if (!area_work()) return Outcome::wait;
    if (travel::actor_moved(g, r.actor, r.caller_item, r.point)) settle(r);
    return Outcome::next;
  }
  void carry(const R::BringHere& r) {
    travel::bring_here(g, r.actor, r.point);
    gather(r.pid);
  }
  Outcome carry(const R::TeleportToEgg& r) {
    if (!area_work()) return Outcome::wait;
    if (!travel::teleport(g, r.map, r.egg)) return Outcome::next;
    return end_tick();
  }
  Outcome carry(const R::ChangeMap& r) {
    if (!travel::script_map_allowed(g, r.map)) {
      pass_over(r);
      return Outcome::next;
    }
    const auto keep = r.caller_pid != 0 ? std::optional<std::uint16_t>(r.caller_pid) : std::nullopt;
    travel::move_avatar(g, r.map, r.point, keep);
    gather(r.pid);
    return end_tick();
  }
  // Paths.
  void carry(const R::Pathfind& r) { path::carry_out(g, r); }
  // The camera.
  void carry(const R::CameraFollow& r) {
    gather(camera::center_on(g.camera, g.world, r.follow, r.item));
  }
  void carry(const R::CameraScroll& r) {
    gather(camera::scroll_to(g.camera, g.world, r.point, r.pid));
  }
  void carry(const R::CameraMove& r) { gather(camera::move_to(g.camera, r.point)); }
  // Actor animations.
  void carry(const R::StopAnimation& r) {
    actors::stop_animation(g.world, {*g.world_data, g.data->anim}, r.item);
  }
  // Combat and its effects.
  void carry(const R::Hit& r) {
    combat::damage(g, r.target, r.attacker, r.source, r.amount,
                   static_cast<std::uint16_t>(r.flags));
  }
  void carry(const R::SetDead& r) { world_requests::carry_out(g, r); }
  Outcome carry(const R::Explode& r) {
    if (!area_work()) return Outcome::wait;
    combat::explode(g, r.item, r.flag != 0);
    return Outcome::next;
  }
  Outcome carry(const R::IgniteChaos& r) {
    if (!area_work()) return Outcome::wait;
    world_requests::carry_out(g, r);
    return Outcome::next;
  }
  void carry(const R::GrantPeace& r) { world_requests::carry_out(g, r); }
  // Moving items and contacts.
  void carry(const R::Launch& r) { gravity::carry_out(g, r); }
  void carry(const R::Fall& r) { gravity::carry_out(g, r); }
  void carry(const R::StopFlight& r) { gravity::carry_out(g, r); }
  // Only an item the contact memory follows is looked at afresh, and what
  // it touches is all that changes: looked at again at once, the same.
  Outcome carry(const R::Moved& r) {
    if (contacts::find(g.contacts, r.item) == nullptr) return Outcome::next;
    if (!area_work()) return Outcome::wait;
    world_requests::carry_out(g, r);
    settle(r);
    return Outcome::next;
  }
  // Creatures.
  void carry(const R::ActorCreated& r) { travel::actor_created(g, r.npc); }
  Outcome carry(const R::Hatch& r) {
    if (!area_work()) return Outcome::wait;
    spawn::hatch_monster(g, r.egg);
    return Outcome::next;
  }
  void carry(const R::SetActivity& r) { path::carry_out(g, r); }
  // Fireballs and item timers.
  // A fireball looks for room around its point.
  Outcome carry(const R::Fireballs& r) {
    if (!area_work()) return Outcome::wait;
    fireball::spawn(g, static_cast<std::uint32_t>(r.kind), r.flags, kAvatar, r.point);
    return Outcome::next;
  }
  void carry(const R::Sprite& r) { world_requests::carry_out(g, r); }
  // The Avatar's vitals and the clock.
  void carry(const R::Practice& r) { world_requests::carry_out(g, r); }
  void carry(const R::Feed& r) { world_requests::carry_out(g, r); }
  void carry(const R::SetHours& r) { world_requests::carry_out(g, r); }
};

}  // namespace

bool carry_out_requests(Game& g, TickScratch& scratch) {
  if (!g.scripts) return true;
  ScriptRequestList list = requests::take(g.scripts->machine.requests);
  const requests::Stop stop = requests::dispatch_until(list, GameRequests{g, scratch});
  if (stop.outcome == Outcome::wait) {
    requests::put_back(g.scripts->machine.requests, std::move(list), stop.at);
  }
  return stop.outcome != Outcome::end_tick;
}

void finish_gathered(Game& g, TickScratch& scratch) {
  const std::vector<std::uint16_t> pids = std::exchange(scratch.finish, {});
  if (!g.scripts) return;
  for (const std::uint16_t pid : pids) procs::finish(g.scripts->machine, pid, 0);
}

}  // namespace game
