#include "tqengine/src/run/request_step.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/explode.hpp"
#include "tqengine/src/fireball/fireballs.hpp"
#include "tqengine/src/game/camera.hpp"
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

// The game's handler of every request kind. A kind whose system is not
// built yet is passed over: the process it holds is finished with 0, so
// that its script goes on instead of waiting for ever.
struct GameRequests {
  Game& g;
  TickScratch& scratch;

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

  // Travel between maps.
  void operator()(const R::MoveWithinMap& r) const {
    travel::actor_moved(g, r.actor, r.caller_item, r.point);
  }
  void operator()(const R::BringHere& r) const {
    travel::bring_here(g, r.actor, r.point);
    gather(r.pid);
  }
  Outcome operator()(const R::TeleportToEgg& r) const {
    if (!travel::teleport(g, r.map, r.egg)) return Outcome::next;
    return end_tick();
  }
  Outcome operator()(const R::ChangeMap& r) const {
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
  void operator()(const R::Pathfind& r) const { path::carry_out(g, r); }
  // The camera.
  void operator()(const R::CameraFollow& r) const {
    gather(camera::center_on(g.camera, g.world, r.follow, r.item));
  }
  void operator()(const R::CameraScroll& r) const {
    gather(camera::scroll_to(g.camera, g.world, r.point, r.pid));
  }
  void operator()(const R::CameraMove& r) const { gather(camera::move_to(g.camera, r.point)); }
  // Actor animations.
  void operator()(const R::StopAnimation& r) const {
    actors::stop_animation(g.world, {*g.world_data, g.data->anim}, r.item);
  }
  // Combat and its effects.
  void operator()(const R::Hit& r) const {
    combat::damage(g, r.target, r.attacker, r.source, r.amount,
                   static_cast<std::uint16_t>(r.flags));
  }
  void operator()(const R::SetDead& r) const { world_requests::carry_out(g, r); }
  void operator()(const R::Explode& r) const { combat::explode(g, r.item, r.flag != 0); }
  void operator()(const R::IgniteChaos& r) const { world_requests::carry_out(g, r); }
  void operator()(const R::GrantPeace& r) const { world_requests::carry_out(g, r); }
  // Moving items and contacts.
  void operator()(const R::Launch& r) const { gravity::carry_out(g, r); }
  void operator()(const R::Fall& r) const { gravity::carry_out(g, r); }
  void operator()(const R::StopFlight& r) const { gravity::carry_out(g, r); }
  void operator()(const R::Moved& r) const { world_requests::carry_out(g, r); }
  // Creatures.
  void operator()(const R::ActorCreated& r) const { travel::actor_created(g, r.npc); }
  void operator()(const R::Hatch& r) const { spawn::hatch_monster(g, r.egg); }
  void operator()(const R::SetActivity& r) const { path::carry_out(g, r); }
  // Fireballs and item timers.
  void operator()(const R::Fireballs& r) const {
    fireball::spawn(g, static_cast<std::uint32_t>(r.kind), r.flags, kAvatar, r.point);
  }
  void operator()(const R::Sprite& r) const { world_requests::carry_out(g, r); }
  // The Avatar's vitals and the clock.
  void operator()(const R::Practice& r) const { world_requests::carry_out(g, r); }
  void operator()(const R::Feed& r) const { world_requests::carry_out(g, r); }
  void operator()(const R::SetHours& r) const { world_requests::carry_out(g, r); }
};

}  // namespace

bool carry_out_requests(Game& g, TickScratch& scratch) {
  if (!g.scripts) return true;
  const ScriptRequestList list = requests::take(g.scripts->machine.requests);
  return requests::dispatch(list, GameRequests{g, scratch}) == Outcome::next;
}

void finish_gathered(Game& g, TickScratch& scratch) {
  const std::vector<std::uint16_t> pids = std::exchange(scratch.finish, {});
  if (!g.scripts) return;
  for (const std::uint16_t pid : pids) procs::finish(g.scripts->machine, pid, 0);
}

}  // namespace game
