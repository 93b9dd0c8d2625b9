#pragma once
// The game's handlers of the script requests that change the world and the
// Avatar beside it: the dead mark, the chaos spell, grant peace, moves that
// the contact memory follows, practice, food, the time of day and sprites.
// Each does nothing where its item or record is missing.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace game::world_requests {

void carry_out(Game& g, const ScriptRequest::SetDead& r);
// The chaos items near the point are used, in search order.
void carry_out(Game& g, const ScriptRequest::IgniteChaos& r);
void carry_out(Game& g, const ScriptRequest::GrantPeace& r);
void carry_out(Game& g, const ScriptRequest::Moved& r);
void carry_out(Game& g, const ScriptRequest::Practice& r);
void carry_out(Game& g, const ScriptRequest::Feed& r);
// The schedules run again on the next tick, even within the same hour.
void carry_out(Game& g, const ScriptRequest::SetHours& r);
// Without a free item number, or with the most item timers running
// (game::timers::kMaxItemTimers), the sprite is not made and its process
// finishes at once with 0.
void carry_out(Game& g, const ScriptRequest::Sprite& r);

}  // namespace game::world_requests
