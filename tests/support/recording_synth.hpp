#pragma once
// A synthesizer that records what the music player asks of it and renders
// a recognisable constant, for tests of the player's timing and messages.

#include <cstdint>
#include <string>
#include <vector>

#include "tqdata/src/music.hpp"

namespace support {

class RecordingSynth final : public Synthesizer {
 public:
  struct Call {
    std::string what;  // "send", "release", "reset", "gain"
    std::uint8_t channel = 0, command = 0, data1 = 0, data2 = 0;
    std::uint64_t frame = 0;  // frames rendered before the call
  };

  void send(std::uint8_t channel, std::uint8_t command, std::uint8_t data1,
            std::uint8_t data2) override {
    calls.push_back({"send", channel, command, data1, data2, frames});
  }
  void release_all() override { calls.push_back({"release", 0, 0, 0, 0, frames}); }
  void reset() override { calls.push_back({"reset", 0, 0, 0, 0, frames}); }
  void render(float* left, float* right, std::size_t count) override {
    blocks.push_back(count);
    for (std::size_t i = 0; i < count; ++i) {
      left[i] = 0.25f;
      right[i] = -0.25f;
    }
    frames += count;
  }
  void set_gain(float value) override {
    gain = value;
    calls.push_back({"gain", 0, 0, 0, 0, frames});
  }

  std::vector<Call> sends() const {
    std::vector<Call> out;
    for (const auto& c : calls) {
      if (c.what == "send") out.push_back(c);
    }
    return out;
  }

  std::vector<Call> calls;
  std::vector<std::size_t> blocks;
  std::uint64_t frames = 0;
  float gain = 0.0f;
};

}  // namespace support
