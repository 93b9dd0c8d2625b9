#pragma once
// The game-controller layer: every connected controller's buttons as the
// player numbers them (A, B, X, Y, LB, RB, LT, RT, Start, Back, L3, R3 and
// the D-pad's up, down, left and right, 0 to 15), the two sticks, and
// whether anything is held. Controllers may come and go while it runs; one
// that goes releases everything.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tqdata/src/error.hpp"

namespace pads {

inline constexpr std::uint8_t kButtonCount = 16;

enum class PadEventKind : std::uint8_t { Pressed, Released, ReleaseAll };

struct PadEvent {
  PadEventKind kind = PadEventKind::Pressed;
  std::uint8_t button = 0;  // 0 to 15; meaningless for ReleaseAll
  bool operator==(const PadEvent&) const = default;
};

// One stick: x to the right, y downward, each in [-1, 1].
using Stick = std::array<float, 2>;

// What a poll finds: the button events since the last, in order, and the
// sticks now.
struct PadPoll {
  std::vector<PadEvent> events;
  Stick left{0, 0};
  Stick right{0, 0};
  bool input_active = false;  // a connected controller holds some input
};

// A trigger counts as a button held past half its travel.
inline constexpr float kTriggerPress = 0.5f;

// The layer as the player uses it; tests stand fakes in for it.
class Layer {
 public:
  virtual ~Layer() = default;
  virtual PadPoll poll() = 0;
};

// Opens SDL's game-controller layer; SDL's message is the error. The events
// of the controllers reach the layer through a watch on SDL's queue, so it
// needs no part of the window's event loop.
ErrorResult<std::unique_ptr<Layer>> open_sdl();

}  // namespace pads
