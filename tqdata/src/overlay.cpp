/*
 * Pairs the entries of a Flex archive with the actions of shape 1 and looks up single overlay
 * records in them. parse keeps an entry's bytes together with the frame count of the action's
 * direction 0, and record_at uses that count as the row length when it computes a record's
 * position. Entries without data or a matching action stay as empty elements, so an action number
 * indexes the result directly.
 */
#include "tqdata/src/overlay.hpp"

namespace overlay {

namespace {

// Shape 1's action a, when it has frames in direction 0.
const AnimAction* avatar_action(const AnimTable& anim, std::size_t a) {
  if (a >= kAnimActions) return nullptr;
  const AnimAction* action = anim::action(anim, 1, static_cast<std::uint32_t>(a));
  return action && !action->directions[0].empty() ? action : nullptr;
}

}  // namespace

WeaponOverlays parse(const FlexArchive& archive, const AnimTable& anim) {
  WeaponOverlays out;
  out.reserve(archive.count());
  for (std::size_t i = 0; i < archive.count(); ++i) {
    const auto entry = flex::entry(archive, i);
    const AnimAction* action = avatar_action(anim, i);
    if (!entry || entry->empty() || !action) {
      out.emplace_back();
      continue;
    }
    out.push_back(OverlayEntry{static_cast<std::uint32_t>(action->directions[0].size()),
                               Bytes(entry->begin(), entry->end())});
  }
  return out;
}

std::optional<OverlayRecord> record_at(const WeaponOverlays& overlays, std::uint32_t action,
                                       std::uint32_t hold, std::uint32_t direction,
                                       std::uint32_t step, bool mirrored) {
  if (action >= overlays.size() || !overlays[action]) return std::nullopt;
  const OverlayEntry& entry = *overlays[action];
  if (entry.frame_count == 0) return std::nullopt;
  const std::uint64_t n = entry.frame_count;
  // With n = 5, hold 1, direction 2 and step 7 give (8 + 2) * 5 + 2 = 52, byte 208. Widening hold
  // first keeps hold * 8 from wrapping at 32 bits.
  const std::uint64_t number = (std::uint64_t{hold} * 8 + direction) * n + step % n;
  const auto bytes = bytes::slice(entry.data, number * kRecordSize, kRecordSize);
  if (!bytes) return std::nullopt;
  const std::uint8_t* r = bytes->data();
  if ((r[0] | r[1] | r[2] | r[3]) == 0) return std::nullopt;
  OverlayRecord record{static_cast<std::int8_t>(r[0]), static_cast<std::int8_t>(r[1]),
                       bytes::load_u16(r + 2)};
  if (mirrored) record.dx = static_cast<std::int16_t>(-record.dx);
  return record;
}

}  // namespace overlay
