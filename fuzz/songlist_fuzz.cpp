// Feeds arbitrary bytes, as a Flex archive, to the song list of the music
// archive and to the effect name list of the sound archive, and looks up
// every listed song's entry and every named effect as the tool does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqdata/src/music.hpp"
#include "tqtool/src/export_sound.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto archive = flex::parse(Bytes(data, data + size));
  if (!archive) return 0;
  std::uint64_t sum = 0;
  for (const SongEntry& song : music::song_list(*archive)) {
    if (const auto entry = flex::entry(*archive, song.number)) sum += entry->size();
  }
  const std::vector<std::string> names = exports::name_list(*archive);
  if (archive->count() > 0 && flex::entry(*archive, 0) &&
      names.size() != (flex::entry(*archive, 0)->size() + 7) / 8)
    std::abort();
  for (std::size_t i = 0; i < names.size() && i < archive->count(); ++i) {
    if (const auto entry = flex::entry(*archive, i)) {
      if (auto head = sound::sample_head(*entry)) sum += head->first;
    }
  }
  return sum == 1 ? 1 : 0;
}
