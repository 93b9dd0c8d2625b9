// Feeds arbitrary map entries and object caches to the per-map item lists
// and the free-list writer. Positions, shapes and slots are folded into a
// few blocks, shapes and slots so that items match, chains meet and
// containers nest far more often than random bytes would make them.
#include <cstddef>
#include <cstdint>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"

namespace {

constexpr std::uint16_t kShapes = 8;
constexpr std::uint16_t kFirstSlot = 250;  // NPC slots 250-255, items from 256
constexpr std::uint16_t kSlots = 64;

// A shape entry of n frames, all empty: enough for the animation test.
Bytes shape_bytes(std::uint16_t frames) {
  Bytes bytes(6 + 6 * std::size_t{frames}, 0);
  bytes[4] = static_cast<std::uint8_t>(frames);
  return bytes;
}

// Shape 1 a container, 2 a glob egg, 3 animates always, 4 with its two
// frames, 5 not with its one.
GameData base_data() {
  GameData data;
  std::vector<flex::WriteEntry> entries;
  std::vector<Bytes> shapes;
  Bytes typeflags(8 * kShapes, 0);
  for (std::uint16_t s = 0; s < kShapes; ++s) shapes.push_back(shape_bytes(s == 4 ? 2 : 1));
  for (const Bytes& s : shapes) entries.emplace_back(ByteView(s));
  data.shapes =
      shape::new_archive(std::move(*flex::parse(std::move(*flex::write(std::nullopt, entries)))));
  typeflags[8 * 1 + 1] = 6 << 4;
  typeflags[8 * 2 + 1] = 3 << 4;
  typeflags[8 * 3 + 4] = 5;
  typeflags[8 * 4 + 4] = 1;
  typeflags[8 * 5 + 4] = 2;
  data.shape_info = gamedata::unpack_typeflags(typeflags);
  data.globs = {Glob{{{3, 4, 0, 6, 0}, {3, 4, 0, 6, 0}}}};
  return data;
}

FlexArchive one_entry(ByteView entry) {
  return std::move(*flex::parse(std::move(*flex::write(std::nullopt, {entry}))));
}

// Records whose coordinates and shapes are folded into three blocks and the
// shapes above; depth words stay as they are.
Bytes folded_records(ByteView data) {
  Bytes out(data.begin(), data.end() - static_cast<std::ptrdiff_t>(data.size() % map::kRecordSize));
  for (std::size_t at = 0; at < out.size(); at += map::kRecordSize) {
    if (bytes::load_u16(out.data() + at) > 4) out[at + 1] &= 0x05;  // x below 1536
    out[at + 3] &= 0x05;
    out[at + 5] %= kShapes;
    out[at + 6] = 0;
  }
  return out;
}

void scatter(ByteView data, Bytes& cache, Bytes& index) {
  for (std::size_t at = 0; at + 5 <= data.size(); at += 5) {
    const std::uint8_t kind = data[at] % 3;
    const std::size_t slot = kFirstSlot + data[at + 1] % kSlots;
    std::uint16_t value = bytes::load_u16(data.data() + at + 3);
    std::size_t where = 0;
    if (kind == 0) {
      const std::size_t arrays[] = {map::kFirstWordArray, map::kSecondWordArray, map::kShapeArray,
                                    map::kFlagsArray, map::kLinkArray};
      const std::size_t array = arrays[data[at + 2] % 5];
      if (array == map::kShapeArray) value %= kShapes;
      if (array == map::kLinkArray)
        value = value % 5 == 0 ? 0 : static_cast<std::uint16_t>(kFirstSlot + value % kSlots);
      if (array <= map::kSecondWordArray && data[at + 2] % 2 == 0) value %= 1536;
      where = array + 2 * slot;
      cache[where] = static_cast<std::uint8_t>(value);
      cache[where + 1] = static_cast<std::uint8_t>(value >> 8);
      continue;
    }
    if (kind == 1) {
      where = map::kIndexHeads + 2 * ((data[at + 2] % 3) * 64 + data[at + 3] % 3);
      value = static_cast<std::uint16_t>(slot);
    } else {
      where = value % (map::kIndexSize - 1);
      value = data[at + 2] % 2;
    }
    index[where] = static_cast<std::uint8_t>(value);
    index[where + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const GameData base = base_data();
  if (size < 4) return 0;
  const ByteView input(data, size);
  const std::size_t fixed_size = std::min<std::size_t>(input[0] * map::kRecordSize, size - 2);
  const std::size_t nonfixed_size =
      std::min<std::size_t>(input[1] * map::kRecordSize, size - 2 - fixed_size);
  const ByteView fixed = input.subspan(2, fixed_size);
  const ByteView nonfixed = input.subspan(2 + fixed_size, nonfixed_size);
  const ByteView rest = input.subspan(2 + fixed_size + nonfixed_size);

  GameData game;
  game.shapes = base.shapes;
  game.shape_info = base.shape_info;
  game.globs = base.globs;
  game.fixed = one_entry(folded_records(fixed));
  game.nonfixed = one_entry(folded_records(nonfixed));
  Bytes cache(map::kCacheSize, 0);
  Bytes index(map::kIndexSize, 0);
  scatter(rest, cache, index);
  // Sometimes short, to walk the bounds of both.
  if (size % 7 == 0) index.resize(map::kIndexMarks + size % 8192);
  if (size % 11 == 0) cache.resize(map::kLinkArray + size % 4096);
  game.object_cache = cache;
  game.cache_index = index;
  game.npcs = Bytes(rest.begin(), rest.end());

  const auto lists = map::build_map_items(game, 0);
  if (!lists) return 0;
  for (const MapItem& item : lists->fixed) (void)map::parse_contained(item.contents);
  for (const MapItem& item : lists->nonfixed) (void)map::parse_contained(item.contents);
  (void)map::items_of_map(game, 0);
  (void)map::write_free_lists(cache, index);
  map::clear_grid(index);
  return 0;
}
