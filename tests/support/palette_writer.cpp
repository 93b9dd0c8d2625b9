#include "tests/support/palette_writer.hpp"

#include "tests/support/flex_writer.hpp"

namespace support {

Bytes palette_file(const std::vector<Rgb6>& colours) {
  Bytes out(772, 0);
  for (std::size_t i = 0; i < colours.size() && i < 256; ++i) {
    for (std::size_t k = 0; k < 3; ++k) out[4 + 3 * i + k] = colours[i][k];
  }
  return out;
}

Bytes transforms_file(const std::optional<Bytes>& table, const std::array<Rgba6, 7>& colours) {
  FlexWriter flex;
  if (table) {
    flex.add(*table);
  } else {
    flex.add_absent();
  }
  Bytes packed;
  for (const Rgba6& c : colours) packed.insert(packed.end(), c.begin(), c.end());
  flex.add(packed);
  return flex.build();
}

std::vector<Rgb6> fixture_colours() {
  std::vector<Rgb6> colours(256);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Low index bits in red, the next in green and blue, so no two collide.
    const auto v = static_cast<std::uint32_t>(i);
    colours[i] = {static_cast<std::uint8_t>((v & 15) * 4 + (v >> 6)),
                  static_cast<std::uint8_t>(((v >> 4) & 3) * 21),
                  static_cast<std::uint8_t>((v >> 6) * 21)};
  }
  return colours;
}

}  // namespace support
