#include "tqview/src/app/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/fixture_suite.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/app/art_damage.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/app/overlay.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace {

using std::chrono::milliseconds;

struct Upload {
  int layer = 0;
  shell::PixelSize size;
  std::vector<std::uint8_t> pixels;
};

// Remembers every upload with its pixels and every frame's layer views.
class LayerRecorder final : public shell::Presenter {
 public:
  void resize(shell::PixelSize) override {}
  void upload_layer(int layer, std::span<const std::uint8_t> pixels,
                    shell::PixelSize size) override {
    uploads.push_back({layer, size, {pixels.begin(), pixels.end()}});
  }
  void present(const std::array<LayerView, 2>& v, const gpu::Grade&) override {
    views.push_back(v);
  }
  std::vector<Upload> uploads;
  std::vector<std::array<LayerView, 2>> views;
};

TEST(SpriteScale, FollowsTheZoomForSoftwareScalersOnly) {
  struct Case {
    draw::ScaleInputs in;
    std::uint32_t scale;
  };
  // upscaler, zoom moving, cache scale, target zoom, shown zoom
  const Case cases[] = {
      {{0, false, 1, 2.0f, 2.0f}, 2},  // nearest: the target zoom rounded
      {{0, false, 1, 2.5f, 2.5f}, 3},  // halves away from zero
      {{0, false, 1, 2.4f, 2.4f}, 2}, {{2, false, 1, 3.0f, 3.0f}, 3},  // xBRZ sprites alike
      {{0, false, 1, 8.0f, 8.0f}, 6},                                  // at most 6
      {{0, false, 1, 0.2f, 0.2f}, 1},                                  // at least 1
      {{1, false, 4, 4.0f, 4.0f}, 1},  // smooth, xBR and CRT scale on the GPU
      {{3, false, 4, 4.0f, 4.0f}, 1}, {{4, true, 4, 4.0f, 3.0f}, 1},
      {{0, true, 2, 4.0f, 2.5f}, 2},  // while zooming in: the cache's scale
      {{0, true, 6, 1.0f, 5.2f}, 6},  // zooming out: the cache's while it is needed
      {{0, true, 6, 1.0f, 2.5f}, 3},  // then no more than the shown zoom needs
      {{0, true, 6, 1.0f, 1.01f}, 2}, {{2, true, 5, 1.0f, 1.0f}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(draw::sprite_scale(c.in), c.scale)
        << int(c.in.upscaler) << " " << c.in.zoom_moving << " " << c.in.cache_scale << " "
        << c.in.target_zoom << " " << c.in.shown_zoom;
  }
}

TEST(SpriteScale, IsLoweredUntilTheLayerFitsTheTextureLimit) {
  struct Case {
    std::uint32_t scale;
    std::int32_t w;
    std::int32_t h;
    std::uint32_t fitted;
  };
  const Case cases[] = {
      {6, 352, 224, 6},  {6, 4096, 224, 4}, {6, 224, 4096, 4}, {3, 5462, 32, 2},
      {2, 16384, 32, 1}, {2, 20000, 32, 1},  // no scale fits: 1, and the layer is left out
      {0, 352, 224, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(draw::fit_scale(c.scale, ScreenRect{0, 0, c.w, c.h}, 16384), c.fitted)
        << c.scale << " " << c.w << " × " << c.h;
  }
}

TEST(OverlayScale, IsTheInterfaceScaleOnlyWhereTheOverlayMustBeSharp) {
  struct Case {
    std::uint8_t upscaler;
    bool readable;
    bool panel;
    bool drag;
    std::uint32_t scale;
  };
  const Case cases[] = {
      {0, false, false, false, 1}, {1, false, false, false, 1}, {4, false, false, false, 1},
      {2, false, false, false, 3}, {0, true, false, false, 3},  {0, false, true, false, 3},
      {0, false, false, true, 3},
  };
  for (const Case& c : cases) {
    App a;
    a.view.interface_scale = 3;
    a.options.upscaler = c.upscaler;
    if (c.readable) a.services.text.emplace().elements.push_back(UiElement{UiReadable{}});
    if (c.panel) a.screens.panel.emplace();
    if (c.drag) a.screens.drag.emplace();
    EXPECT_EQ(draw::overlay_scale(a), c.scale)
        << int(c.upscaler) << c.readable << c.panel << c.drag;
  }
}

// The fixture game started new, in an App whose window is 640 × 400.
class Paint : public support::FixtureGameFolder {
 protected:
  void SetUp() override {
    auto game = game::start_or_load(folder(), false, 0, std::nullopt);
    ASSERT_TRUE(game) << game.error().to_string();
    a.services.game.emplace(std::move(*game));
    a.services.clock = clock;
    window->size = {640, 400};
    a.services.window = window;
    auto owned = std::make_unique<LayerRecorder>();
    gpu = owned.get();
    a.services.presenter = std::move(owned);
    ui::reset_view(a);
  }

  void frame(int ms = 16) {
    clock->advance_ms(ms);
    draw::redraw(a);
  }

  std::size_t uploads_of(int layer) const {
    std::size_t n = 0;
    for (const Upload& u : gpu->uploads) n += u.layer == layer;
    return n;
  }

  App a;
  std::shared_ptr<support::FakeClock> clock = std::make_shared<support::FakeClock>();
  std::shared_ptr<support::FakeWindow> window = std::make_shared<support::FakeWindow>();
  LayerRecorder* gpu = nullptr;
};

TEST_F(Paint, AnEmptyOverlayIsNeitherUploadedNorDrawn) {
  frame();
  EXPECT_EQ(uploads_of(0), 1u);
  EXPECT_EQ(uploads_of(1), 0u);
  ASSERT_EQ(gpu->views.size(), 1u);
  EXPECT_EQ(gpu->views[0][1].look, gpu::kLookHidden);
  EXPECT_FALSE(a.frame.overlay_shown);
  EXPECT_EQ(a.frame.overlay_pixels.size(), 4u);  // one transparent pixel kept
}

// The overlay's buffer is kept from frame to frame and only what the last
// overlay drew is cleared: the options panel's shade over the whole window
// must be gone when the next overlay (the slider, drawing nothing without
// its art) is painted into the same buffer.
TEST_F(Paint, AnOverlayKeptBetweenFramesHoldsNothingOfTheLastOne) {
  a.view.interface_scale = 1;
  a.screens.panel.emplace();
  frame();
  ASSERT_EQ(uploads_of(1), 1u);
  const std::vector<std::uint8_t>& shaded = gpu->uploads.back().pixels;
  ASSERT_NE(std::count(shaded.begin(), shaded.end(), std::uint8_t{0}),
            static_cast<std::ptrdiff_t>(shaded.size()));
  a.screens.panel.reset();
  a.screens.slider.emplace();
  a.frame.dirty = true;
  frame();
  ASSERT_EQ(uploads_of(1), 2u);
  EXPECT_EQ(gpu->uploads.back().size, gpu->uploads[gpu->uploads.size() - 3].size);
  const std::vector<std::uint8_t>& next = gpu->uploads.back().pixels;
  EXPECT_EQ(std::count(next.begin(), next.end(), std::uint8_t{0}),
            static_cast<std::ptrdiff_t>(next.size()));
}

// The open slider needs the overlay: the window over the interface scale,
// at scale 1 for the nearest upscaler and at the interface scale for xBRZ
// sprites; it goes to layer 1 and is drawn sharp.
TEST_F(Paint, AnOverlayInUseIsUploadedAtItsScale) {
  a.view.interface_scale = 3;
  a.screens.slider.emplace();
  frame();
  ASSERT_EQ(uploads_of(1), 1u);
  EXPECT_EQ(gpu->uploads.back().size, (shell::PixelSize{214, 134}));  // 640 / 3, 400 / 3 up
  EXPECT_EQ(gpu->views.back()[1].look, gpu::kLookSharp);
  EXPECT_FLOAT_EQ(gpu->views.back()[1].k, 1.0f / 3);
  a.options.upscaler = 2;
  a.frame.dirty = true;
  frame();
  ASSERT_EQ(uploads_of(1), 2u);
  EXPECT_EQ(gpu->uploads.back().size, (shell::PixelSize{642, 402}));
  EXPECT_FLOAT_EQ(gpu->views.back()[1].k, 1.0f);
  // Closed again: nothing uploaded, the presenter skips the old layer.
  a.screens.slider.reset();
  a.frame.dirty = true;
  frame();
  EXPECT_EQ(uploads_of(1), 2u);
  EXPECT_EQ(gpu->views.back()[1].look, gpu::kLookHidden);
}

std::uint8_t alpha_at(const Upload& u, std::uint32_t x, std::uint32_t y) {
  return u.pixels[(std::size_t{y} * u.size.width + x) * 4 + 3];
}

// After a touch the four buttons are dimmed boxes of 64 × 18 down the right
// edge, 24 apart, centred on the layer's height.
TEST_F(Paint, TouchButtonsAreDimmedBoxesDownTheRightEdge) {
  a.services.text.emplace();
  a.touch.touch_active = true;
  frame();
  ASSERT_EQ(uploads_of(1), 1u);
  const Upload& o = gpu->uploads.back();
  ASSERT_EQ(o.size, (shell::PixelSize{320, 200}));
  const std::uint32_t top = (200 - 90) / 2;
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint32_t y = top + 24 * i;
    EXPECT_GT(alpha_at(o, 250, y), 0) << i;
    EXPECT_GT(alpha_at(o, 313, y + 17), 0) << i;
    EXPECT_EQ(alpha_at(o, 249, y), 0) << i;
    EXPECT_EQ(alpha_at(o, 314, y), 0) << i;
    EXPECT_EQ(alpha_at(o, 250, y + 18), 0) << i;
  }
  EXPECT_EQ(alpha_at(o, 250, top - 1), 0);
  // Not while something modal is up, though the overlay is then needed (a
  // slider, which without its art draws nothing over the buttons' place).
  a.screens.slider.emplace();
  a.frame.dirty = true;
  frame();
  ASSERT_EQ(gpu->uploads.back().size, (shell::PixelSize{320, 200}));
  EXPECT_EQ(alpha_at(gpu->uploads.back(), 250, top), 0);
}

// Each button carries its label in game font 0, centred in its box.
TEST_F(Paint, TouchButtonsCarryTheirLabelsCentred) {
  a.services.text = ui::new_layer(text_test::fixture_fonts());
  a.touch.touch_active = true;
  frame();
  ASSERT_EQ(uploads_of(1), 1u);
  const Upload& o = gpu->uploads.back();
  ASSERT_EQ(o.size, (shell::PixelSize{320, 200}));
  const char* const labels[] = {"Menu", "Backpack", "Paperdoll", "Combat"};
  for (std::int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    const auto label = font::render_text_styled(a.services.text->fonts, 0, {labels[i]},
                                                a.services.game->data->palette, std::nullopt);
    ASSERT_TRUE(label);
    const auto w = static_cast<std::int32_t>(label->width);
    const auto h = static_cast<std::int32_t>(label->height);
    const std::int32_t x0 = 250 + (64 - w) / 2;
    const std::int32_t y0 = (200 - 90) / 2 + 24 * i + (18 - h) / 2;
    std::size_t ink = 0;
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        const std::uint8_t* want = &label->pixels[(std::size_t(y) * w + x) * 4];
        if (want[3] == 0) continue;
        const std::uint8_t* got = &o.pixels[(std::size_t(y0 + y) * 320 + (x0 + x)) * 4];
        ASSERT_EQ((std::array<int, 4>{got[0], got[1], got[2], got[3]}),
                  (std::array<int, 4>{want[0], want[1], want[2], 255}))
            << x << ", " << y;
        ++ink;
      }
    }
    EXPECT_GT(ink, 0u);
  }
}

