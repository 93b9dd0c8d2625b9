/*
 * Prints the tool's plain-text reports. One entry function picks a report by its command word and
 * passes on only what that report needs: the loaded game, or the data folder for the saves, which
 * are opened from disk. Reports write as they go, so lines already printed stay when a later step
 * fails. Missing data such as an absent weapon table is told in a line and counts as success,
 * while a map or save that cannot be read makes the command fail.
 */
#include "tqtool/src/reports.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"
#include "tqtool/src/kit.hpp"
#include "tqtool/src/refusals.hpp"
#include "tqtool/src/world_reports.hpp"

namespace cli {

namespace {

// The view borrows the optional's bytes, so the optional must outlive it; absent data becomes an
// empty view.
ByteView optional_view(const std::optional<Bytes>& bytes) {
  return bytes ? ByteView(*bytes) : ByteView{};
}

std::string joined(const std::vector<std::uint32_t>& numbers) {
  std::string text = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(numbers[i]);
  }
  return text + "]";
}

// A missing or unreadable part does not drop the line: the name is left blank and the clock shown
// as "-".
std::string save_line(const SaveSlot& slot, const SaveFile& save) {
  const auto avatar = save::get(save, "AVATAR.DAT");
  const std::string name = avatar ? gamedata::parse_avatar_name(*avatar).value_or("") : "";
  const auto clock = save::game_clock(save);
  const std::string time = clock ? clock_text(*clock) : "-";
  return fmt::format("{:3}  {:30} {:10} {}\n", slot.number, slot.description, name, time);
}

}  // namespace

// Needs at least two arguments, the data folder at position 0 and the command word at 1; neither
// is checked here.
ErrorResult<Unit> world(const Args& args, const LoadedData& data, std::ostream& out,
                        std::ostream& err) {
  const std::string_view word = args[1];
  if (word == "info") return report_info(data.game, out, err);
  if (word == "weapons") return report_weapons(data.game, out);
  if (word == "saves") return report_saves(args[0], out);
  if (word == "map") return report_map(args, data.game, out, err);
  if (word == "items") return report_items(args, data.game, out);
  if (word == "eggs") return report_eggs(args, data.game, out);
  if (word == "kit") return kit(args, out);
  return report_avatar(data.game, out);
}

ErrorResult<Unit> report_info(const GameData& data, std::ostream& out, std::ostream& err) {
  const std::uint32_t shapes = static_cast<std::uint32_t>(data.shapes.archive.count());
  std::uint64_t frames = 0;
  std::uint64_t refused = 0;
  for (std::uint32_t n = 0; n < shapes; ++n) {
    // Every shape is fetched in turn, because the frame total and the refusals are known only from
    // the shape itself.
    const ShapeRef shape = shape::get_shape(data.shapes, n);
    frames += shape->frames.size();
    for (const shape::Refusal& r : shape->refused)
      err << refusal_line(fmt::format("shape {}", n), r);
    refused += shape->refused.size();
  }
  const std::size_t maps = data.fixed.count();
  out << fmt::format("shapes: {}, frames: {}, maps: {}, globs: {}\n", shapes, frames, maps,
                     data.globs.size());
  if (refused > 0) out << fmt::format("frames not drawn: {}\n", refused);
  for (std::size_t m = 0; m < maps; ++m) {
    const auto items = map::items_of_map(data, static_cast<std::uint32_t>(m));
    // The first map whose items cannot be read ends the report, after the lines of the maps before
    // it.
    if (!items) return fail(Error(items.error()));
    if (!items->empty()) out << fmt::format("  map {}: {} items\n", m, items->size());
  }
  return Unit{};
}

ErrorResult<Unit> report_avatar(const GameData& data, std::ostream& out) {
  const auto record =
      map::avatar_record(optional_view(data.object_cache), optional_view(data.npcs));
  if (!record) {
    out << "no Avatar in GAMEDAT/ITEMCACH.DAT\n";
    return Unit{};
  }
  const StoredItem& a = record->item;
  // The screen position is worked out from the world position, each quotient cut to a whole number
  // on its own. World (800, 400, 10) gives 200 - 100 = 100 across and 100 + 50 - 10 = 140 down, so
  // a greater z moves the point up.
  out << fmt::format("map {} world ({}, {}, {}) screen ({}, {}) shape {} frame {}\n", record->map,
                     a.x, a.y, a.z, a.x / 4 - a.y / 4, a.x / 8 + a.y / 8 - a.z, a.shape, a.frame);
  return Unit{};
}

ErrorResult<Unit> report_weapons(const GameData& data, std::ostream& out) {
  const WeaponTable& table = data.weapons;
  if (table.weapons.empty()) {
    out << "no weapon table (TQ.EXE isn't in the install, or isn't one we know)\n";
    return Unit{};
  }
  out << fmt::format("overlay shapes by hold type: {}\n", joined(table.hold_shapes));
  out << "shape  hold  damage      dex+atk dex+def armour  type\n";
  for (const WeaponInfo& w : table.weapons) {
    // Damage prints as a base and the range added to it, so base 4 and range 6 read " 4+0..6".
    out << fmt::format("{:5}  {:4}  {:2}+0..{:<2}    {:7} {:7} {:6}  {:#04x}\n", w.shape, w.hold,
                       unsigned{w.damage_base}, unsigned{w.damage_range}, unsigned{w.attack_bonus},
                       unsigned{w.defence_bonus}, unsigned{w.armour}, unsigned{w.type});
  }
  return Unit{};
}

// A save that cannot be opened gets a line of its own and the listing goes
// on, so one damaged file hides no other save; the command still ends with
// the first such error.
ErrorResult<Unit> report_saves(const std::string& folder, std::ostream& out) {
  std::optional<Error> first;
  for (const save::ListedSlot& listed : save::list_slot_files(folder)) {
    auto save = save::open_slot_file(listed.file, listed.slot.number);
    if (save) {
      out << save_line(listed.slot, *save);
      continue;
    }
    out << fmt::format("{:3}  cannot be opened: {}\n", listed.slot.number, save.error().message);
    // Only the first error is kept for the command's result; later ones appear just in their
    // lines.
    if (!first) first = Error(save.error());
  }
  if (first) return fail(std::move(*first));
  return Unit{};
}

// Days count from 1, so tick 0 is "day 1 00:00". Hours and minutes are totals since the start,
// brought back into range by the remainder: 25 hours in is "day 2 01:00".
std::string clock_text(std::uint32_t ticks) {
  return fmt::format("day {} {:02}:{:02}", ticks / save::kTicksPerDay + 1,
                     ticks / save::kTicksPerHour % 24, ticks / save::kTicksPerMinute % 60);
}

}  // namespace cli
