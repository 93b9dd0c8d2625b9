#pragma once
// Menus for the menus' tests: a record with fonts of known widths (font 4
// five pixels a glyph, font 6 six), the fixture game's menu art, and a
// canvas to draw them on.

#include <cstdint>
#include <vector>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/palette_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/font.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace menu_test {

// A font whose every glyph is a solid block `width` wide.
inline Bytes block_font(std::uint32_t width, std::uint8_t ink) {
  support::ShapeWriter s;
  for (std::uint32_t c = 0; c < 128; ++c) s.add(support::FramePicture::solid(width, 8, ink));
  return s.build();
}

inline Palette grey_palette() {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) p.rgba[i * 4 + c] = static_cast<std::uint8_t>(i);
    p.rgba[i * 4 + 3] = 255;
  }
  return p;
}

inline MenuState menu_with_fonts() {
  support::FlexWriter flex;
  flex.set(4, block_font(5, 250));
  flex.set(6, block_font(6, 250));
  MenuState m;
  m.fonts = font::fonts_from_flex(*flex::parse(flex.build()));
  m.colours = grey_palette();
  for (std::uint32_t s = 0; s < kDiarySlots; ++s) m.slots[s].slot = s;
  m.slots[0].label = "The Beginning...";
  return m;
}

inline MenuArt fixture_menu_art() {
  MenuArt art;
  art.gumps = shape::new_archive(*flex::parse(support::fixture_gump_archive()));
  art.colours = grey_palette();
  return art;
}

// An RGBA canvas of its own pixels.
struct Screen {
  Screen(std::uint32_t w, std::uint32_t h)
      : pixels(std::size_t{w} * h * 4, 0), canvas(*canvas::make(pixels, w, h)), width(w) {}
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return &pixels[(std::size_t{y} * width + x) * 4];
  }
  std::vector<std::uint8_t> pixels;
  Canvas canvas;
  std::uint32_t width;
};

}  // namespace menu_test

#include <string>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace menu_test {

// The menus and their art loaded from the rig's game folder, as start-up
// loads them.
inline void load_menus(App& a, const std::filesystem::path& folder, const Palette& palette) {
  a.screens.menu = art::load_fonts(folder, palette);
  a.screens.menu_art = art::load(folder, palette);
}

// A key press and its release, typing `text`.
inline void press(support::ShellRig& rig, app::KeyCode key, std::string text = {}) {
  rig.send(shell::event::Key{key, true, false, std::move(text)});
  rig.send(shell::event::Key{key, false, false, {}});
}

// A click of the button at the middle of the menu button found by kind and
// argument, as the frame last drew it; false when the menu has no such
// button.
inline bool click(support::ShellRig& rig, MenuButtonKind kind, std::int32_t argument,
                  shell::event::MouseButton button = shell::event::MouseButton::Left) {
  const auto& buttons = rig.a.screens.menu->buttons;
  const auto it = std::find_if(buttons.begin(), buttons.end(), [&](const MenuButton& b) {
    return b.kind == kind && b.argument == argument;
  });
  if (it == buttons.end()) return false;
  const double scale = std::max<std::uint32_t>(rig.a.view.interface_scale, 1);
  rig.send(shell::event::PointerMoved{(it->x + it->w / 2 + 0.5) * scale,
                                      (it->y + it->h / 2 + 0.5) * scale});
  rig.send(shell::event::Button{button, true});
  rig.send(shell::event::Button{button, false});
  return true;
}

// A frame painted, so that the open menu lays out its buttons.
inline void repaint(support::ShellRig& rig) {
  rig.a.frame.dirty = true;
  rig.send(shell::event::RedrawRequested{});
}

}  // namespace menu_test
