// Feeds arbitrary bytes to the XMIDI reader and checks the order it promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqdata/src/music.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView bytes(data, size);
  for (std::size_t track = 0; track < 2; ++track) {
    auto events = music::parse_xmidi(bytes, track);
    if (!events) continue;
    for (std::size_t i = 1; i < events->size(); ++i) {
      if ((*events)[i].time < (*events)[i - 1].time) std::abort();
    }
  }
  return 0;
}
