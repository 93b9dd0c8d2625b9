#include "tqview/src/ui/input/pad.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ostream>

namespace pad {

namespace {

// A pass after a long stall moves the pointer as if only this much time
// had gone by.
constexpr float kLongestPass = 0.1f;

}  // namespace

void open(App& a, std::ostream& errors, Opener opener) {
  auto layer = opener();
  if (!layer) {
    errors << fmt::format("no game controllers: {}\n", layer.error().to_string());
    return;
  }
  a.services.pads.emplace();
  a.services.pads->layer = std::move(*layer);
}

void poll(App& a, shell::Instant now) {
  auto& pads = a.services.pads;
  if (!pads) return;
  const auto last = std::exchange(pads->last_poll, now);
  pads->dt = last
                 ? std::clamp(std::chrono::duration<float>(now - *last).count(), 0.0f, kLongestPass)
                 : 0.0f;
  if (!pads->layer) return;
  pads::PadPoll got = pads->layer->poll();
  pads->events.insert(pads->events.end(), got.events.begin(), got.events.end());
  pads->left_stick = got.left;
  pads->right_stick = got.right;
  pads->input_active = got.input_active;
}

}  // namespace pad
