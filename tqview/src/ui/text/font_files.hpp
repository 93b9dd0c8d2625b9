#pragma once
// The player's two TrueType faces, carried inside the program as data: the
// serif book face for readables and the settings panel, the bold sans face
// for the enhanced speech text.

#include <cstdint>
#include <span>

namespace pagefont {

enum class FaceFile : std::uint8_t { Serif, Sans };

// The face file's bytes, embedded at build time.
std::span<const std::uint8_t> face_bytes(FaceFile file);

}  // namespace pagefont
