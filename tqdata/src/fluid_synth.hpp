#pragma once
// The SoundFont synthesizer behind the music player: FluidSynth, synth only
// (no audio driver), 64 voices, reverb and chorus on. Lives in its own
// library, tqsynth, so that the data layer itself needs no synthesizer.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "tqdata/src/error.hpp"
#include "tqdata/src/music.hpp"

namespace fluid {

// A synthesizer at `rate` with the SoundFont loaded. A file that cannot be
// opened is an Io error; one the synthesizer cannot read gives
// "{path}: {synthesizer's message}".
DataResult<std::shared_ptr<Synthesizer>> create(const std::filesystem::path& soundfont,
                                                std::uint32_t rate);

}  // namespace fluid

namespace music {

// A player with no song on a FluidSynth synthesizer at `rate`.
DataResult<MusicPlayer> load_soundfont(const std::filesystem::path& soundfont, std::uint32_t rate);

}  // namespace music
