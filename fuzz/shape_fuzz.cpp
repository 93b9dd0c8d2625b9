// Feeds arbitrary bytes to the shape parser, the frame decoder and the RGBA
// conversion, and to the font set built from them as an archive.
#include <cstddef>
#include <cstdint>

#include "tqdata/src/font.hpp"
#include "tqdata/src/shape.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView bytes(data, size);
  std::uint64_t sum = 0;
  if (auto shape = shape::parse(bytes)) {
    Palette palette;
    const ColourTransforms transforms = palette::builtin_transforms();
    for (const Frame& f : shape->frames) {
      // Every decoded frame must hold exactly one pixel and one mask entry per position. The width
      // is widened first so that the product is computed as std::size_t.
      if (f.pixels.size() != std::size_t{f.width} * f.height || f.mask.size() != f.pixels.size())
        __builtin_trap();
      sum += shape::frame_to_rgba(f, palette, &transforms).pixels.size();
    }
  }
  // The decoder also runs directly at fixed starts, even when the parser refused the bytes as a
  // whole shape.
  for (std::size_t start : {std::size_t{0}, std::size_t{2}, std::size_t{8}}) {
    if (auto frame = shape::decode_frame(bytes, start)) sum += frame->pixels.size();
  }
  if (auto archive = flex::parse(Bytes(data, data + size))) {
    // The lines are laid out once with font 0 and then drawn with font 0 and font 1, so the second
    // drawing gets lines that were broken for another font's widths.
    const FontSet fonts = font::fonts_from_flex(*archive);
    const auto lines =
        font::layout(fonts, 0, "Hail*the ~traveller%and\tfriend", 40, 30, true).lines;
    if (auto picture = font::render_paragraph(fonts, 0, lines, Palette{}, 0, true))
      sum += picture->pixels.size();
    if (auto picture = font::render_text_styled(fonts, 1, lines, Palette{},
                                                std::array<std::uint8_t, 3>{1, 2, 3}))
      sum += picture->pixels.size();
  }
  return sum == 1 ? 1 : 0;
}
