/*
 * Owns the output device, the callback's state and the SDL audio layer, which close releases in
 * that order for both the destructor and move assignment.
 */
#include "tqview/src/audio/audio_record.hpp"

#include <SDL.h>

#include <utility>

#include "tqview/src/audio/output.hpp"

namespace audio {

OutputStream::OutputStream() = default;
OutputStream::~OutputStream() { close(); }

// The source is left without layer or device, so its own close releases nothing a second time.
OutputStream::OutputStream(OutputStream&& other) noexcept
    : layer_(std::exchange(other.layer_, false)),
      device_(std::exchange(other.device_, 0)),
      output_(std::move(other.output_)) {}

OutputStream& OutputStream::operator=(OutputStream&& other) noexcept {
  if (this != &other) {
    // The old device must stop before its Output is replaced, as its callback still uses that
    // object.
    close();
    layer_ = std::exchange(other.layer_, false);
    device_ = std::exchange(other.device_, 0);
    output_ = std::move(other.output_);
  }
  return *this;
}

OutputStream OutputStream::with_layer() {
  OutputStream stream;
  stream.layer_ = true;
  return stream;
}

void OutputStream::attach(std::uint32_t device, std::unique_ptr<Output> output) {
  device_ = device;
  output_ = std::move(output);
}

void OutputStream::close() {
  // Closing waits for the output thread, so the callback's state goes after.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  output_.reset();
  if (layer_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  layer_ = false;
}

}  // namespace audio
