#include "tqview/src/platform/pad_layer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace pads {

namespace {

// A stick pushed further than this counts as held input, for the wake-ups.
constexpr float kActiveStick = 0.1f;
// SDL's queue may be fed faster than the player polls; past this many
// unread events the rest are dropped and everything is released once.
constexpr std::size_t kMaxPending = 4096;
constexpr std::uint8_t kLt = 6, kRt = 7;

// What the watch keeps of one SDL controller event.
struct Raw {
  std::uint32_t type = 0;
  std::int32_t which = 0;  // device index when added, else the instance
  std::uint8_t part = 0;   // button or axis
  std::int16_t value = 0;  // an axis's value
  bool pressed = false;
};

// Filled by SDL's watch, which may run on any thread that pushes events.
struct Inbox {
  std::mutex lock;
  std::deque<Raw> raws;
  bool overflowed = false;
};

int watch(void* user, SDL_Event* e) {
  Raw r;
  r.type = e->type;
  switch (e->type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: r.which = e->cdevice.which; break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      r.which = e->cbutton.which;
      r.part = e->cbutton.button;
      r.pressed = e->cbutton.state == SDL_PRESSED;
      break;
    case SDL_CONTROLLERAXISMOTION:
      r.which = e->caxis.which;
      r.part = e->caxis.axis;
      r.value = e->caxis.value;
      break;
    default: return 0;
  }
  auto* inbox = static_cast<Inbox*>(user);
  const std::scoped_lock held(inbox->lock);
  if (inbox->raws.size() >= kMaxPending) {
    inbox->overflowed = true;
  } else {
    inbox->raws.push_back(r);
  }
  return 0;
}

// The player's number of an SDL controller button; none for the guide,
// paddles and the rest.
std::optional<std::uint8_t> number_of(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_START: return 8;
    case SDL_CONTROLLER_BUTTON_BACK: return 9;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 10;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 14;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 15;
    default: return std::nullopt;
  }
}

float axis_value(std::int32_t v) {
  return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

struct Pad {
  SDL_GameController* handle = nullptr;
  std::array<bool, kButtonCount> held{};
};

class SdlLayer final : public Layer {
 public:
  SdlLayer() {
    SDL_AddEventWatch(watch, &inbox_);
    // Controllers already there were announced before the watch began.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) add(i);
  }
  ~SdlLayer() override {
    SDL_DelEventWatch(watch, &inbox_);
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.handle);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  SdlLayer(const SdlLayer&) = delete;
  SdlLayer& operator=(const SdlLayer&) = delete;

  PadPoll poll() override {
    PadPoll out;
    // Controllers announced since the last poll are opened before SDL reads
    // them, so that a button already down on one is seen.
    take_all(out.events);
    SDL_GameControllerUpdate();
    take_all(out.events);
    read_sticks(out);
    return out;
  }

 private:
  void add(int device) {
    if (!SDL_IsGameController(device)) return;
    SDL_GameController* handle = SDL_GameControllerOpen(device);
    if (handle == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    if (pads_.contains(id)) {
      SDL_GameControllerClose(handle);  // SDL counts opens; keep one
      return;
    }
    pads_[id] = Pad{handle, {}};
  }

  void take_all(std::vector<PadEvent>& out) {
    std::deque<Raw> raws;
    bool overflowed = false;
    {
      const std::scoped_lock held(inbox_.lock);
      raws.swap(inbox_.raws);
      overflowed = std::exchange(inbox_.overflowed, false);
    }
    for (const Raw& r : raws) take(r, out);
    if (overflowed) release_everything(out);
  }

  void release_everything(std::vector<PadEvent>& out) {
    for (auto& [id, pad] : pads_) pad.held.fill(false);
    out.push_back({PadEventKind::ReleaseAll, 0});
  }

  static void set(Pad& pad, std::uint8_t n, bool down, std::vector<PadEvent>& out) {
    if (pad.held[n] == down) return;
    pad.held[n] = down;
    out.push_back({down ? PadEventKind::Pressed : PadEventKind::Released, n});
  }

  void take(const Raw& r, std::vector<PadEvent>& out) {
    if (r.type == SDL_CONTROLLERDEVICEADDED) return add(r.which);
    const auto at = pads_.find(r.which);
    if (at == pads_.end()) return;
    Pad& pad = at->second;
    if (r.type == SDL_CONTROLLERDEVICEREMOVED) {
      SDL_GameControllerClose(pad.handle);
      pads_.erase(at);
      out.push_back({PadEventKind::ReleaseAll, 0});
    } else if (r.type == SDL_CONTROLLERAXISMOTION) {
      const bool down = std::abs(axis_value(r.value)) > kTriggerPress;
      if (r.part == SDL_CONTROLLER_AXIS_TRIGGERLEFT) set(pad, kLt, down, out);
      if (r.part == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) set(pad, kRt, down, out);
    } else if (const auto n = number_of(r.part)) {
      set(pad, *n, r.pressed, out);
    }
  }

  // Each stick of the controller that pushes it furthest, so that an idle
  // second controller does not hold the first one's stick at rest.
  void read_sticks(PadPoll& out) const {
    const auto stick = [](SDL_GameController* c, SDL_GameControllerAxis x,
                          SDL_GameControllerAxis y) {
      return Stick{axis_value(SDL_GameControllerGetAxis(c, x)),
                   axis_value(SDL_GameControllerGetAxis(c, y))};
    };
    const auto longer = [](const Stick& a, const Stick& b) {
      return std::hypot(b[0], b[1]) > std::hypot(a[0], a[1]) ? b : a;
    };
    for (const auto& [id, pad] : pads_) {
      out.left =
          longer(out.left, stick(pad.handle, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY));
      out.right = longer(out.right,
                         stick(pad.handle, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY));
      if (std::find(pad.held.begin(), pad.held.end(), true) != pad.held.end()) {
        out.input_active = true;
      }
    }
    if (std::hypot(out.left[0], out.left[1]) > kActiveStick ||
        std::hypot(out.right[0], out.right[1]) > kActiveStick) {
      out.input_active = true;
    }
  }

  Inbox inbox_;
  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace

ErrorResult<std::unique_ptr<Layer>> open_sdl() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return fail(Error(SDL_GetError()));
  return std::unique_ptr<Layer>(std::make_unique<SdlLayer>());
}

}  // namespace pads
