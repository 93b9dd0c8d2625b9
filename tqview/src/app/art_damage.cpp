#include "tqview/src/app/art_damage.hpp"

#include <fmt/format.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "tqview/src/ui/text_layer.hpp"

namespace draw {

namespace {

constexpr std::string_view kShapeArchive = "STATIC/TQSHAPES.FLX";
constexpr std::string_view kToast =
    "The shapes (STATIC/TQSHAPES.FLX) are damaged: what can't be read isn't drawn.";

}  // namespace

void report_art_damage(App& a, std::ostream& errors) {
  std::optional<SpriteDamage> met = sprite::take_damage(a.services.world_cache);
  if (auto ui = sprite::take_damage(a.services.ui_cache); !met) met = std::move(ui);
  if (!met || a.frame.art_damage_told) return;
  a.frame.art_damage_told = true;
  errors << fmt::format("can't read shape {} frame {} of {} ({}); what can't be read isn't drawn\n",
                        met->key.shape, met->key.frame, kShapeArchive, met->reason);
  a.frame.dirty = true;
  if (!a.services.text || !a.services.game || !a.services.game->data) return;
  ui::toast(*a.services.text, kToast, a.services.game->data->palette, a.services.clock->now());
}

}  // namespace draw
