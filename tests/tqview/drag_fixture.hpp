#pragma once
// The demo game for dragging: its start map (the Avatar at (600, 640) on a
// field of floor tiles 512..896) with the Avatar steered and the
// camera following it, the menu art loaded (without it nothing is dragged),
// a text layer whose toast font reads, so that a toast tells which sentence
// it shows, and helpers to press, move and release the left button.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <variant>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/shape.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace drag_test {

using shell::event::Button;
using shell::event::MouseButton;
using shell::event::PointerMoved;

// Item windows of plain rectangles, their hotspots at their top left: the
// paperdoll (gump 1) 160 x 110, a container (gump 12) 120 x 90 and the bars
// window (gump 33) 24 x 32, drawn at twice its size. No page table: every
// item area is (8, 8, 80, 60).
inline constexpr std::int32_t kPaperdollGump = 1;
inline constexpr std::int32_t kContainerGump = 12;
inline MenuArt window_art(const Palette& colours) {
  const auto solid = [](std::uint32_t w, std::uint32_t h) {
    support::ShapeWriter s;
    s.add(support::FramePicture::solid(w, h, 40));
    return s.build();
  };
  support::FlexWriter flex;
  flex.set(1, solid(160, 110));
  flex.set(12, solid(120, 90));
  flex.set(33, solid(24, 32));
  MenuArt art;
  art.gumps = shape::new_archive(*flex::parse(flex.build()));
  art.colours = colours;
  return art;
}

// A screen point: where an item's own point is drawn.
struct ScreenPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

inline ScreenPoint screen_point(const StoredItem& s) {
  const std::int64_t x = s.x;
  const std::int64_t y = s.y;
  return {x / 4 - y / 4, x / 8 + y / 8 - s.z};
}

struct DragGame : demo_test::DemoApp {
  DragGame() {
    Game& g = game();
    g.avatar = AvatarState{};
    a.view.camera_follows = true;
    a.screens.menu_art = art::load(dir.path(), g.data->palette);
    a.services.text = ui::new_layer(text_test::fixture_fonts());
    refresh_rects();
    chest = find(support::fixture_shape::kChest, 700, 700).value_or(0);
    key = find(support::fixture_shape::kKey, 710, 650).value_or(0);
  }

  void press() { send(Button{MouseButton::Left, true}); }
  void release() { send(Button{MouseButton::Left, false}); }
  void move_by(double dx, double dy) {
    send(PointerMoved{a.pointer.pointer.x + dx, a.pointer.pointer.y + dy});
  }
  // Presses on the item and moves the pointer by (dx, dy) window pixels.
  void lift(ItemNumber n, double dx = 10, double dy = 0) {
    aim_at(n);
    press();
    move_by(dx, dy);
  }
  // The pointer onto the world-screen point, at the middle of its pixel.
  void point_at(std::int64_t sx, std::int64_t sy) {
    const controls::ViewOrigin v = controls::view_origin(a);
    const double zoom = controls::view_zoom(a);
    a.pointer.pointer = {(static_cast<double>(sx) - v.x + 0.5) * zoom,
                         (static_cast<double>(sy) - v.y + 0.5) * zoom};
  }
  void move_to_world(std::int64_t sx, std::int64_t sy) {
    const PointerPoint from = a.pointer.pointer;
    point_at(sx, sy);
    const PointerPoint to = a.pointer.pointer;
    a.pointer.pointer = from;
    send(PointerMoved{to.x, to.y});
  }
  // The pointer onto the interface pixel (x, y), at its middle.
  void point_at_ui(std::int32_t x, std::int32_t y) {
    const double scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
    a.pointer.pointer = {(x + 0.5) * scale, (y + 0.5) * scale};
  }
  void move_to_ui(std::int32_t x, std::int32_t y) {
    const double scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
    send(PointerMoved{(x + 0.5) * scale, (y + 0.5) * scale});
  }

  StoredItem record(ItemNumber n) { return *world::stored_record(game().world, n); }
  const Item& item(ItemNumber n) { return *world::find(game().world, n); }
  // A new item of the shape on the map.
  ItemNumber lay(std::uint32_t shape, std::int32_t x, std::int32_t y, std::int32_t z = 0,
                 std::uint16_t quality = 0, std::uint32_t frame = 0) {
    StoredItem s;
    s.shape = shape;
    s.frame = frame;
    s.x = x;
    s.y = y;
    s.z = z;
    s.quality = quality;
    const auto n = world::add_item(game().world, *game().world_data, s, true);
    EXPECT_TRUE(n);
    refresh_rects();
    return n.value_or(0);
  }

  // The picture of the toast shown, if any.
  std::optional<RgbaImage> toast() const {
    for (const UiElement& e : a.services.text->elements) {
      if (const auto* t = std::get_if<UiToast>(&e.body)) return t->picture;
    }
    return std::nullopt;
  }
  // Whether the toast shown reads `sentence`.
  bool toast_reads(std::string_view sentence) const {
    const auto shown = toast();
    if (!shown) return false;
    UiLayer other = ui::new_layer(text_test::fixture_fonts());
    ui::toast(other, sentence, game_palette(), clock->now());
    const auto& expected = std::get<UiToast>(other.elements.front().body).picture;
    return shown->width == expected.width && shown->height == expected.height &&
           shown->pixels == expected.pixels;
  }
  const Palette& game_palette() const { return a.services.game->data->palette; }

  // The chest at (700, 700), within the Avatar's reach, and the key on the
  // floor beside it.
  ItemNumber chest = 0;
  ItemNumber key = 0;
};

}  // namespace drag_test