// Zooming out from 6 to 1 used to paint at the cache's scale until the zoom
// arrived: a layer up to six times the window. Each layer now stays within
// what the shown zoom needs, about twice the window at worst.
TEST_F(Paint, ZoomingOutKeepsTheWorldLayerNearTheWindowsSize) {
  a.view.shown_zoom = 6.0f;
  a.view.target_zoom = 6.0f;
  frame();
  ASSERT_EQ(a.services.world_cache.scale, 6u);
  a.view.target_zoom = 1.0f;
  std::uint32_t widest = 0;
  for (int i = 0; i < 40 && a.view.shown_zoom != 1.0f; ++i) {
    frame(100);
    const Upload& world = gpu->uploads.back();
    ASSERT_EQ(world.layer, 0);
    widest = std::max(widest, world.size.width);
    EXPECT_LE(world.size.width, 2 * 640u + 64) << "at zoom " << a.view.shown_zoom;
    EXPECT_LE(world.size.height, 2 * 400u + 64) << "at zoom " << a.view.shown_zoom;
    EXPECT_EQ(a.frame.sprite_scale, a.services.world_cache.scale);
  }
  EXPECT_EQ(a.view.shown_zoom, 1.0f);
  EXPECT_GT(widest, 672u);
  frame();
  EXPECT_EQ(gpu->uploads.back().size, (shell::PixelSize{672, 416}));
  EXPECT_EQ(a.frame.sprite_scale, 1u);
}

