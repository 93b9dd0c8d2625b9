#pragma once
// Where the view stands: the camera point set back on what it follows, and
// where a world item's sound is heard from that point.

#include <array>
#include <cstdint>
#include <optional>

#include "tqengine/src/world/world.hpp"
#include "tqview/src/audio/audio_record.hpp"
#include "tqview/src/ui/app.hpp"

namespace view {

// The camera point onto the game's camera focus, else the middle of the
// painter's bounds; marks the frame.
void recentre(App& a);

// The item's sound as heard from the camera point (unscaled screen
// pixels): panned by how far right or left its outermost holder lies,
// fading out by 480 pixels, and silent on another floor or under another
// roof. None for an item that no longer exists.
std::optional<audio::StereoPosition> stereo_pan(const World& w, std::array<float, 2> camera,
                                                std::uint16_t item);

}  // namespace view
