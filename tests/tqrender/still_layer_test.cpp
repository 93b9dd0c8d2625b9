#include "tqrender/src/still_layer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tests/tqrender/fresh_paint.hpp"
#include "tests/tqrender/keyed_owners.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqrender/src/paint.hpp"

namespace {

using support::FramePicture;

constexpr std::uint32_t kLayerW = 125;  // blocks of 8 do not fill a row
constexpr std::uint32_t kLayerH = 80;

// A crowded little view where a third of the items are scenery that steps
// every tick, among posts, half-see-through panes and the invisible
// Avatar's shimmer, drawn kept from frame to frame at sprite scales 1 and 2
// (whose smoothed edges blend) while the view stands, steps and jumps and
// still items move, come and go; and again with the sprite cache over its
// budget, so that every paint lets go the frames the one before did not
// use and makes them again when they come back. Every frame must come out
// as a fresh painter paints it on a clear canvas, most of them through the
// still layer with its picture kept.
TEST(StillLayer, EveryFrameMatchesAFreshPaint) {
  constexpr std::uint32_t kGround = 10, kPost = 11, kPane = 12, kPebble = 13;
  constexpr std::uint32_t kFlame = 20, kWater = 21, kRests = 22;
  support::WorldBuilder b;
  b.shape_frames(kGround, {.x_size = 2, .y_size = 2}, {standing(40, 20, 30)});
  b.shape_frames(kPost, {.x_size = 1, .y_size = 1, .z_size = 4}, {standing(8, 40, 60)});
  FramePicture pane = standing(18, 24, 90);
  for (std::uint32_t y = 2; y < 22; ++y) {
    for (std::uint32_t x = 2; x < 16; ++x) pane.set(x, y, palette::kFirstTranslucent);
  }
  b.shape_frames(kPane, {.flags = shapeflag::kTranslucent, .x_size = 1, .y_size = 1, .z_size = 3},
                 {pane});
  b.shape_frames(kPebble, {.x_size = 1, .y_size = 1, .z_size = 1}, {standing(6, 6, 110)});
  const std::vector<FramePicture> frames = {standing(8, 12, 140), standing(14, 18, 170),
                                            standing(6, 10, 200)};
  const auto stepping = [](std::uint8_t kind, std::uint8_t period) {
    return ShapeInfo{
        .x_size = 1, .y_size = 1, .z_size = 2, .anim_kind = kind, .anim_period = period};
  };
  b.shape_frames(kFlame, stepping(1, 1), frames);
  b.shape_frames(kWater, stepping(1, 4), frames);
  b.shape_frames(kRests, stepping(6, 1), frames);
  Palette palette;
  ColourTransforms transforms;
  grey_colours(palette, transforms);
  transforms.colours[0] = {220, 120, 40, 128};  // the panes' half-covering orange
  b.floor(kGround, -4, 18);
  std::mt19937 rng(5);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  b.scatter({kFlame, kWater, kRests}, {.count = 160, .extent = 900, .step = 8, .steps = 3}, rng);
  std::vector<ItemNumber> still;
  for (int i = 0; i < 90; ++i)
    still.push_back(b.add(i % 3 == 0 ? kPane : kPost, pick(0, 900), pick(0, 900), 0));
  b.npc(kAvatar, kPebble, 300, 300, 0);
  std::vector<ShapeInfo> infos(kPane + 1);
  infos[kPane].flags = shapeflag::kTranslucent;
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  const struct {
    std::uint32_t scale;
    std::uint64_t budget;
  } runs[] = {{1, sprite::kCacheBudget}, {2, sprite::kCacheBudget}, {1, 0}, {2, 0}};
  for (const auto [scale, budget] : runs) {
    SpriteCache cache = cache_at(scale);
    cache.budget = budget;
    Painter p = painter::make();
    KeptPaint kept;
    Bytes px(std::size_t{kLayerW} * kLayerH * 4, 7);
    std::int32_t cx = 60, cy = 90;
    std::uint32_t layered = 0;
    constexpr std::uint32_t kFrames = 120;
    for (std::uint32_t tick = 0; tick < kFrames; ++tick) {
      const int roll = pick(0, 19);
      if (roll == 0) cx += pick(-300, 300);  // a jump
      // Steps drift south, then north, far enough that the picture's
      // pixels run out of their store's room.
      if (roll > 0 && roll < 8) cx += pick(-4, 4), cy += pick(-3, 3) + (tick % 60 < 30 ? 3 : -3);
      if (roll == 8) {
        const ItemNumber n = still[static_cast<std::size_t>(pick(0, 89))];
        if (auto r = world::stored_record(b.world(), n)) {
          r->x += pick(-16, 16);
          world::set_record_of(b.world(), b.data(), n, *r);
        }
      }
      if (roll == 9) world::remove_item(b.world(), still[static_cast<std::size_t>(pick(0, 89))]);
      if (roll == 10)
        still.push_back(b.add(kPane, cx * 4 + pick(0, 300), cy * 4 + pick(0, 300), 0));
      step_avatar(b, pick(-6, 6), tick % 30 < 15);
      scenery::tick(b.world(), b.data(), tick);
      Canvas canvas = *canvas::make(px, kLayerW, kLayerH);
      painter::paint(p, b.data(), source, b.world(), cache, cx, cy, canvas, {}, &kept);
      layered += p.still.on ? 1 : 0;
      const Bytes fresh = fresh_paint(b, source, cache, cx, cy, kLayerW, kLayerH).pixels;
      ASSERT_EQ(px, fresh) << "scale " << scale << ", budget " << budget << ", tick " << tick;
      // A second frame before the next tick, the view standing, keeps it.
      if (roll != 11) continue;
      painter::paint(p, b.data(), source, b.world(), cache, cx, cy, canvas, {}, &kept);
      ASSERT_EQ(px, fresh) << "scale " << scale << ", budget " << budget << ", again at tick "
                           << tick;
    }
    EXPECT_GT(layered, kFrames / 2) << "scale " << scale << ", budget " << budget;
    EXPECT_GT(kept.repaints, kFrames / 2) << "scale " << scale << ", budget " << budget;
  }
}

// The picture moved by steps of the view as the kept paint moves a canvas:
// every pixel a step does not uncover shows the one that lay at its place
// plus the step, also where a row of the picture ends on the store's next
// and when the origin runs out of the store and the pixels move back to
// its middle. The uncovered pixels get new words, as a repaint would.
TEST(StillLayer, AStepMovesThePictureAsAShiftWould) {
  constexpr std::int64_t kW = 24, kH = 16;
  struct Case {
    std::string what;
    std::int64_t dx, dy;
    int steps;
  };
  const std::vector<Case> cases = {{"south-east", 1, 3, 12}, {"north-west", -2, -3, 12},
                                   {"east", 5, 0, 40},       {"west", -7, 0, 40},
                                   {"far south", 3, 15, 4},  {"far north-west", -23, -15, 4}};
  for (const Case& c : cases) {
    StillLayer layer;
    Bytes px(kW * kH * 4);
    const Canvas like = *canvas::make(px, kW, kH);
    Canvas picture = still_layer::still_canvas(layer, like, {});
    std::uint32_t next_word = 1;
    std::vector<std::uint32_t> want(kW * kH);
    const auto put = [&](std::int64_t at, std::uint32_t word) {
      want[static_cast<std::size_t>(at)] = word;
      std::memcpy(picture.buffer.data() + at * 4, &word, 4);
      picture.owners[at] = word;
    };
    for (std::int64_t at = 0; at < kW * kH; ++at) put(at, next_word++);
    bool moved_pixels = false;
    for (int i = 0; i < c.steps; ++i) {
      const auto before = static_cast<std::int64_t>(layer.origin);
      picture = still_layer::step(layer, c.dx, c.dy);
      moved_pixels |= static_cast<std::int64_t>(layer.origin) != before + c.dy * kW + c.dx;
      const std::vector<std::uint32_t> old = want;
      for (std::int64_t y = 0; y < kH; ++y) {
        for (std::int64_t x = 0; x < kW; ++x) {
          const std::int64_t ox = x + c.dx, oy = y + c.dy;
          if (ox < 0 || ox >= kW || oy < 0 || oy >= kH) {
            put(y * kW + x, next_word++);
          } else {
            want[static_cast<std::size_t>(y * kW + x)] =
                old[static_cast<std::size_t>(oy * kW + ox)];
          }
        }
      }
      for (std::int64_t at = 0; at < kW * kH; ++at) {
        std::uint32_t word;
        std::memcpy(&word, picture.buffer.data() + at * 4, 4);
        ASSERT_EQ(word, want[static_cast<std::size_t>(at)])
            << c.what << ", step " << i << ", pixel " << at;
        ASSERT_EQ(picture.owners[at], want[static_cast<std::size_t>(at)])
            << c.what << ", step " << i;
      }
    }
    EXPECT_TRUE(moved_pixels) << c.what << ": the walk runs out of the store's room";
  }
}

// Keys as give_keys hands them out: the still sprites whose pixels the
// picture keeps keep theirs, the rest rise between them; with no room
// between two kept keys every key is given anew, rising evenly.
TEST(StillLayer, KeepsTheKeysOfKeptSpritesAndGivesTheRestRoomBetweenThem) {
  struct Case {
    std::string what;
    std::vector<bool> animated;  // by position in the list
    std::vector<std::uint32_t>
        held;  // old keys of the kept still sprites, by still position; 0 none
    bool kept;
  };
  const std::vector<Case> cases = {
      {"the free between the kept", {false, true, false, false}, {100, 0, 900}, true},
      {"free before the first and after the last", {true, false, true}, {500}, true},
      {"no room between 5 and 6", {false, true, false}, {5, 6}, false},
      {"nothing kept", {false, false}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    StillLayer layer;
    std::vector<PlacedSprite> list(c.animated.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
      list[n].item = static_cast<std::uint32_t>(n);
      list[n].animated = c.animated[n];
    }
    Bytes px(16, 0);
    Canvas like = *canvas::make(px, 2, 2);
    still_layer::still_canvas(layer, like, list);
    for (std::size_t s = 0; s < c.held.size(); ++s) {
      if (c.held[s] == 0) continue;
      PlacedSprite old;
      old.key = c.held[s];
      layer.kept.drawn.push_back(old);
      layer.kept.matched.push_back(static_cast<std::uint32_t>(layer.kept.drawn.size() - 1));
      layer.kept.matched_at.push_back(static_cast<std::uint32_t>(s));
    }
    const bool held = !layer.kept.matched.empty();
    EXPECT_EQ(still_layer::give_keys(layer, list, held), c.kept && held) << c.what;
    for (std::size_t n = 1; n < list.size(); ++n)
      EXPECT_LT(list[n - 1].key, list[n].key) << c.what << ", position " << n;
    EXPECT_GT(list.front().key, 0u) << c.what;
    EXPECT_LT(list.back().key, StillLayer::kTop) << c.what;
    for (std::size_t s = 0; s < layer.still.size(); ++s) {
      EXPECT_EQ(layer.still[s].key, list[layer.at[s]].key) << c.what;
      if (c.kept && held && c.held[s] != 0) EXPECT_EQ(layer.still[s].key, c.held[s]) << c.what;
    }
  }
}

// One sprite over the plane, both halves: false when a pixel was left
// under a blend's or a remap's owner.
bool draw_over(Canvas& c, const Sprite& sprite, std::int32_t x, std::int32_t y,
               const canvas::OwnerPlane& plane, std::uint32_t owner) {
  std::vector<canvas::PendingRun> runs;
  canvas::SpriteCursor cursor;
  canvas::gather_over(c, sprite, x, y, plane, owner, runs, cursor);
  return canvas::draw_gathered(c, runs, plane, owner);
}

// A canvas of another shape but as many pixels gets blocks of its own
// shape: a wide one has more blocks than a square one.
TEST(StillLayer, TakesTheShapeOfACanvasOfAsManyPixels) {
  StillLayer layer;
  for (const auto& [w, h] : {std::pair{16u, 16u}, std::pair{256u, 1u}, std::pair{16u, 16u}}) {
    Bytes px(std::size_t{w} * h * 4, 0);
    Canvas like = *canvas::make(px, w, h);
    const Canvas still = still_layer::still_canvas(layer, like, {});
    EXPECT_EQ(still.width, w);
    EXPECT_GE(layer.rows, h);
    EXPECT_EQ(layer.lowest.size(), std::size_t{(w + 7) / 8} * layer.rows) << w << " x " << h;
  }
}

// A still pixel drawn by a blend or a remap does not hide what lies under
// it: an animated sprite below it there is drawn nowhere and reported; one
// above every owner is drawn whole. Sprites 16 wide cross two blocks a row.
TEST(StillLayer, ASpriteOverOwnersIsDrawnOnlyAboveThemAndReportsSoftCover) {
  constexpr std::uint32_t kW = 16, kH = 8;
  Bytes px(kW * kH * 4, 0);
  Canvas c = *canvas::make(px, kW, kH);
  // The left half a copy of key 10, the right half a blend of key 30.
  KeyedOwners owners(kW, kH);
  for (std::size_t i = 0; i < owners.words.size(); ++i)
    owners.words[i] = i % kW < kW / 2 ? own(10) : own(30) | 1;
  const canvas::OwnerPlane plane = owners.plane();
  const Sprite whole = sprite::make(Bytes(kW * kH * 4, 255), kW, kH, 0, 0);
  EXPECT_TRUE(draw_over(c, whole, 0, 0, plane, own(40)));
  EXPECT_EQ(px, Bytes(kW * kH * 4, 255)) << "above every owner: drawn whole";
  std::fill(px.begin(), px.end(), 0);
  EXPECT_FALSE(draw_over(c, whole, 0, 0, plane, own(20)));
  for (std::size_t i = 0; i < kW * kH; ++i)
    EXPECT_EQ(px[i * 4], i % kW < kW / 2 ? 255 : 0) << "pixel " << i;
  std::fill(px.begin(), px.end(), 0);
  EXPECT_FALSE(draw_over(c, whole, 0, 0, plane, own(5)))
      << "below a blend too, though the copied half is passed over by its block";
  const Sprite left = sprite::make(Bytes(kW / 2 * kH * 4, 255), kW / 2, kH, 0, 0);
  EXPECT_TRUE(draw_over(c, left, 0, 0, plane, own(5)));
  EXPECT_EQ(px, Bytes(kW * kH * 4, 0)) << "below copied owners only: hidden, nothing to report";
}

// The same for a sprite's half-see-through pixels, which are blended one
// at a time rather than copied in runs.
TEST(StillLayer, APartialPixelOverOwnersIsBlendedOnlyAboveThemAndReportsSoftCover) {
  constexpr std::uint32_t kW = 16;
  KeyedOwners owners(kW, 1);
  for (std::uint32_t x = 0; x < kW; ++x) owners.words[x] = x < kW / 2 ? own(10) : own(30) | 1;
  const canvas::OwnerPlane plane = owners.plane();
  Bytes glass(kW * 4);
  for (std::size_t i = 0; i < kW; ++i) glass[i * 4] = glass[i * 4 + 3] = 128;
  const Sprite pane = sprite::make(glass, kW, 1, 0, 0);
  const Sprite half =
      sprite::make(Bytes(glass.begin(), glass.begin() + kW / 2 * 4), kW / 2, 1, 0, 0);
  const struct {
    const Sprite* sprite;
    std::uint32_t key;
    bool reported;
    std::uint32_t shown;  // the first pixels blended, the rest left
  } cases[] = {{&pane, 40, false, kW}, {&pane, 20, true, kW / 2}, {&half, 5, false, 0}};
  for (const auto& c : cases) {
    Bytes px(kW * 4, 0);
    Canvas canvas = *canvas::make(px, kW, 1);
    EXPECT_EQ(draw_over(canvas, *c.sprite, 0, 0, plane, own(c.key)), !c.reported) << c.key;
    for (std::uint32_t x = 0; x < kW; ++x)
      EXPECT_EQ(px[x * 4] != 0, x < c.shown) << "key " << c.key << ", pixel " << x;
  }
}

// A picture whose rows start part way along the store's: a run that
// crosses the end of a store row reads the blocks of the next one, though
// the blocks of 8 do not fill a row of 12.
TEST(StillLayer, ARunPastTheEndOfTheStoresRowIsSeenOnTheNext) {
  constexpr std::uint32_t kW = 12, kRows = 3, kOrigin = 9;
  std::vector<std::uint32_t> store(kW * kRows, own(50));
  store[kW + 8] = own(10);  // the picture's last pixel of row 0
  Bytes store_px(store.size() * 4);
  Canvas store_canvas = *canvas::make(store_px, kW, kRows);
  store_canvas.owners = store.data();
  std::vector<std::uint16_t> lowest(2 * kRows);
  canvas::find_lowest_owners(store_canvas, lowest, 0, 0, kW, kRows);
  const canvas::OwnerPlane plane{.owners = store.data() + kOrigin,
                                 .lowest = lowest.data(),
                                 .columns = 2,
                                 .width = kW,
                                 .first_row = 0,
                                 .first_column = kOrigin};
  Bytes px(kW * 4, 0);
  Canvas c = *canvas::make(px, kW, 1);
  const Sprite row = sprite::make(Bytes(kW * 4, 255), kW, 1, 0, 0);
  EXPECT_TRUE(draw_over(c, row, 0, 0, plane, own(20)));
  for (std::size_t x = 0; x < kW; ++x) EXPECT_EQ(px[x * 4], x == kW - 1 ? 255 : 0) << "pixel " << x;
}

// Each block's lowest owner by its top bits, a blend's or a remap's
// counting as 0, found again for the blocks a rectangle touches and for no
// other.
TEST(StillLayer, FindsTheLowestOwnerOfEachBlock) {
  KeyedOwners owners(20, 2);  // blocks of 8 words of a row: three a row, the last cut short
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) owners.words[y * 20 + x] = own(100 + x + 20 * y) + 2;
  }
  owners.words[1 * 20 + 19] = own(4);        // the last block's lowest
  owners.words[0 * 20 + 12] = own(900) | 1;  // a blend in the middle block
  owners.plane();
  EXPECT_EQ(owners.lowest, (std::vector<std::uint16_t>{100, 0, 116, 120, 128, 4}));
  owners.words[0] = own(2);
  owners.words[1 * 20 + 19] = own(999);
  Bytes px(20 * 2 * 4);
  Canvas c = *canvas::make(px, 20, 2);
  c.owners = owners.words.data();
  canvas::find_lowest_owners(c, owners.lowest, 3, 0, 5, 1);
  EXPECT_EQ(owners.lowest[0], 2u) << "the block the rectangle touches";
  EXPECT_EQ(owners.lowest[5], 4u) << "one it does not, as it was";
}

