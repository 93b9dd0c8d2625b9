// Plays arbitrary bytes as a film the way the player shell does, a tenth of
// a second at a time, and checks that the player stays within its picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqengine/src/film/film.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto archive = flex::open_skf(Bytes(data, data + size));
  if (!archive) return 0;
  FilmPlayer player = film::new_player(std::move(*archive));
  std::size_t events = 0;
  for (int n = 0; n < 600 && !player.ended; ++n) {
    events += film::step(player, n % 3 == 0 ? 0.0f : 0.1f).size();
    if (player.picture.size() != std::size_t{kFilmWidth} * kFilmHeight) std::abort();
    if (player.fade_level < 0.0f || player.fade_level > 1.0f) std::abort();
  }
  return events == SIZE_MAX ? 1 : 0;
}
