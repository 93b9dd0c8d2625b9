/*
 * Carries out blasts and the effect of the player's aimed pick, both of which hurt through damage.
 * targeted_effect sorts the pick: an undead one sends the blow on to every living undead near the
 * Avatar, while another actor is struck alone and by chance. The flash and thunder come last, and
 * not at all when nobody was struck. Ghosts struck within range of a charm also leave a spark and
 * light it.
 */
#include "tqengine/src/combat/explode.hpp"

#include <optional>

#include "tqengine/src/combat/blast.hpp"
#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/reactions.hpp"
#include "tqengine/src/combat/turns.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/touching.hpp"

namespace combat {

namespace {

// Contains the bit 0x0008, which die reads as a death without revival.
constexpr std::uint16_t kBoltType = 0x00A8;
constexpr std::uint32_t kGhostShape = 411;
constexpr std::uint32_t kSparkShape = 480;
constexpr std::uint16_t kLightningBolt = 0x0E1;

const NpcStats* living_stats(const Game& g, ItemNumber n) {
  const NpcStats* s = world::stats_of(g.npc_stats, n);
  return s && !s->dead ? s : nullptr;
}

bool undead_shape(std::uint32_t shape) {
  const CreatureType* row = creature_type(shape);
  return row && (row->defence_flags & defence::kUndead) != 0;
}

// The lightning's flash and thunder; without scripts only the draw is taken.
void flash(Game& g) {
  if (g.scripts) game::call_intrinsic(g, kLightningBolt, {});
  const std::uint32_t r = g.world.rng.next();
  static constexpr std::uint16_t kThunder[] = {91, 94, 96};
  if (g.scripts) game::post_event(g, {GameEvent::Sound{.sound = kThunder[r % 3], .item = kAvatar}});
}

// A ghost struck near a charm leaves a spark where it stood and lights the
// charm.
void spark_at_ghost(Game& g, ItemNumber ghost, ItemNumber charm) {
  // Runs after the blow, so a ghost that has already left the World leaves no spark and does not
  // light the charm.
  const auto record = world::stored_record(g.world, ghost);
  if (!record || record->shape != kGhostShape) return;
  const game::timers::SpriteSpec spark{
      kSparkShape, 0, 9, 1, 1, 0, {record->x, record->y, record->z}};
  game::timers::start_sprite(g, spark);
  if (auto lit = world::stored_record(g.world, charm)) {
    lit->frame = 1;
    world::set_record_of(g.world, *g.world_data, charm, *lit);
  }
}

// Strikes every living undead around the Avatar with the picked one's hit
// points; true when one was struck.
bool strike_undead(Game& g, std::int32_t amount, const Item& avatar) {
  // The stored position is the far corner of the box, so these are the Avatar's extents in x and
  // y.
  const std::int32_t w = avatar.stored.x - avatar.x0;
  const std::int32_t d = avatar.stored.y - avatar.y0;
  const std::int32_t x = avatar.stored.x;
  const std::int32_t y = avatar.stored.y;
  // Looked up once before the blows, and over a wider range (2048) than the undead (768).
  const std::optional<ItemNumber> charm =
      world::first_of_shape_289(g.world, actors::nearby(g.world, x, y, 2048, w, d, false));
  bool struck = false;
  for (const ItemNumber m : actors::nearby(g.world, x, y, 768, w, d, false)) {
    if (m == kAvatar || !is_actor(g, m) || !living_stats(g, m)) continue;
    if (!undead_shape(world::find(g.world, m)->stored.shape)) continue;
    damage(g, m, kAvatar, direction_to(g, kAvatar, m), amount, kBoltType);
    struck = true;
    if (charm) spark_at_ghost(g, m, *charm);
  }
  return struck;
}

}  // namespace

void explode(Game& g, ItemNumber n, bool destroy) { blast(g, n, destroy, &damage); }

void targeted_effect(Game& g, ItemNumber picked) {
  if (picked == kAvatar || !is_actor(g, picked)) return;
  const NpcStats* stats = world::stats_of(g.npc_stats, picked);
  const Item* avatar = world::find(g.world, kAvatar);
  if (!stats || !avatar) return;
  // Copied before any blow lands, as the picked actor may itself be struck: a pick with 30 hit
  // points deals 30 to each undead.
  const std::int32_t amount = stats->hit_points;
  if (undead_shape(world::find(g.world, picked)->stored.shape)) {
    if (!strike_undead(g, amount, *avatar)) return;
  } else {
    // These tests come before the draw, so an actor that cannot be struck uses up no random
    // number.
    if (stats->dead || stats->immortal || stats->flag_a0 /* unhurt */) return;
    if (g.world.rng.next() % 10 != 0) return;
    damage(g, picked, kAvatar, direction_to(g, kAvatar, picked), amount, kBoltType);
  }
  flash(g);
}

}  // namespace combat
