#pragma once
// The camera's operations, and the view's questions about the Avatar: where
// the view centres, the roof over the Avatar cut away above it, and whether
// the camera follows the Avatar on the map.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"

namespace game {

namespace camera {

// Follows the Avatar again; a pan is dropped.
void follow_avatar(Camera& c);
// Follows the item; a pan is dropped and the resting point kept.
void follow(Camera& c, ItemNumber item);
// Follows nothing and rests at the point.
void rest_at(Camera& c, WorldPoint at);
// A pan holds the camera at the point until something follows again.
void pan_to(Camera& c, WorldPoint at);
// The roof looked up on another map says nothing of this one.
void forget_roof(Camera& c);
bool follows_avatar(const Camera& c);

}  // namespace camera

// Whether the camera follows the Avatar, which stands somewhere on the map.
bool avatar_on_map(const Game& g);
// The height above which the world view is cut away over the Avatar: one
// below the roof over it. Never looks anything up while the Avatar stands
// where the update last looked.
std::optional<std::int32_t> avatar_roof(const Game& g);
// The point the world view centres on: the followed item a little above
// its feet, else the camera's resting point; nothing when the followed item
// is not on this map.
std::optional<WorldPoint> camera_focus(const Game& g);
// Looks the roof over the Avatar up again when the camera follows it and it
// stands elsewhere than at the last look.
void refresh_roof_cache(Game& g);

}  // namespace game
