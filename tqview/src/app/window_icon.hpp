#pragma once
// The window's icon: a 128 x 128 RGBA PNG carried by the player as data.

#include <cstdint>
#include <optional>
#include <span>

#include "tqview/src/platform/shell.hpp"

namespace app {

// The icon's PNG bytes, embedded in the program.
std::span<const std::uint8_t> window_icon_png();

// The embedded icon decoded to RGBA8; none when it does not decode.
std::optional<shell::WindowIcon> window_icon();

// Any PNG decoded to RGBA8 (palette, grey and 16-bit pictures converted);
// none when the bytes are not a whole PNG.
std::optional<shell::WindowIcon> decode_icon(std::span<const std::uint8_t> png);

}  // namespace app
