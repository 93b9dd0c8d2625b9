// The item property intrinsics that read positions, sizes, shape
// information, containers and relations between items.

#include "tqengine/src/usecode/intrinsics/item_props.hpp"

#include <array>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"

namespace intrinsics {

namespace {

constexpr unsigned kExplosiveBit = 45;

// The footprint in 32-unit cells along x and y (exchanged for a mirrored
// item) and the height in 8-unit steps.
struct Footprint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t h = 0;
};

// Each size is four bits of the type flags, so 0 to 15. Flags of 0x21300000 give x 3, y 1 and
// height 2; a mirrored item has x 1 and y 3 instead.
Footprint footprint(IntrinsicCall& call, const StoredItem& r) {
  const std::uint64_t t = call.host.type_flags(r.shape);
  Footprint f{static_cast<std::int32_t>((t >> 20) & 0x0F),
              static_cast<std::int32_t>((t >> 24) & 0x0F),
              static_cast<std::int32_t>((t >> 28) & 0x0F)};
  if (r.flags & itemflag::kMirrored) std::swap(f.x, f.y);
  return f;
}

// Wrapping arithmetic: positions come from scripts.
std::int32_t add(std::int32_t a, std::int64_t b) {
  // Summed as unsigned, where overflow is defined, and cut to the low 32 bits; a negative b still
  // subtracts correctly.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint64_t>(b));
}

enum class Axis { X, Y, Z };

// Uses the world position from item_world_position, not the coordinates in the item's own record;
// 0 when there is none.
std::int32_t position(IntrinsicCall& call, Axis axis) {
  const auto r = item_world_position(call, arg_item(call));
  if (!r) return 0;
  return axis == Axis::X ? r->x : axis == Axis::Y ? r->y : r->z;
}

// An item's position is its corner with the highest x and y, at its base. Half the footprint is
// therefore subtracted along x and y, and half the height added to z: x 1000 with 2 cells covers
// 936 to 1000 and has its centre at 968.
std::int32_t centre(IntrinsicCall& call, Axis axis) {
  const std::uint16_t item = arg_item(call);
  const auto own = call.host.item_record(item);
  if (!own) return 0;
  const auto at = item_world_position(call, item);
  if (!at) return 0;
  const Footprint f = footprint(call, *own);
  if (axis == Axis::X) return add(at->x, -16 * std::int64_t{f.x});
  if (axis == Axis::Y) return add(at->y, -16 * std::int64_t{f.y});
  return add(at->z, 4 * std::int64_t{f.h});
}

// The target is the other item when one is given, else the two words at bytes 4 and 6. Both items'
// coordinates come straight from their records.
std::int32_t direction(IntrinsicCall& call, std::optional<std::uint16_t> other, bool from) {
  const auto r = call.host.item_record(arg_item(call));
  if (!r) return 0;
  std::int32_t tx = arg_word(call, 4);
  std::int32_t ty = arg_word(call, 6);
  if (other) {
    const auto o = call.host.item_record(*other);
    if (!o) return 0;
    tx = o->x;
    ty = o->y;
  }
  const std::uint8_t d = direction_between(r->x, r->y, tx, ty);
  // Flipping bit 2 turns the direction by half a circle: 1 becomes 5 and 6 becomes 2.
  return from ? d ^ 4 : d;
}

struct Span {
  std::int64_t lo = 0;  // open
  std::int64_t hi = 0;  // closed
};

// Boxes that only share an edge do not meet: (0, 32] and (32, 64] fail because 32 < 32 is false.
bool meet(Span a, Span b) { return a.lo < b.hi && b.lo < a.hi; }

enum class Relation { Overlaps, IsOn };

// Both relations need the footprints to meet first. If b stands at z 0 with height 2, its top is
// 16: an item at z 16 is on it but does not overlap it, and one at z 15 is not on it. Sums are
// 64-bit so that extreme coordinates cannot wrap.
std::int32_t box_relation(IntrinsicCall& call, Relation rel) {
  const auto a = call.host.item_record(arg_item(call));
  const auto b = call.host.item_record(arg_word(call, 4));
  if (!a || !b) return 0;
  const Footprint fa = footprint(call, *a);
  const Footprint fb = footprint(call, *b);
  const Span ax{std::int64_t{a->x} - 32 * fa.x, a->x};
  const Span bx{std::int64_t{b->x} - 32 * fb.x, b->x};
  const Span ay{std::int64_t{a->y} - 32 * fa.y, a->y};
  const Span by{std::int64_t{b->y} - 32 * fb.y, b->y};
  if (!meet(ax, bx) || !meet(ay, by)) return 0;
  const std::int64_t a_top = std::int64_t{a->z} + 8 * fa.h;
  const std::int64_t b_top = std::int64_t{b->z} + 8 * fb.h;
  if (rel == Relation::IsOn) return a->z == b_top ? 1 : 0;
  return a->z < b_top && b->z < a_top ? 1 : 0;
}

// The type-flag word of the item's shape; 0 for a missing item.
std::uint64_t flags_of_item(IntrinsicCall& call) {
  const auto r = call.host.item_record(arg_item(call));
  return r ? call.host.type_flags(r->shape) : 0;
}

}  // namespace

