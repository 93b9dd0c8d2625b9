// Feeds arbitrary bytes to the palette reader, to the colour transforms read
// from them as an archive, to the nearest-colour remap, and to the RGBA
// conversion of a frame holding every pixel value through both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView bytes(data, size);
  Palette palette;
  // A refused palette leaves the default one in place, so the checks below run for any input. An
  // accepted one must be opaque in all 256 entries.
  if (auto parsed = palette::parse(bytes)) {
    palette = *parsed;
    for (std::size_t i = 0; i < 256; ++i) {
      if (palette.rgba[4 * i + 3] != 255) std::abort();
    }
  }
  ColourTransforms transforms = palette::builtin_transforms();
  // The built-in transforms stay in use unless the bytes pass both as an archive and as
  // transforms.
  if (auto archive = flex::parse(Bytes(bytes.begin(), bytes.end()))) {
    if (auto read = palette::parse_transforms(*archive)) transforms = *read;
  }

  Frame frame;
  frame.width = 16;
  frame.height = 16;
  // Pixel v holds value v, so one index serves the frame and both pictures below. Pixels past the
  // end of the input are drawn.
  for (std::size_t v = 0; v < 256; ++v) {
    frame.pixels.push_back(static_cast<std::uint8_t>(v));
    frame.mask.push_back(v < size ? data[v] & 1 : 1);
  }
  const Bytes plain = shape::frame_to_rgba(frame, palette, nullptr).pixels;
  const Bytes translucent = shape::frame_to_rgba(frame, palette, &transforms).pixels;
  // 256 pixels of four bytes each; the loop below indexes up to byte 1023 and relies on this.
  if (plain.size() != 1024 || translucent.size() != 1024) std::abort();
  for (std::size_t v = 0; v < 256; ++v) {
    const bool drawn = frame.mask[v] != 0;
    if (!drawn && (plain[4 * v + 3] != 0 || translucent[4 * v + 3] != 0)) std::abort();
    // Outside the translucent range the transforms must make no difference to a drawn pixel.
    const bool same = v < palette::kFirstTranslucent || v > palette::kLastTranslucent;
    if (drawn && same && std::memcmp(&plain[4 * v], &translucent[4 * v], 4) != 0) std::abort();
  }

  std::uint64_t sum = 0;
  // Three bytes make a colour, and the cap of 96 bytes limits a run to 32 remaps.
  for (std::size_t at = 0; at + 3 <= std::min<std::size_t>(size, 96); at += 3) {
    const std::uint32_t rgb = data[at] | (data[at + 1] << 8) | (std::uint32_t{data[at + 2]} << 16);
    const std::uint32_t colour = palette::remap_nearest(transforms.table, palette, rgb);
    if (colour >> 24 != 0) std::abort();
    sum += colour;
  }
  return sum == 1 ? 1 : 0;
}