// The world layer's view: k texels per screen pixel is the sprite scale
// over the shown zoom; the sub-pixel scroll moves in whole screen pixels.
TEST_F(Paint, WorldViewScalesByTheSpriteScaleOverTheZoom) {
  a.view.target_zoom = 2.5f;
  a.view.shown_zoom = 2.5f;
  a.view.camera = {100.3f, 50.7f};
  a.view.camera_follows = false;
  frame();
  EXPECT_EQ(a.frame.sprite_scale, 3u);
  const LayerView& world = gpu->views.back()[0];
  EXPECT_FLOAT_EQ(world.k, 3.0f / 2.5f);
  // The origin's fractions in screen pixels, rounded, back in texels.
  const double ox = 100.3 - 640 / 5.0;
  const double oy = 50.7 - 400 / 5.0;
  EXPECT_NEAR(world.off[0], std::round((ox - std::floor(ox)) * 2.5) * 1.2, 1e-4);
  EXPECT_NEAR(world.off[1], std::round((oy - std::floor(oy)) * 2.5) * 1.2, 1e-4);
}

// The world's picture is kept from frame to frame and only what changed is
// drawn again: the ghost of a dragged item, drawn over it, must be gone in
// the frame after the drag.
TEST_F(Paint, TheWorldKeptBetweenFramesHoldsNoGhostOfADraggedItem) {
  const auto world_pixels = [&] {
    const auto last = std::find_if(gpu->uploads.rbegin(), gpu->uploads.rend(),
                                   [](const Upload& u) { return u.layer == 0; });
    return last != gpu->uploads.rend() ? last->pixels : std::vector<std::uint8_t>{};
  };
  // Painted as a frame paints, with the ghost where the test puts it.
  const auto paint = [&] { draw::paint(a, *a.services.game, draw::FrameView{640, 400, 1}); };
  frame();
  paint();
  const std::vector<std::uint8_t> plain = world_pixels();
  ASSERT_FALSE(plain.empty());
  const Item* avatar = world::find(a.services.game->world, kAvatar);
  ASSERT_NE(avatar, nullptr);
  const painter::ScreenPoint at = painter::project(avatar->stored);
  a.screens.drag = DragState{kAvatar, {}};
  a.screens.drop_preview = DropPreview{PreviewLayer::World, at.x + 20.0, at.y + 10.0};
  paint();
  EXPECT_NE(world_pixels(), plain) << "the ghost is drawn";
  a.screens.drag.reset();
  a.screens.drop_preview.reset();
  paint();
  EXPECT_EQ(world_pixels(), plain);
  EXPECT_GE(a.frame.world_kept.repaints, 1u) << "the last paint kept what it could";
}

