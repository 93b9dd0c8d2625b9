#include "tqview/src/app/draw.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_suite.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace {

// Stands still until a test changes the public field; the App shares the same object and so sees
// the new time.
class StillClock final : public shell::Clock {
 public:
  shell::Instant now() const override { return at; }
  shell::Instant at{};
};

class SizedWindow final : public shell::Window {
 public:
  explicit SizedWindow(shell::PixelSize s) : size(s) {}
  shell::PixelSize inner_size() const override { return size; }
  double scale_factor() const override { return 1.0; }
  std::optional<shell::PixelSize> monitor_size() const override { return std::nullopt; }
  void request_redraw() override {}
  void set_fullscreen(bool) override {}
  void set_title(const std::string&) override {}
  shell::PixelSize size;
};

struct Upload {
  int layer = 0;
  std::vector<std::uint8_t> pixels;
  shell::PixelSize size;
};

// An upload is recorded when a layer's pixels are handed over, a view when a frame is shown, so
// comparing the two counts tells painting from mere presenting.
class RecordingPresenter final : public shell::Presenter {
 public:
  void resize(shell::PixelSize) override {}
  void upload_layer(int layer, std::span<const std::uint8_t> pixels,
                    shell::PixelSize size) override {
    // The pixels are copied, because the span only borrows the caller's buffer, which a later
    // frame may paint over.
    uploads.push_back({layer, {pixels.begin(), pixels.end()}, size});
  }
  void present(const std::array<LayerView, 2>& v, const gpu::Grade&) override {
    views.push_back(v);
  }
  std::vector<Upload> uploads;
  std::vector<std::array<LayerView, 2>> views;
};

// The fixture game started new, in an App with a window and a presenter
// that only remember what they were given.
class DrawFrame : public support::FixtureGameFolder {
 protected:
  void SetUp() override {
    auto game = game::start_or_load(folder(), false, 0, std::nullopt);
    ASSERT_TRUE(game) << game.error().to_string();
    a.services.game.emplace(std::move(*game));
    a.services.clock = clock;
    a.services.window = window;
    auto owned = std::make_unique<RecordingPresenter>();
    // The plain pointer is taken before ownership passes to the App and is good only while the App
    // keeps this presenter.
    presenter = owned.get();
    a.services.presenter = std::move(owned);
    ui::reset_view(a);
  }

  App a;
  std::shared_ptr<StillClock> clock = std::make_shared<StillClock>();
  std::shared_ptr<SizedWindow> window = std::make_shared<SizedWindow>(shell::PixelSize{640, 400});
  RecordingPresenter* presenter = nullptr;
};

std::size_t colours(const std::vector<std::uint8_t>& rgba) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // Packs the four bytes into one number to compare colours whole. Alpha is widened to unsigned
    // first, since 255 shifted by 24 does not fit a signed int.
    seen.insert(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16 | std::uint32_t{rgba[i + 3]} << 24);
  }
  return seen.size();
}

TEST_F(DrawFrame, PaintsTheWorldAroundTheCameraAndPresentsIt) {
  draw::redraw(a);
  ASSERT_EQ(presenter->uploads.size(), 1u);
  const Upload& world = presenter->uploads[0];
  EXPECT_EQ(world.layer, 0);
  // 640 / 2 + 2 rounded up to 352, 400 / 2 + 2 to 224, at sprite scale 2.
  EXPECT_EQ(world.size, (shell::PixelSize{704, 448}));
  EXPECT_EQ(world.pixels.size(), std::size_t{704} * 448 * 4);
  // More than one colour means that something was drawn and the layer is not just a plain fill.
  EXPECT_GT(colours(world.pixels), 1u);
  ASSERT_EQ(presenter->views.size(), 1u);
  EXPECT_EQ(presenter->views[0][0].k, 1.0f);
  EXPECT_EQ(presenter->views[0][0].look, gpu::kLookSharp);
  EXPECT_EQ(presenter->views[0][1].look, gpu::kLookHidden);
  EXPECT_FALSE(a.frame.dirty);
}

// A frame with nothing changed presents the layers it has without painting.
TEST_F(DrawFrame, PaintsOnlyWhenSomethingChanged) {
  draw::redraw(a);
  clock->at += std::chrono::milliseconds(10);
  a.frame.dirty = false;
  draw::redraw(a);
  EXPECT_EQ(presenter->views.size(), 2u);
  EXPECT_LE(presenter->uploads.size(), 2u);
  a.frame.dirty = true;
  // Counted afresh here, so the check holds whatever the frame before uploaded.
  const std::size_t before = presenter->uploads.size();
  draw::redraw(a);
  EXPECT_EQ(presenter->uploads.size(), before + 1);
}

TEST_F(DrawFrame, DoesNothingWithoutAWindowOfSomeSize) {
  for (const shell::PixelSize size : {shell::PixelSize{0, 400}, shell::PixelSize{640, 0}}) {
    window->size = size;
    draw::redraw(a);
  }
  EXPECT_TRUE(presenter->uploads.empty());
  EXPECT_TRUE(presenter->views.empty());
  // The flag stays set, so the frame is still owed once the window has a size.
  EXPECT_TRUE(a.frame.dirty);
}

// While a menu is up the game stands still: its clock does not move.
TEST_F(DrawFrame, LeavesTheGameStillWhileSomethingModalIsUp) {
  a.screens.menu.emplace();
  a.screens.menu->kind = MenuKind::Main;
  // One frame runs before the ticks are read, so that the loop measures only the half second
  // passing under the menu.
  draw::redraw(a);
  const std::uint32_t ticks = a.services.game->clock.ticks;
  for (int i = 0; i < 5; ++i) {
    clock->at += std::chrono::milliseconds(100);
    draw::redraw(a);
  }
  EXPECT_EQ(a.services.game->clock.ticks, ticks);
  // The menu object stays in place; its kind alone decides whether the game is held.
  a.screens.menu->kind = MenuKind::Closed;
  for (int i = 0; i < 5; ++i) {
    clock->at += std::chrono::milliseconds(100);
    draw::redraw(a);
  }
  EXPECT_GT(a.services.game->clock.ticks, ticks);
}

TEST(Draw, RoundsViewSidesUpToWholeBlocksOf32) {
  // A negative side gives 0, and a huge one stops at 2147483616, which is 67108863 x 32, the
  // largest multiple of 32 that fits the signed 32-bit result.
  const std::pair<double, std::int32_t> cases[] = {
      {0, 0}, {1, 32}, {32, 32}, {32.5, 64}, {322, 352}, {-5, 0}, {1e12, 2147483616}};
  for (const auto& [side, rounded] : cases) EXPECT_EQ(draw::round32(side), rounded) << side;
}

}  // namespace
