#pragma once
// A controller layer that hands out what the test queues, over the shell
// harness: each idle pass polls it once.

#include <deque>
#include <memory>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/platform/pad_layer.hpp"

namespace pad_test {

// What the fake layer reports: events handed out once, sticks until
// changed.
struct FakePads {
  std::deque<pads::PadEvent> events;
  pads::Stick left{0, 0};
  pads::Stick right{0, 0};
  bool input_active = false;
  int polls = 0;
};

class FakeLayer final : public pads::Layer {
 public:
  explicit FakeLayer(std::shared_ptr<FakePads> pads) : pads_(std::move(pads)) {}
  pads::PadPoll poll() override {
    ++pads_->polls;
    pads::PadPoll out;
    out.events.assign(pads_->events.begin(), pads_->events.end());
    pads_->events.clear();
    out.left = pads_->left;
    out.right = pads_->right;
    out.input_active = pads_->input_active;
    return out;
  }

 private:
  std::shared_ptr<FakePads> pads_;
};

// Gives the App a fake controller layer and returns what it reports.
inline std::shared_ptr<FakePads> attach(App& a) {
  auto pads = std::make_shared<FakePads>();
  a.services.pads.emplace();
  a.services.pads->layer = std::make_unique<FakeLayer>(pads);
  return pads;
}

inline pads::PadEvent press(std::uint8_t b) { return {pads::PadEventKind::Pressed, b}; }
inline pads::PadEvent release(std::uint8_t b) { return {pads::PadEventKind::Released, b}; }
inline pads::PadEvent release_all() { return {pads::PadEventKind::ReleaseAll, 0}; }

}  // namespace pad_test
