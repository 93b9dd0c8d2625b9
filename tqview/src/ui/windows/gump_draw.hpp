#pragma once
// Drawing the item windows each paint: the windows with their items, a
// paperdoll's statistics and the bars window.

#include <cstdint>

#include "tqdata/src/palette.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/records/menu.hpp"
#include "tqview/src/ui/records/text_layer.hpp"

// What the windows are drawn from besides their art.
struct GumpFrame {
  const Game* game = nullptr;
  const UiLayer* text = nullptr;  // its game fonts set the statistics
  std::int32_t scale = 1;         // the interface scale
  bool button_down = false;       // the paperdoll's button is held
};

// The paperdoll's seven rows.
struct GumpStats {
  std::int32_t strength = 0;
  std::int32_t intelligence = 0;
  std::int32_t dexterity = 0;
  std::int32_t armour = 0;
  std::int32_t hit_points = 0;
  std::int32_t mana = 0;
  std::int32_t weight = 0;
};

namespace gumps {

void draw(const GumpList& list, Canvas& canvas, MenuArt& art, SpriteCache& sprites,
          const GumpFrame& frame);
void draw_stats(Canvas& canvas, MenuArt& art, std::int32_t scale, const UiLayer& text,
                const Palette& palette, const GumpStats& stats, std::int32_t x, std::int32_t y,
                bool button_down);
// The Avatar's hit points and mana against their maxima.
void draw_bars(const GumpList& list, Canvas& canvas, MenuArt& art, const Palette& palette,
               std::int32_t scale, std::int32_t hits, std::int32_t hits_max, std::int32_t mana,
               std::int32_t mana_max);

}  // namespace gumps
