#pragma once
// The camera's operations, its smooth pan and the tick's camera step, and
// the view's questions about the Avatar: where the view centres, the roof
// over the Avatar cut away above it, and whether the camera follows the
// Avatar on the map.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game {

namespace camera {

// A pan always takes this many ticks unless something replaces it.
constexpr std::uint32_t kPanSteps = 25;

// Follows the Avatar again; a pan is dropped.
void follow_avatar(Camera& c);
// Follows the item; a pan is dropped and the resting point kept. Nobody is
// told of the dropped pan: its process no longer matters to anyone.
void follow(Camera& c, ItemNumber item);
// Follows nothing and rests at the point.
void rest_at(Camera& c, WorldPoint at);
// A pan that holds the camera at the point for its 25 steps, for no process.
void pan_to(Camera& c, WorldPoint at);
// The roof looked up on another map says nothing of this one.
void forget_roof(Camera& c);
bool follows_avatar(const Camera& c);

// Where the camera stands when it follows the item: a little above its
// feet; none when the item is not in the World or stands at the origin.
std::optional<WorldPoint> followed_position(const World& w, ItemNumber item);

// The script's camera operations. Each answers the process of the pan it
// stopped or replaced, which is to be finished.
//
// Follows the item (follow 1) or nothing (follow 0), resting first where
// the camera stood.
std::optional<std::uint16_t> center_on(Camera& c, const World& w, std::uint16_t follow,
                                       ItemNumber item);
// Starts a pan from where the camera stands to the target; the process is
// finished when the pan ends.
std::optional<std::uint16_t> scroll_to(Camera& c, const World& w, WorldPoint target,
                                       std::uint16_t process);
// Rests at the point at once.
std::optional<std::uint16_t> move_to(Camera& c, WorldPoint at);

// The eased point after `step` of a pan's 25 steps: smoothstep in single
// precision, rounded half away from zero.
WorldPoint pan_point(WorldPoint start, WorldPoint target, std::uint32_t step);
// One tick of the camera: a pan moves one step on, else a following camera
// catches up with its item. Answers the process of a pan that ended.
std::optional<std::uint16_t> step(Camera& c, const World& w);

}  // namespace camera

// Tick step: the camera step; an ended pan's process joins the processes
// the tick finishes.
bool step_camera(Game& g, TickScratch& scratch);

// Whether the camera follows the Avatar, which stands somewhere on the map.
bool avatar_on_map(const Game& g);
// The height above which the world view is cut away over the Avatar: one
// below the roof over it. Never looks anything up while the Avatar stands
// where the update last looked.
std::optional<std::int32_t> avatar_roof(const Game& g);
// The point the world view centres on: the followed item a little above
// its feet, else the camera's resting point or the pan's current point;
// nothing when the followed item is not on this map.
std::optional<WorldPoint> camera_focus(const Game& g);
// Looks the roof over the Avatar up again when the camera follows it and it
// stands elsewhere than at the last look.
void refresh_roof_cache(Game& g);

}  // namespace game
