/*
 * Ends a drag and sends the item where it was let go. The destination is worked out once from the
 * pointer; then the item either moves whole at once or, for a stack that can be split, waits while
 * the slider asks how many. The slider keeps that destination as a purpose and a few numbers, and
 * its answer comes back later, is turned into a destination again and moves the part. The two
 * conversions therefore have to mirror each other.
 */
#include "tqview/src/ui/pointer/drop.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/pointer/drop_target.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/screens/slider.hpp"

namespace controls {

namespace {

void say_refusal(App& a, const items::Message& refused) {
  // An empty message means there is nothing to tell.
  if (refused) keys::say(a, *refused);
}

// The destination under the pointer, or none with the reason already told.
std::optional<Destination> destination_of(App& a, ItemNumber item, const DropPoints& points) {
  // The merge is tried before the landing, in the order the preview uses. Swapping them would let
  // a drop do something other than what was shown.
  if (const auto onto = stack_target(a, item)) return destination::Onto{*onto};
  if (!a.screens.menu_art) return std::nullopt;
  const Landing l = landing_at(a, item, points);
  if (const auto* t = std::get_if<landing::Target>(&l)) return t->target;
  if (std::holds_alternative<landing::Paperdoll>(l)) {
    // An item that can't be worn goes to the backpack instead. A wearable one is put on right
    // here, and the empty result keeps the caller from moving it a second time.
    if (!item_moves::wearable(*a.services.game, item)) return destination::Backpack{};
    say_refusal(a, item_moves::wear(*a.services.game, item));
    return std::nullopt;
  }
  keys::say(a, items::kWontGoThere);
  return std::nullopt;
}

void move_whole(App& a, ItemNumber item, const Destination& to) {
  Game& g = *a.services.game;
  items::Message refused;
  if (const auto* target = std::get_if<item_moves::MoveTarget>(&to)) {
    refused = item_moves::move_to(g, item, *target);
  } else if (const auto* onto = std::get_if<destination::Onto>(&to)) {
    refused = item_moves::put_into(g, item, onto->item);
  } else {
    // Backpack is the only alternative left; a new kind of destination would silently end up here.
    refused = item_moves::put_in_backpack(g, item);
  }
  say_refusal(a, refused);
}

// The slider's purpose and target for where the part goes.
std::pair<std::uint16_t, SliderTarget> slider_target_of(const Destination& to) {
  // A surface target of item 7 at (100, 200, 8) becomes purpose 1 with the numbers 7, 100, 200 and
  // 8, which destination_of_split reads back in the same order.
  if (const auto* t = std::get_if<item_moves::MoveTarget>(&to)) {
    const bool surface = t->kind == item_moves::MoveKind::OntoSurface;
    return {surface ? kSplitOntoSurface : kSplitIntoContainer, {t->item, t->x, t->y, t->z}};
  }
  if (const auto* onto = std::get_if<destination::Onto>(&to)) {
    return {kSplitOntoItem, {onto->item, 0, 0, 0}};
  }
  return {kSplitIntoBackpack, {}};
}

std::optional<Destination> destination_of_split(const SliderState& s) {
  const SliderTarget& t = s.target;
  switch (s.purpose) {
    case kSplitIntoContainer:
    case kSplitOntoSurface: {
      const auto kind = s.purpose == kSplitOntoSurface ? item_moves::MoveKind::OntoSurface
                                                       : item_moves::MoveKind::IntoContainer;
      return item_moves::MoveTarget{kind, t.item, t.x, t.y, t.z};
    }
    case kSplitOntoItem: return destination::Onto{t.item};
    case kSplitIntoBackpack: return destination::Backpack{};
    // A purpose that isn't one of the four splits gives none, and answer_split then does nothing
    // at all.
    default: return std::nullopt;
  }
}

// The slider asks how much of the stack goes; the stack was taken up to
// ask it, so the theft is told now, whatever the answer. Whether it opened.
bool ask_how_many(App& a, ItemNumber item, const Destination& to) {
  item_moves::note_taken(*a.services.game, item);
  // Looked up only after the notice, which works on the game and could leave an earlier pointer
  // stale. If the item is gone, the false sends the caller on to the whole move.
  const Item* found = world::find(a.services.game->world, item);
  if (found == nullptr) return false;
  const auto [purpose, target] = slider_target_of(to);
  slider::open_for_split(a, purpose, target, item, found->stored.quality);
  return a.screens.slider.has_value();
}

void drop_item(App& a, const DragState& d) {
  const auto to = destination_of(a, d.item, drop_points(a, d.grab));
  if (!to) return;
  const Game& g = *a.services.game;
  // The order matters: ask_how_many notes the taking and opens the slider, so it may run only once
  // the item is known to exist and to be splittable. If no slider opens, the whole stack moves.
  if (world::stored_record(g.world, d.item) && item_moves::can_split(g, d.item) &&
      ask_how_many(a, d.item, *to)) {
    return;
  }
  move_whole(a, d.item, *to);
}

}  // namespace

void drop(App& a) {
  if (!a.screens.drag) return;
  // Copied because the reset on the next line destroys the original. With the drag already ended,
  // the drag_preview call at the end clears the cursor and the ghost.
  const DragState d = *a.screens.drag;
  a.screens.drag.reset();
  a.frame.dirty = true;
  if (a.services.game) drop_item(a, d);
  drag_preview(a);
}

void move_part(App& a, ItemNumber item, const Destination& to, bool accepted, std::int32_t count) {
  // Set on cancel too, before the early return.
  a.frame.dirty = true;
  if (!accepted || !a.services.game) return;
  Game& g = *a.services.game;
  // The count is clamped before it is narrowed to 16 bits: 65537 becomes 65535, where a bare cast
  // would make it 1, and a negative count becomes 0.
  const auto n = static_cast<std::uint16_t>(std::clamp<std::int32_t>(count, 0, 0xFFFF));
  items::Message refused;
  if (const auto* target = std::get_if<item_moves::MoveTarget>(&to)) {
    refused = item_moves::move_part_to(g, item, n, *target);
  } else if (const auto* onto = std::get_if<destination::Onto>(&to)) {
    refused = item_moves::move_part_onto(g, item, n, onto->item);
  } else {
    refused = item_moves::move_part_to_backpack(g, item, n);
  }
  say_refusal(a, refused);
}

void answer_split(App& a, const SliderState& closed, bool accepted) {
  // The destination is rebuilt from the closed slider's own state, so nothing else has to be
  // remembered while it is open.
  if (const auto to = destination_of_split(closed)) {
    move_part(a, closed.moved_item, *to, accepted, closed.value);
  }
}

}  // namespace controls
