#include "tqengine/src/game/run/request_step.hpp"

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

  void pass_over(std::optional<std::uint16_t> pid) const {
    if (pid && g.scripts) procs::finish(g.scripts->machine, *pid, 0);
  }
  template <class Kind>
  void pass_over(const Kind& r) const {
    pass_over(requests::waiting_pid(r));
  }

  // Travel between maps.
  void operator()(const R::MoveWithinMap& r) const { pass_over(r); }
  void operator()(const R::BringHere& r) const { pass_over(r); }
  void operator()(const R::TeleportToEgg& r) const { pass_over(r); }
  void operator()(const R::ChangeMap& r) const { pass_over(r); }
  // Paths.
  void operator()(const R::Pathfind& r) const { pass_over(r); }
  // The camera.
  void operator()(const R::CameraFollow& r) const { pass_over(r); }
  void operator()(const R::CameraScroll& r) const { pass_over(r); }
  void operator()(const R::CameraMove& r) const { pass_over(r); }
  // Actor animations.
  void operator()(const R::StopAnimation& r) const {
    actors::stop_animation(g.world, {*g.world_data, g.data->anim}, r.item);
  }
  // Combat and its effects.
  void operator()(const R::Hit& r) const { pass_over(r); }
  void operator()(const R::SetDead& r) const { pass_over(r); }
  void operator()(const R::Explode& r) const { pass_over(r); }
  void operator()(const R::IgniteChaos& r) const { pass_over(r); }
  void operator()(const R::GrantPeace& r) const { pass_over(r); }
  // Moving items and contacts.
  void operator()(const R::Launch& r) const { pass_over(r); }
  void operator()(const R::Fall& r) const { pass_over(r); }
  void operator()(const R::StopFlight& r) const { pass_over(r); }
  void operator()(const R::Moved& r) const { pass_over(r); }
  // Creatures.
  void operator()(const R::ActorCreated& r) const { pass_over(r); }
  void operator()(const R::Hatch& r) const { pass_over(r); }
  void operator()(const R::SetActivity& r) const { pass_over(r); }
  // Fireballs and item timers.
  void operator()(const R::Fireballs& r) const { pass_over(r); }
  void operator()(const R::Sprite& r) const { pass_over(r); }
  // The Avatar's vitals and the clock.
  void operator()(const R::Practice& r) const { pass_over(r); }
  void operator()(const R::Feed& r) const { pass_over(r); }
  void operator()(const R::SetHours& r) const { pass_over(r); }
};

}  // namespace

bool carry_out_requests(Game& g, TickScratch&) {
  if (!g.scripts) return true;
  const ScriptRequestList list = requests::take(g.scripts->machine.requests);
  return requests::dispatch(list, GameRequests{g}) == Outcome::next;
}

}  // namespace game
