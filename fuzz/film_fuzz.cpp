// Opens arbitrary bytes as a film and decodes every chunk it names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqdata/src/film.hpp"

// Aborts, which the fuzzer reports as a crash, when a decoded frame's pixel count differs from
// width times height or a cue has frame 0xFFFF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto film = flex::open_skf(Bytes(data, data + size));
  if (!film) return 0;
  std::size_t seen = 0;
  // With 3 entries, index 3 is asked for too, one past the last.
  for (std::size_t i = 0; i <= film->archive.count() && i < 256; ++i) {
    const FilmChunk chunk = flex::film_chunk(*film, i);
    if (const auto* frame = std::get_if<Frame>(&chunk)) {
      if (frame->pixels.size() != std::size_t{frame->width} * frame->height) std::abort();
    }
    seen += chunk.index();
  }
  for (const auto& cue : film->cues) {
    if (cue.frame == 0xFFFF) std::abort();
  }
  return seen == 0xFFFFFFFF ? 1 : 0;
}
