/*
 * Paints the item windows with their contents, the statistics on a paperdoll and the bars window.
 * draw goes through the window list from first to last, so a later window covers an earlier one,
 * and in each puts down the gump, then the statistics, then the items. Positions are laid out in
 * interface pixels and the scale is applied as each piece reaches the canvas. The game and the
 * window list are only read; hit testing in gump_hits.cpp depends on the same order and offsets.
 */
#include "tqview/src/ui/windows/gump_draw.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "tqdata/src/font.hpp"
#include "tqengine/src/items/carry.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/measures.hpp"
#include "tqrender/src/text.hpp"
#include "tqview/src/ui/windows/art.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"
#include "tqview/src/ui/windows/gumps.hpp"

namespace gumps {

namespace {

constexpr std::uint32_t kLabelFont = 0;
constexpr std::uint32_t kValueFont = 12;
constexpr std::int32_t kBarBase = 40;
constexpr std::int32_t kBarHeight = 28;

// Three stripes side by side that make up one bar: x counts from the window's left edge, and
// colour is the palette index of each stripe. The steps of 2 in x match the stripe width used in
// draw_bars.
struct BarColumns {
  std::array<std::int32_t, 3> x;
  std::array<std::uint8_t, 3> colour;
};
constexpr BarColumns kHitsColumns{{12, 14, 16}, {41, 39, 37}};
constexpr BarColumns kManaColumns{{26, 28, 30}, {138, 139, 141}};

// Packs the channels from the lowest byte up with a full top byte: 1, 2, 3 becomes 0xFF030201.
std::uint32_t opaque(const Palette& palette, std::uint8_t index) {
  const std::uint8_t* c = palette.colour(index);
  return std::uint32_t{c[0]} | std::uint32_t{c[1]} << 8 | std::uint32_t{c[2]} << 16 | 0xFF000000u;
}

void draw_text(Canvas& canvas, std::int32_t scale, const UiLayer& text, const Palette& palette,
               std::uint32_t font, const std::string& line, std::int32_t x_of_width,
               std::int32_t centre, bool centred) {
  const auto image = font::render_text(text.fonts, font, {line}, palette);
  if (!image) return;
  // The cap keeps the sizes positive as signed numbers and the sums below small.
  const auto w = static_cast<std::int32_t>(std::min<std::uint32_t>(image->width, 1u << 20));
  const auto h = static_cast<std::int32_t>(std::min<std::uint32_t>(image->height, 1u << 20));
  const std::int32_t left = centred ? x_of_width - w / 2 : x_of_width - w;
  text::draw_scaled(canvas, scale, *image, left, centre - h / 2);
}

// Adding 9 first rounds up: 10 gives 1 and 11 gives 2.
std::int32_t rounded_up_tenths(std::uint64_t v) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>((v + 9) / 10, INT32_MAX));
}

// The weight and armour rows: the Avatar's own reckoning, or its
// contents and creature type for any other NPC.
GumpStats stats_of(const Game& g, ItemNumber npc) {
  // The index is not checked here; draw asks only for holders below npc_stats.size().
  const NpcStats& s = g.npc_stats[npc];
  GumpStats out{s.strength, s.intelligence, s.dexterity, 0, s.hit_points, s.mana, 0};
  if (npc == kAvatar) {
    out.weight =
        static_cast<std::int32_t>(std::min<std::uint32_t>(items::burden(g).weight, INT32_MAX));
    out.armour = game::avatar_armour_total(g);
    return out;
  }
  // Summed in 64 bits and rounded once at the end, so that many light items do not each round up
  // to a whole unit.
  std::uint64_t sum = 0;
  for (const ItemNumber n : contents::children_of(g.world, npc))
    sum += contents::weight(*g.world_data, g.world, n);
  out.weight = rounded_up_tenths(sum);
  // Armour stays 0 when there is no stored record or no creature type for its shape.
  if (const auto stored = world::stored_record(g.world, npc)) {
    if (const combat::CreatureType* t = combat::creature_type(stored->shape))
      out.armour = t->armour;
  }
  return out;
}