// Owners a block cannot tell apart, sharing its top bits: the runs over
// them are tested pixel by pixel, so a sprite shows above the one and not
// under the other.
TEST(StillLayer, OwnersABlockCannotTellApartAreToldApartByTheirPixels) {
  constexpr std::uint32_t kW = 16;
  KeyedOwners owners(kW, 1);
  for (std::uint32_t x = 0; x < kW; ++x) owners.words[x] = own(10) + (x < kW / 2 ? 8 : 2);
  const canvas::OwnerPlane plane = owners.plane();
  const Sprite row = sprite::make(Bytes(kW * 4, 255), kW, 1, 0, 0);
  Bytes px(kW * 4, 0);
  Canvas c = *canvas::make(px, kW, 1);
  EXPECT_TRUE(draw_over(c, row, 0, 0, plane, own(10) + 4));
  for (std::uint32_t x = 0; x < kW; ++x)
    EXPECT_EQ(px[x * 4], x < kW / 2 ? 0 : 255) << "pixel " << x;
}

// A sprite gathered band by band finds the same runs and partial pixels
// whether the cursor comes from the band above, is fresh, or was left by
// another sprite or band: one that does not fit is searched past.
TEST(StillLayer, AGatherTakenUpFromAnyCursorFindsTheBandsRuns) {
  constexpr std::uint32_t kW = 8, kH = 12, kBand = 4;
  Bytes picture(kW * kH * 4, 255);
  for (std::uint32_t i = 0; i < kW * kH; ++i) {
    const std::uint32_t x = i % kW, y = i / kW;
    picture[i * 4 + 3] = (x + y) % 5 == 0 ? 0 : (x * y) % 7 == 3 ? 128 : 255;
  }
  const Sprite sprite = sprite::make(picture, kW, kH, 0, 0);
  ASSERT_FALSE(sprite.partials.empty());
  KeyedOwners owners(kW, kH);
  const canvas::OwnerPlane plane = owners.plane();
  Bytes px(kW * kH * 4);
  Canvas c = *canvas::make(px, kW, kH);
  using Found = std::vector<std::tuple<const std::uint8_t*, std::size_t, std::size_t>>;
  const auto gather = [&](std::uint32_t top, canvas::SpriteCursor& cursor) {
    c.band_top = top;
    c.band_bottom = top + kBand;
    std::vector<canvas::PendingRun> runs;
    canvas::gather_over(c, sprite, 0, 0, plane, own(5), runs, cursor);
    Found found;
    for (const canvas::PendingRun& r : runs) found.emplace_back(r.src, r.at, r.count);
    return found;
  };
  canvas::SpriteCursor carried;
  for (std::uint32_t top = 0; top < kH; top += kBand) {
    canvas::SpriteCursor fresh;
    const Found want = gather(top, fresh);
    ASSERT_FALSE(want.empty());
    for (const auto& [src, at, count] : want) EXPECT_EQ(at / kW / kBand, top / kBand) << at;
    EXPECT_EQ(gather(top, carried), want) << "carried to band " << top;
    const canvas::SpriteCursor band_end = carried;
    for (const canvas::SpriteCursor odd :
         {canvas::SpriteCursor{1, 1}, canvas::SpriteCursor{999, 999},
          canvas::SpriteCursor{UINT32_MAX, 0}}) {
      canvas::SpriteCursor stale = odd;
      EXPECT_EQ(gather(top, stale), want) << "band " << top << " from " << odd.run;
      EXPECT_EQ(stale.run, band_end.run) << "left where the band ends";
      EXPECT_EQ(stale.partial, band_end.partial);
    }
  }
  EXPECT_EQ(carried.run, sprite.runs.size());
  EXPECT_EQ(carried.partial, sprite.partials.size());
}

}  // namespace