TEST_F(Paint, PaintTimeIsSmoothedAcrossPaints) {
  struct StepClock final : shell::Clock {
    shell::Instant now() const override { return t += milliseconds(4); }
    mutable shell::Instant t{};
  };
  auto stepping = std::make_shared<StepClock>();
  a.services.clock = stepping;
  draw::redraw(a);
  EXPECT_FLOAT_EQ(a.frame.paint_ms, 4.0f);  // the first paint's time as it is
  a.frame.dirty = true;
  draw::redraw(a);
  EXPECT_FLOAT_EQ(a.frame.paint_ms, 4.0f);
  // The readout shows once half a second has passed since the title was set.
  a.options.frame_time_in_title = true;
  a.frame.dirty = true;
  draw::redraw(a);
  EXPECT_EQ(window->title, "Veltmoorgate");
  stepping->t += milliseconds(500);
  a.frame.dirty = true;
  draw::redraw(a);
  EXPECT_EQ(window->title.rfind("Veltmoorgate (4.0 ms/frame, updates ", 0), 0u) << window->title;
}

// The shape archive cut short after the floor's shape: the field still
// draws, everything else is left out, and the player says why once.
TEST(PaintDamage, ACutShapeArchiveIsToldOnceAndTheRestStillDraws) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  const auto path = gamedata::find_file(dir.path(), "STATIC/TQSHAPES.FLX");
  ASSERT_TRUE(path);
  auto bytes = gamedata::read_file(*path);
  ASSERT_TRUE(bytes);
  const auto whole = flex::parse(*bytes);
  ASSERT_TRUE(whole);
  const FlexEntry floor = whole->entries.at(support::fixture_shape::kFloor);
  ASSERT_GT(floor.size, 0u);
  bytes->resize(floor.offset + floor.size);
  support::write_file(*path, *bytes);

  auto game = game::start_or_load(dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(game) << game.error().to_string();
  App a;
  a.services.game.emplace(std::move(*game));
  a.services.clock = std::make_shared<support::FakeClock>();
  auto window = std::make_shared<support::FakeWindow>();
  window->size = {640, 400};
  a.services.window = window;
  auto owned = std::make_unique<LayerRecorder>();
  LayerRecorder* gpu = owned.get();
  a.services.presenter = std::move(owned);
  a.services.text = ui::new_layer(FontSet{});
  ui::reset_view(a);

  testing::internal::CaptureStderr();
  draw::check_shape_archive(a, std::cerr);
  draw::redraw(a);
  a.frame.dirty = true;
  draw::redraw(a);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.rfind("can't read shape ", 0), 0u) << errors;
  EXPECT_NE(errors.find(" of STATIC/TQSHAPES.FLX (cut off at the end of the archive); what can't "
                        "be read isn't drawn\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  std::size_t toasts = 0;
  for (const UiElement& e : a.services.text->elements)
    toasts += std::holds_alternative<UiToast>(e.body);
  EXPECT_EQ(toasts, 1u);

  ASSERT_FALSE(gpu->uploads.empty());
  const Upload& world = gpu->uploads.front();
  ASSERT_EQ(world.layer, 0);
  bool drawn = false;
  for (std::size_t i = 0; i + 3 < world.pixels.size(); i += 4)
    drawn = drawn || (world.pixels[i] | world.pixels[i + 1] | world.pixels[i + 2]) != 0;
  EXPECT_TRUE(drawn) << "the field is drawn";
}

}  // namespace