void draw_items(const GumpRecord& r, Canvas& canvas, const MenuArt& art, SpriteCache& sprites,
                const Game& g, bool editor, std::int32_t scale) {
  const GameData& d = *g.data;
  const SpriteSource source{d.shapes, d.palette, d.transforms, d.shape_info};
  for (const ItemNumber n : items(r.shape, r.item, *g.world_data, g.world, editor)) {
    const auto stored = world::stored_record(g.world, n);
    if (!stored) continue;
    const ItemPlacement p = item_pos(r, *g.world_data, art, *stored);
    if (!p.drawn) continue;
    const bool mirrored = (stored->flags & itemflag::kMirrored) != 0;
    const SpriteRef s = sprite::cache_get(sprites, source, stored->shape, p.frame, mirrored);
    if (!s) continue;
    // Worked out in 64 bits, so an item placed too far out for the canvas coordinates is left out
    // instead of wrapping round.
    const std::int64_t x = std::int64_t{p.x} * scale - s->hotspot_x;
    const std::int64_t y = std::int64_t{p.y} * scale - s->hotspot_y;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
    canvas::draw_sprite(canvas, *s, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  }
}

}  // namespace

void draw(const GumpList& list, Canvas& canvas, MenuArt& art, SpriteCache& sprites,
          const GumpFrame& frame) {
  const Game* g = frame.game;
  const bool items_known = g && g->data && g->world_data;
  for (const GumpRecord& r : list.windows) {
    // A window with a negative shape has no gump to draw, yet its items are still drawn below.
    if (r.shape >= 0)
      art::draw_shape(art, canvas, static_cast<std::uint32_t>(r.shape), 0, r.x, r.y, 1, false);
    // Without the game's data the loop still draws the bare gumps.
    if (!items_known) continue;
    if (r.shape == kPaperdoll && r.item < g->npc_stats.size() && frame.text) {
      draw_stats(canvas, art, frame.scale, *frame.text, g->data->palette, stats_of(*g, r.item), r.x,
                 r.y, frame.button_down);
    }
    draw_items(r, canvas, art, sprites, *g, list.editor, frame.scale);
  }
}

void draw_stats(Canvas& canvas, MenuArt& art, std::int32_t scale, const UiLayer& text,
                const Palette& palette, const GumpStats& stats, std::int32_t x, std::int32_t y,
                bool button_down) {
  static constexpr std::array<const char*, 7> kLabels{"STR",  "INT",  "DEX", "ARMR",
                                                      "HITS", "MANA", "WGHT"};
  // Paired with kLabels by index, so both lists must keep the same order. Armour, hit points and
  // mana below zero show as 0.
  const std::array<std::int32_t, 7> values{stats.strength,
                                           stats.intelligence,
                                           stats.dexterity,
                                           std::max(stats.armour, 0),
                                           std::max(stats.hit_points, 0),
                                           std::max(stats.mana, 0),
                                           stats.weight};
  for (std::size_t m = 0; m < kLabels.size(); ++m) {
    // Rows lie 9 pixels apart, from y + 23 for the first to y + 77 for the seventh.
    const std::int32_t centre = y + 23 + 9 * static_cast<std::int32_t>(m);
    draw_text(canvas, scale, text, palette, kLabelFont, kLabels[m], x + 122, centre, false);
    draw_text(canvas, scale, text, palette, kValueFont, std::to_string(values[m]), x + 136, centre,
              true);
  }
  // window_hit in gump_hits.cpp tests a box from the same corner (81, 84), so the two have to move
  // together.
  art::draw_shape(art, canvas, kPaperdollButton, button_down ? 1 : 0, x + 81, y + 84, 1, false);
}

void draw_bars(const GumpList& list, Canvas& canvas, MenuArt& art, const Palette& palette,
               std::int32_t scale, std::int32_t hits, std::int32_t hits_max, std::int32_t mana,
               std::int32_t mana_max) {
  if (!list.bars_shown) return;
  // on_bars in gump_hits.cpp mirrors this zoom of 2 and the missing border ring.
  art::draw_shape(art, canvas, kBars, 0, list.bars_x, list.bars_y, 2, true);
  const auto bar = [&](std::int32_t value, std::int32_t maximum, const BarColumns& columns) {
    // A maximum of zero or less draws no bar, which also keeps the division below from dividing by
    // zero.
    if (maximum <= 0) return;
    const std::int64_t v = std::min(std::max(value, 0), maximum);
    // The value is held between 0 and the maximum, then truncated to whole pixels: 15 of 40 gives
    // 15 × 28 / 40 = 10, and 1 of 40 gives nothing. The 64-bit product cannot overflow.
    const auto height = static_cast<std::int32_t>(v * kBarHeight / maximum);
    const std::int32_t base = list.bars_y + kBarBase;
    for (std::size_t c = 0; c < 3; ++c) {
      // The base stays put and the top moves, so the bar fills upward.
      const ScreenRect rect{list.bars_x + columns.x[c], base - height, 2, height};
      text::fill_rect(canvas, scale, rect, opaque(palette, columns.colour[c]));
    }
  };
  bar(hits, hits_max, kHitsColumns);
  bar(mana, mana_max, kManaColumns);
}

}  // namespace gumps
