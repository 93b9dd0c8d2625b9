/*
 * Condenses the App's state into one small record and passes it to the presence service if there
 * is one. The record keeps its defaults when the game, the Avatar's statistics or the option is
 * lacking.
 */
#include "tqview/src/ui/screens/presence.hpp"

#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace ui {

namespace {

constexpr std::size_t kAvatar = 1;

// The order of the tests is the priority, the first match winning: death outranks a film, and an
// open readable (3) outranks a question (2) shown with it.
std::uint8_t activity_kind(const App& a, const Game& g) {
  const Screens& s = a.screens;
  if (g.flags.avatar_dead != 0) return 6;
  if (s.film) return 5;
  if (screens::menu_open(s) || s.panel || s.credits || s.slider) return 4;
  const auto& text = a.services.text;
  if (text && ui::readable_count(*text) > 0) return 3;
  if (text && ui::question_count(*text) > 0) return 2;
  return game::avatar_in_combat(g) ? 1 : 0;
}

}  // namespace

PresenceSnapshot presence_of(const App& a) {
  PresenceSnapshot s;
  const auto& game = a.services.game;
  if (!game || game->npc_stats.size() <= kAvatar || !a.options.rich_presence) return s;
  const NpcStats& avatar = game->npc_stats[kAvatar];
  s.map = game->world.map();
  s.hit_points = static_cast<std::uint16_t>(avatar.hit_points);
  s.hit_points_max = static_cast<std::uint16_t>(2 * avatar.strength);
  s.mana = static_cast<std::uint16_t>(avatar.mana);
  s.mana_max = static_cast<std::uint16_t>(2 * avatar.intelligence);
  s.kind = activity_kind(a, *game);
  return s;
}

void presence_snapshot(App& a) {
  if (a.services.presence) presence::send(*a.services.presence, presence_of(a));
}

}  // namespace ui
