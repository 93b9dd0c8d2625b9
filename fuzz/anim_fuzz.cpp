// Feeds arbitrary bytes to the animation table, the weapon overlays over it
// and the weapon table finder.
#include <cstddef>
#include <cstdint>

#include "tqdata/src/anim.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/overlay.hpp"
#include "tqdata/src/weapons.hpp"

// The table parsed here serves twice, for the frame lookups and as the base of the overlays, while
// the weapon finder reads the raw bytes by itself. The results feed a sum that the return value
// depends on, so the compiler can't drop the reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView file(data, size);
  const AnimTable table = anim::parse(file, anim::shape_count(size));
  std::uint64_t sum = 0;
  for (std::uint32_t shape = 0; shape < 4 && shape < table.size(); ++shape) {
    for (std::uint32_t action = 0; action < 64; ++action) {
      // The fourth argument runs 0 to 8 and the last reaches 63 * 7 = 441; a null frame adds
      // nothing.
      if (const AnimFrame* f = anim::frame_at(table, shape, action, action % 9, action * 7))
        sum += f->frame;
    }
  }
  if (auto archive = flex::parse(Bytes(file.begin(), file.end()))) {
    const WeaponOverlays overlays = overlay::parse(*archive, table);
    for (std::uint32_t a = 0; a < overlays.size() && a < 64; ++a) {
      if (auto r = overlay::record_at(overlays, a, a % 5, a % 8, a, a % 2 == 0)) sum += r->frame;
    }
  }
  if (auto weapons = gamedata::parse_weapon_table(file)) sum += weapons->weapons.size();
  return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
