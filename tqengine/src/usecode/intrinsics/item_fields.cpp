// The item property intrinsics that read and change an item's record.

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/item_props.hpp"

namespace intrinsics::item_props {

namespace {

// The one family for which get_quality gives the stored value.
constexpr std::uint8_t kFamilyQuality = 1;

std::optional<StoredItem> record_of(IntrinsicCall& call) {
  return call.host.item_record(arg_item(call));
}

std::uint8_t family_of(IntrinsicCall& call, std::uint32_t shape) {
  return type_family(call.host.type_flags(shape));
}

// Reads one value through the getter and widens it. A missing item gives 0, which a script cannot
// tell from a stored 0.
template <class F>
std::int32_t field(IntrinsicCall& call, F get) {
  const auto r = record_of(call);
  return r ? static_cast<std::int32_t>(get(*r)) : 0;
}

// The family-dependent setters: nothing when the item is missing or its
// family does not match.
template <class Pred>
std::int32_t set_quality_if(IntrinsicCall& call, Pred family_matches) {
  // The record is read only to learn the family; the new value is the word at byte 4 of the
  // arguments.
  const auto r = record_of(call);
  if (r && family_matches(family_of(call, r->shape))) {
    change_item_record(call, RecordChange::Quality, arg_word(call, 4));
  }
  return 0;
}

// The single byte of the egg and map-array setters counts only in a block of
// at least 6 bytes.
std::uint8_t short_block_byte(const IntrinsicCall& call) {
  // With 5 bytes the byte at 4 is present and still ignored, so the setters store 0.
  return call.arguments.size() >= 6 ? arg_byte(call, 4) : 0;
}

// Makes no check of its own that the item exists, and gives the script 0 whatever happens.
std::int32_t change(IntrinsicCall& call, RecordChange what, std::uint32_t value) {
  change_item_record(call, what, value);
  return 0;
}

}  // namespace

std::int32_t get_shape(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.shape; });
}
std::int32_t set_shape(IntrinsicCall& call) {
  return change(call, RecordChange::Shape, arg_word(call, 4));
}
std::int32_t get_frame(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.frame; });
}
std::int32_t set_frame(IntrinsicCall& call) {
  return change(call, RecordChange::Frame, arg_word(call, 4));
}
std::int32_t get_q(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.quality; });
}
std::int32_t set_q(IntrinsicCall& call) {
  return change(call, RecordChange::Quality, arg_word(call, 4));
}

// Unlike get_q, which reads the same field in any family, this answers 0 outside family 1.
std::int32_t get_quality(IntrinsicCall& call) {
  const auto r = record_of(call);
  return r && family_of(call, r->shape) == kFamilyQuality ? r->quality : 0;
}
// Accepts every family but 0, which is wider than get_quality: a value set on an item of family 2
// is read back with get_q, while get_quality still gives 0.
std::int32_t set_quality(IntrinsicCall& call) {
  return set_quality_if(call, [](std::uint8_t f) { return f != 0; });
}
// Quantity has no field of its own: it is the quality field, read as a count in the quantity
// families.
std::int32_t get_quantity(IntrinsicCall& call) {
  const auto r = record_of(call);
  return r && family::is_quantity(family_of(call, r->shape)) ? r->quality : 0;
}
std::int32_t set_quantity(IntrinsicCall& call) { return set_quality_if(call, family::is_quantity); }
// The quality field again, this time only for items of kClassFamily.
std::int32_t get_unk_egg_type(IntrinsicCall& call) {
  const auto r = record_of(call);
  return r && family_of(call, r->shape) == kClassFamily ? r->quality : 0;
}

std::int32_t get_status(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.flags; });
}
std::int32_t or_status(IntrinsicCall& call) {
  return change(call, RecordChange::OrFlags, arg_word(call, 4));
}
std::int32_t and_status(IntrinsicCall& call) {
  return change(call, RecordChange::AndFlags, arg_word(call, 4));
}

std::int32_t get_npc_array(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.npc_array; });
}
std::int32_t get_map_array(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.map_array; });
}
// Only a byte is taken, so the value passed on is 0 to 255.
std::int32_t set_map_array(IntrinsicCall& call) {
  return change(call, RecordChange::SecondExtra, short_block_byte(call));
}
// Both egg ranges share one byte, x in the high four bits and y in the low four: 0x35 gives x 3
// and y 5.
std::int32_t get_egg_x_range(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.npc_array >> 4; });
}
std::int32_t get_egg_y_range(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.npc_array & 0x0F; });
}
// The byte is passed on whole, though the getter can only return 0 to 15; nothing here trims it.
std::int32_t set_egg_x_range(IntrinsicCall& call) {
  return change(call, RecordChange::EggXRange, short_block_byte(call));
}
std::int32_t set_egg_y_range(IntrinsicCall& call) {
  return change(call, RecordChange::EggYRange, short_block_byte(call));
}
// Drops the low three bits of the map array byte: 43 gives 5.
std::int32_t get_mon_id(IntrinsicCall& call) {
  return field(call, [](const StoredItem& r) { return r.map_array >> 3; });
}

}  // namespace intrinsics::item_props
