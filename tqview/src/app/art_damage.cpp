/*
 * Reports unreadable shape art from two places, the index check and the look into the sprite
 * caches after a paint. Both end in tell, whose flag lets the first find through and silences the
 * rest. The line goes to the error stream, the toast to the player.
 */
#include "tqview/src/app/art_damage.hpp"

#include <fmt/format.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "tqdata/src/shape_damage.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace draw {

namespace {

constexpr std::string_view kShapeArchive = "STATIC/TQSHAPES.FLX";
constexpr std::string_view kToast =
    "The shapes (STATIC/TQSHAPES.FLX) are damaged: what can't be read isn't drawn.";

// The line and the toast, once a run.
void tell(App& a, std::ostream& errors, std::string_view what, std::string_view reason) {
  if (a.frame.art_damage_told) return;
  // Set before the toast is tried: without text or game data the line is all the run gets.
  a.frame.art_damage_told = true;
  errors << fmt::format("can't read {} of {} ({}); what can't be read isn't drawn\n", what,
                        kShapeArchive, reason);
  a.frame.dirty = true;
  if (!a.services.text || !a.services.game || !a.services.game->data) return;
  ui::toast(*a.services.text, kToast, a.services.game->data->palette, a.services.clock->now());
}

}  // namespace

void report_art_damage(App& a, std::ostream& errors) {
  std::optional<SpriteDamage> met = sprite::take_damage(a.services.world_cache);
  // The interface cache is asked even when the world's had damage; the world's find wins.
  if (auto ui = sprite::take_damage(a.services.ui_cache); !met) met = std::move(ui);
  if (!met) return;
  tell(a, errors, fmt::format("shape {} frame {}", met->key.shape, met->key.frame), met->reason);
}

void check_shape_archive(App& a, std::ostream& errors) {
  if (!a.services.game || !a.services.game->data) return;
  const ShapeArchive& shapes = a.services.game->data->shapes;
  for (std::uint32_t n = 0; n < shapes.archive.count(); ++n) {
    if (!shape::cut_off(shapes.archive, n)) continue;
    tell(a, errors, fmt::format("shape {}", n), shape::kCutOff);
    return;
  }
}

}  // namespace draw
