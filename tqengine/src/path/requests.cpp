#include "tqengine/src/path/requests.hpp"

#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace path {

// A walker dropped from an earlier walk ends that walk with 0 instead of
// leaving its script waiting for ever.
void carry_out(Game& g, const ScriptRequest::Pathfind& r) {
  world::cancel_waits_on(g, r.walker);
  cancel_for(g, r.walker);
  const auto facing = actors::facing(g.world, g.data->anim, r.walker);
  g.path_followers.push_back(new_follower(r.walker, r.target, r.extra, facing.value_or(0), r.pid));
}

void carry_out(Game& g, const ScriptRequest::SetActivity& r) { wander::start(g, r.npc); }

}  // namespace path
