/*
 * Builds a test save by passing one Game through a chain of steps: start or load it, optionally
 * move the Avatar, give the kit, then save. Saving comes last, so an error in an earlier step ends
 * the command before the slot is written. The item records, their places in the bag and the map
 * lookup need no Game, while the giving and teleporting functions change the Game handed to them.
 */
#include "tqtool/src/kit.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "tqdata/src/shapeinfo.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/world.hpp"

namespace cli {

namespace {

constexpr float kSettleSeconds = 0.1f;
constexpr WorldPoint kBagPlace{40, 40, 0};
constexpr std::int16_t kKitHitPoints = 50;
constexpr std::int16_t kKitMana = 50;
constexpr std::uint8_t kKitAttribute = 25;

// Script flag bytes the kit sets: (byte, bits).
constexpr std::pair<std::size_t, std::uint8_t> kKitFlags[] = {{8, 0xC0}, {9, 0x1F}, {46, 0x80}};

// The grid inside the bag.
constexpr std::int32_t kGridLeft = 12;
constexpr std::int32_t kGridTop = 12;
constexpr std::int32_t kColumnStep = 9;
constexpr std::int32_t kRowStep = 7;
constexpr std::size_t kColumns = 8;
constexpr std::size_t kRows = 6;

// One run of kit records: a shape with its frames, one quality for all.
void add_run(std::vector<KitItem>& items, std::uint32_t shape,
             std::initializer_list<std::uint32_t> frames, std::uint16_t quality) {
  for (const std::uint32_t frame : frames) items.push_back({shape, frame, quality});
}

// The runs add up to 3 + 8 + 10 + 10 + 12 + 6 + 4 + 7 + 1 = 61 and must keep matching
// kKitItemCount. The copy at the end reports no mismatch: it would drop a surplus or leave records
// of shape 0 for a shortfall.
std::array<KitItem, kKitItemCount> make_kit_items() {
  std::vector<KitItem> items;
  add_run(items, 232, {0, 3, 4}, 0);
  add_run(items, 395, {0, 6, 8, 9, 10, 13, 14, 16}, 10);
  add_run(items, 746, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
  add_run(items, 396, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 0);
  // The twelve of shape 397 carry their place in the run in the high byte.
  const std::uint32_t frames_397[] = {0, 0, 0, 0, 3, 3, 3, 6, 6, 9, 9, 6};
  for (std::uint16_t n = 1; n <= 12; ++n) {
    // The third record gets 3 * 256 + 9 = 777: 3 in the high byte, 9 in the low one.
    items.push_back({397, frames_397[n - 1], static_cast<std::uint16_t>(n * 256 + 9)});
  }
  add_run(items, 398, {0, 2, 6, 10, 14, 18}, 10);
  add_run(items, 399, {0, 1, 2, 3}, 10);
  for (const std::uint16_t quality : {1, 50, 51, 52, 53, 54, 55})
    items.push_back({827, 0, quality});
  items.push_back({833, 0, 0});
  std::array<KitItem, kKitItemCount> out{};
  std::copy_n(items.begin(), std::min(items.size(), out.size()), out.begin());
  return out;
}

// The standard parse texts of an unsigned 32-bit decimal number.
ErrorResult<std::uint32_t> parse_from(std::string_view text) {
  if (text.empty()) return fail(Error("cannot parse integer from empty string"));
  // One leading plus is accepted; a second one, or a minus, fails as an invalid digit.
  const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return fail(Error("invalid digit found in string"));
  std::uint64_t value = 0;
  // All characters are checked before any value is built, so a long text with a letter in it
  // reports the invalid digit, not the size.
  for (const char c : digits) {
    if (c < '0' || c > '9') return fail(Error("invalid digit found in string"));
  }
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit stops the loop long before the 64-bit value could overflow.
    if (value > std::numeric_limits<std::uint32_t>::max())
      return fail(Error("number too large to fit in target type"));
  }
  return static_cast<std::uint32_t>(value);
}

std::string place_names() {
  std::vector<std::string_view> names;
  for (const KitPlace& p : kKitPlaces) names.push_back(p.name);
  return fmt::format("{}", fmt::join(names, ", "));
}

void raise_attributes(Game& g) {
  // Without a record for the Avatar the attributes stay as they are, and the rest of the kit is
  // still given.
  if (g.npc_stats.size() <= kAvatar) return;
  NpcStats& a = g.npc_stats[kAvatar];
  a.hit_points = kKitHitPoints;
  a.mana = kKitMana;
  a.strength = kKitAttribute;
  a.dexterity = kKitAttribute;
  a.intelligence = kKitAttribute;
}

void set_flags(Game& g) {
  if (!g.scripts) return;
  Bytes& bytes = g.scripts->machine.global_bytes;
  for (const auto& [byte, bits] : kKitFlags) {
    // The bits are added with OR, so those a loaded game has already set survive: 0x01 with 0xC0
    // becomes 0xC1. A byte past the end of the array is skipped.
    if (byte < bytes.size()) bytes[byte] = static_cast<std::uint8_t>(bytes[byte] | bits);
  }
}

// The first item directly inside the Avatar of the container family, else
// the Avatar itself.
ItemNumber bag_holder(const Game& g) {
  for (const ItemNumber n : contents::children(g.world, kAvatar)) {
    const Item* it = world::find(g.world, n);
    if (it != nullptr && g.world_data->info(it->stored.shape).family == family::kContainer)
      return n;
  }
  return kAvatar;
}

std::optional<ItemNumber> create_inside(Game& g, const KitItem& k, WorldPoint at,
                                        ItemNumber container) {
  StoredItem s;
  s.x = at.x;
  s.y = at.y;
  s.z = at.z;
  s.shape = k.shape;
  s.frame = k.frame;
  s.quality = k.quality;
  return world::create_item(g.world, *g.world_data, s, container);
}

ErrorResult<Game> start(const Args& args) {
  const auto from_text = key_value(args, 3, "from");
  std::optional<std::uint32_t> from;
  if (from_text) {
    auto parsed = parse_from(*from_text);
    if (!parsed) return fail(std::move(parsed).error().context("from=N"));
    from = *parsed;
  }
  // No from= and from=0 both pass 0 as the number, so the flag is what tells them apart.
  auto g = game::start_or_load(args[0], from.has_value(), from.value_or(0), std::nullopt);
  if (!g) return g;
  const auto& name = g->data->avatar_name;
  // Only a game started without from= is given a name here; a loaded one keeps its own, even a
  // blank one.
  if (!from && (!name || name->empty())) game::set_avatar_name(*g, "Avatar");
  return g;
}

// A name outside the table and a known place the Avatar cannot reach are
// told apart: the second names the map and its destination.
ErrorResult<Unit> send_to(Game& g, const std::string& place) {
  // The map is looked up here as well as in kit_place, whose plain false could not say which of
  // the two errors applies.
  const auto map = kit_place_map(place);
  if (!map) return fail(Error(fmt::format("no place {} (one of {})", place, place_names())));
  if (!kit_place(g, place)) {
    return fail(Error(fmt::format("the Avatar can't be taken to {}: no destination {} on map {}",
                                  place, kKitDestination, *map)));
  }
  // One tick of 0.1 seconds with default input runs after the move, before the kit is given and
  // the game saved.
  game::update(g, kSettleSeconds, AvatarInput{});
  return Unit{};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<KitItem, kKitItemCount>& kit_items() {
  static const std::array<KitItem, kKitItemCount> items = make_kit_items();
  return items;
}

// Record 10 falls in column 2, row 1, at (30, 19). Record 48 wraps back to (12, 12), so records 48
// to 60 share the places of 0 to 12.
WorldPoint kit_grid_place(std::size_t i) {
  return {kGridLeft + kColumnStep * static_cast<std::int32_t>(i % kColumns),
          kGridTop + kRowStep * static_cast<std::int32_t>((i / kColumns) % kRows), 0};
}

std::optional<std::uint16_t> kit_place_map(std::string_view name) {
  for (const KitPlace& p : kKitPlaces) {
    if (p.name == name) return p.map;
  }
  return std::nullopt;
}

bool kit_place(Game& g, std::string_view name) {
  const auto map = kit_place_map(name);
  // An unknown name stops at the first operand, so no teleport is tried.
  return map && travel::teleport(g, *map, kKitDestination);
}

std::optional<ItemNumber> kit_give(Game& g) {
  raise_attributes(g);
  set_flags(g);
  // The holder is found before the bag is made, so the new bag can't be chosen as its own
  // container.
  const auto bag = create_inside(g, {kKitBagShape, 0, 0}, kBagPlace, bag_holder(g));
  if (!bag) return std::nullopt;
  for (std::size_t i = 0; i < kit_items().size(); ++i) {
    // A failure here leaves the bag and the items made so far in the World; kit then returns
    // before saving, so the partly filled bag reaches no slot.
    if (!create_inside(g, kit_items()[i], kit_grid_place(i), *bag)) return std::nullopt;
  }
  return bag;
}

ErrorResult<Unit> kit(const Args& args, std::ostream& out) {
  // The slot is read before the game is loaded, so a bad number fails without that work.
  auto slot = arg_u32(args, 2, "", "slot");
  if (!slot) return fail(std::move(slot).error());
  auto g = start(args);
  if (!g) return fail(std::move(g).error());
  const auto place = key_value(args, 3, "at");
  if (place) {
    auto sent = send_to(*g, *place);
    if (!sent) return fail(std::move(sent).error());
  }
  if (!kit_give(*g)) return fail(Error("no free item number is left for the kit"));
  const std::string description =
      place ? fmt::format("Test kit ({})", *place) : std::string("Test kit");
  auto saved = game::save_to_slot(*g, args[0], *slot, description);
  if (!saved) return fail(std::move(saved).error());
  out << fmt::format(
      "wrote {} (map {}): STR/DEX/INT 25, a bag of every school's magic and the recall item\n",
      saved->string(), g->world.map());
  return Unit{};
}

}  // namespace cli
