// The fixture game's gumps and mouse cursors, and the writer of every picture
// file (see fixture_shapes.cpp for what each shape is).
#include "tests/support/fixture_gumps_menu.hpp"
#include "tests/support/fixture_gumps_slider.hpp"
#include "tests/support/fixture_gumps_windows.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

// An open book's two pages (286 x 146) of pale paper (191) with a dark
// outline (24), shaded page edges (190) and the spine (28) between them.
FramePicture book_pages() {
  FramePicture p = FramePicture::bordered(286, 146, 191, 24);
  for (std::uint32_t y = 1; y + 1 < 146; ++y) {
    for (std::uint32_t x : {1U, 2U, 283U, 284U, 141U, 146U}) p.set(x, y, 190);
    for (std::uint32_t x = 142; x < 146; ++x) p.set(x, y, 28);
  }
  return p;
}

// A scroll's sheet (248 x 160) rolled at the top and bottom (28).
FramePicture scroll_sheet() {
  FramePicture p = FramePicture::bordered(248, 160, 191, 24);
  for (std::uint32_t x = 1; x + 1 < 248; ++x) {
    for (std::uint32_t y : {1U, 2U, 3U, 156U, 157U, 158U}) p.set(x, y, 28);
  }
  return p;
}

Bytes one_frame(const FramePicture& p, Compression c) {
  ShapeWriter s;
  s.add(p, c);
  return s.build();
}

// An arrow pointing along one of eight directions from the hotspot.
FramePicture cursor(std::uint32_t k) {
  FramePicture p = FramePicture::blank(15, 15);
  const int dx[] = {0, 1, 1, 1, 0, -1, -1, -1};
  const int dy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const int cx = k == 0 ? 0 : 7, cy = k == 0 ? 0 : 7;
  p.x_offset = static_cast<std::int16_t>(cx);
  p.y_offset = static_cast<std::int16_t>(cy);
  for (int step = 0; step < 8; ++step) {
    const int x = cx + (k == 0 ? step : dx[k] * step), y = cy + (k == 0 ? step : dy[k] * step);
    if (x < 0 || y < 0 || x > 14 || y > 14) break;
    p.set(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
          static_cast<std::uint8_t>(step == 0 ? 255 : 200 + k));
  }
  return p;
}

}  // namespace

Bytes fixture_gump_archive() {
  FlexWriter flex;
  flex.add(one_frame(FramePicture::bordered(80, 60, 100, 20), Compression::Runs));
  flex.add(one_frame(FramePicture::bordered(100, 70, 108, 24), Compression::Literal));
  ShapeWriter button;
  button.add(FramePicture::bordered(24, 12, 180, 30), Compression::Runs);
  button.add(FramePicture::bordered(24, 12, 190, 30), Compression::Runs);
  flex.add(button.build());
  flex.set(fixture_gump::kBook, one_frame(book_pages(), Compression::Runs));
  flex.set(fixture_gump::kScroll, one_frame(scroll_sheet(), Compression::Runs));
  add_slider_gumps(flex);
  add_window_gumps(flex);
  add_menu_gumps(flex);
  return flex.build();
}

Bytes fixture_mouse_shape() {
  ShapeWriter s;
  for (std::uint32_t k = 0; k < 8; ++k)
    s.add(cursor(k), k % 2 == 0 ? Compression::Runs : Compression::Literal);
  return s.build();
}

void write_fixture_shapes(const fs::path& folder) {
  const fs::path dir = folder / "Static";
  write_file(dir / "TQPAL.PAL", fixture_palette_file());
  write_file(dir / "XformPal.dat", fixture_transforms_file());
  write_file(dir / "TYPEFLAG.DAT", typeflag_file(fixture_typeflags()));
  write_file(dir / "TQSHAPES.FLX", fixture_shape_archive());
  write_file(dir / "tqfonts.flx", fixture_font_archive());
  write_file(dir / "TQGUMPS.FLX", fixture_gump_archive());
  write_file(dir / "GUMPAGE.DAT", fixture_gump_pages());
  write_file(dir / "tqmouse.shp", fixture_mouse_shape());
}

}  // namespace support