// Compares the two distances to choose a straight or a diagonal direction; y grows southward. For
// dx 100, dy 30 is below half and gives 2, dy 60 gives 3, and dy 201 is above double and gives 4.
std::uint8_t direction_between(std::int32_t fx, std::int32_t fy, std::int32_t tx, std::int32_t ty) {
  const std::int64_t dx = std::int64_t{tx} - fx;
  const std::int64_t dy = std::int64_t{ty} - fy;
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  // The halving truncates, so a step of one unit due east or west is not caught here: 0 < 0 is
  // false. Two units west do give 6.
  if (ay < ax / 2) return dx > 0 ? 2 : 6;
  if (ay > 2 * ax) return dy > 0 ? 4 : 0;
  if (dx > 0) return dy > 0 ? 3 : 1;
  // dy can be 0 here only when dx is -1, which gives the last answer, 1.
  if (dx < 0) return dy < 0 ? 7 : dy > 0 ? 5 : 1;
  // Reached only when both distances are 0.
  return 1;
}

namespace item_props {

std::int32_t get_x(IntrinsicCall& call) { return position(call, Axis::X); }
std::int32_t get_y(IntrinsicCall& call) { return position(call, Axis::Y); }
std::int32_t get_z(IntrinsicCall& call) { return position(call, Axis::Z); }
std::int32_t get_cx(IntrinsicCall& call) { return centre(call, Axis::X); }
std::int32_t get_cy(IntrinsicCall& call) { return centre(call, Axis::Y); }
std::int32_t get_cz(IntrinsicCall& call) { return centre(call, Axis::Z); }

// Writes five bytes through the pointer at byte 4: x and y as words, low byte first, then z as one
// byte. Higher bits of the coordinates are dropped.
std::int32_t get_point(IntrinsicCall& call) {
  const auto r = item_world_position(call, arg_item(call));
  if (!r) return 0;
  const auto x = static_cast<std::uint16_t>(r->x);
  const auto y = static_cast<std::uint16_t>(r->y);
  const std::array<std::uint8_t, 5> point = {
      static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(y),
      static_cast<std::uint8_t>(y >> 8), static_cast<std::uint8_t>(r->z)};
  write_arg_bytes(call, arg_dword(call, 4), point);
  return 0;
}

std::int32_t get_footpad(IntrinsicCall& call) {
  const auto r = call.host.item_record(arg_item(call));
  if (!r) return 0;
  const Footprint f = footprint(call, *r);
  const std::int32_t values[3] = {f.x, f.y, f.h};
  for (std::size_t i = 0; i < 3; ++i) {
    // The three pointers lie at bytes 4, 8 and 12. A size is at most 15, so the high byte of its
    // word is always 0.
    const std::array<std::uint8_t, 2> word = {static_cast<std::uint8_t>(values[i]), 0};
    write_arg_bytes(call, arg_dword(call, 4 + 4 * i), word);
  }
  return 0;
}

std::int32_t get_family(IntrinsicCall& call) { return type_family(flags_of_item(call)); }

std::int32_t get_family_of_type(IntrinsicCall& call) {
  return type_family(call.host.type_flags(arg_word(call, 0)));
}

std::int32_t get_type_flag(IntrinsicCall& call) {
  const std::uint16_t bit = arg_word(call, 4);
  const std::uint64_t t = flags_of_item(call);
  // Shifting a 64-bit value by 64 or more is undefined, so larger bit numbers answer 0.
  if (bit > 63) return 0;
  return static_cast<std::int32_t>((t >> bit) & 1);
}

std::int32_t is_explosive(IntrinsicCall& call) {
  return static_cast<std::int32_t>((flags_of_item(call) >> kExplosiveBit) & 1);
}

// Unit weight is the byte at bit 48, and the formula depends on the family. With weight 3 and
// quality 25, kQuantity gives 8 (7.5 rounded up), kQuantityB gives 75, and any other family
// ignores quality and gives 30.
std::int32_t get_weight(IntrinsicCall& call) {
  const auto r = call.host.item_record(arg_item(call));
  if (!r) return 0;
  const std::uint64_t t = call.host.type_flags(r->shape);
  const std::uint64_t w = (t >> 48) & 0xFF;
  const std::uint64_t q = r->quality;
  switch (type_family(t)) {
    case family::kQuantity: return static_cast<std::int32_t>((w * q + 9) / 10);
    case family::kQuantityB: return static_cast<std::int32_t>(w * q);
    default: return static_cast<std::int32_t>(10 * w);
  }
}

std::int32_t get_weight_including_contents(IntrinsicCall& call) {
  return static_cast<std::int32_t>(call.host.total_weight(arg_item(call)));
}

std::int32_t get_surface_weight(IntrinsicCall& call) {
  return static_cast<std::int32_t>(call.host.weight_on_top(arg_item(call)));
}

std::int32_t get_container(IntrinsicCall& call) {
  const ItemHolder h = call.host.container_of(arg_item(call));
  // An item held in some other way than by a container answers 0.
  return h.kind == holder::kContainer ? h.parent : 0;
}

std::int32_t get_root_container(IntrinsicCall& call) {
  return call.host.outermost_container(arg_item(call)).value_or(0);
}

std::int32_t get_ethereal_top(IntrinsicCall& call) { return call.host.ethereal_top().value_or(0); }

// Judges by the number alone; no record is looked up, so an unused number from 1 to 255 also gives
// 1.
std::int32_t is_npc(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  return n >= 1 && n <= 255 ? 1 : 0;
}

std::int32_t get_dir_to_coords(IntrinsicCall& call) { return direction(call, std::nullopt, false); }
std::int32_t get_dir_from_coords(IntrinsicCall& call) {
  return direction(call, std::nullopt, true);
}
std::int32_t get_dir_to_item(IntrinsicCall& call) {
  return direction(call, arg_word(call, 4), false);
}
std::int32_t get_dir_from_item(IntrinsicCall& call) {
  return direction(call, arg_word(call, 4), true);
}

std::int32_t overlaps(IntrinsicCall& call) { return box_relation(call, Relation::Overlaps); }
std::int32_t is_on(IntrinsicCall& call) { return box_relation(call, Relation::IsOn); }

// 0 also stands for a range the host cannot give.
std::int32_t get_range(IntrinsicCall& call) {
  return call.host.item_range(arg_item(call), arg_word(call, 4)).value_or(0);
}

std::int32_t can_reach(IntrinsicCall& call) {
  return call.host.can_reach(arg_item(call), arg_word(call, 4), arg_sword(call, 6)) ? 1 : 0;
}

}  // namespace item_props
}  // namespace intrinsics
