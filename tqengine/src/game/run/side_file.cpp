/*
 * Turns the state that the save lacks into lines of text and back. Writing puts the marker and the
 * save's hash first, then one line per record. Reading splits the text, checks those two lines and
 * hands each later line to a function chosen by its first word; the values go through the setters
 * of the owning modules. apply_side_file joins the two files: it hashes the save's bytes and lets
 * read_side_file decide which lines belong to them. The fixed-item edits are applied to the world
 * last.
 */
#include "tqengine/src/game/run/side_file.hpp"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <system_error>
#include <vector>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/text.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/fixed_edits.hpp"
#include "tqengine/src/game/restored.hpp"
#include "tqengine/src/game/run/fixed_edit_lines.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace game {

namespace {

constexpr std::string_view kMarker = "veltmoorgate 1";
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::uint32_t kMaxChangelingKind = 6;

// The words after the first that read as u32 decimals; the others are skipped.
std::vector<std::uint32_t> numbers_of(const std::vector<std::string_view>& words) {
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 1; i < words.size(); ++i) {
    // A skipped word shortens the list, so the count tests in apply_bound_line can reject the
    // line: "growth 5 x 7" gives two numbers where three are needed.
    if (const auto n = save::parse_decimal_u32(words[i])) numbers.push_back(*n);
  }
  return numbers;
}

std::uint16_t low16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }

void apply_restored(Game& g, const std::vector<std::string_view>& words) {
  if (words.size() < 2) return;
  // A missing or unreadable minute becomes 0, so for has-heart the 1440-minute wait counts from
  // the start of the clock.
  const std::uint32_t minute =
      words.size() >= 3 ? save::parse_decimal_u32(words[2]).value_or(0) : 0;
  restored::add(g.restored, {std::string(words[1]), minute});
}

void apply_target(Game& g, const std::vector<std::uint32_t>& n) {
  const ItemNumber actor = low16(n[0]);
  // An actor that the loaded world does not hold is passed over.
  if (!world::index_of(g.world, actor)) return;
  combat::restore_targets(g.world, actor, CombatTargets{low16(n[1]), low16(n[2])});
}

void apply_changeling(Game& g, const std::vector<std::uint32_t>& n) {
  const ItemNumber npc = low16(n[0]);
  const auto kind = static_cast<std::uint8_t>(n[1] <= kMaxChangelingKind ? n[1] : 0);
  if (!world::index_of(g.world, npc)) return;
  const bool dead = npc < g.npc_stats.size() && g.npc_stats[npc].dead;
  // A dead NPC takes only kinds 4 and 5; with another kind it is neither put into combat nor given
  // a record.
  if (dead && kind != 4 && kind != 5) return;
  combat::set_in_combat(g.world, npc, true);
  combat_records::set_changeling(g.combat_records, npc, kind, n[2], n[3]);
}

// A line other than "restored", applied only for the matching save.
void apply_bound_line(Game& g, const std::vector<std::string_view>& words) {
  const std::string_view kind = words[0];
  const std::vector<std::uint32_t> n = numbers_of(words);
  if (kind == "recovery" && n.size() == 2) {
    vitals::set_recovery(g.vitals, n[0], low16(n[1]));
  } else if (kind == "growth" && n.size() == 3) {
    vitals::set_practice(g.vitals, {n[0], n[1], n[2]});
  } else if (kind == "target" && n.size() == 3) {
    apply_target(g, n);
  } else if (kind == "changeling" && n.size() == 4) {
    apply_changeling(g, n);
  } else if (kind == "fixed") {
    fixed_edit_lines::read(g.fixed_edits, words);
  }
  // "avatar" restores a pose of the Avatar's action state, which this game
  // does not keep yet: such a line changes nothing.
}

}  // namespace

// The product wraps modulo 2^64, as the hash needs. Changing a constant or the order of the two
// operations would make every side file already written fail to match its save.
std::uint64_t save_hash(ByteView bytes) {
  std::uint64_t h = kFnvBasis;
  for (const std::uint8_t b : bytes) {
    h ^= b;
    h *= kFnvPrime;
  }
  return h;
}

std::filesystem::path side_file_path(const std::filesystem::path& save_file) {
  std::filesystem::path side = save_file;
  // Appended rather than put in place of the extension, which would give TQSAVE.005 and TQSAVE.006
  // the same side file.
  side += ".vmg";
  return side;
}

std::string write_side_file(const Game& g, std::uint64_t hash, const FixedEdits& fixed) {
  // The reader compares this line as text, so both must format the hash alike, leading zeros
  // included.
  std::string out = fmt::format("{}\nsave {:016x}\n", kMarker, hash);
  const Vitals& v = g.vitals;
  out += fmt::format("growth {} {} {}\n", v.practice[0], v.practice[1], v.practice[2]);
  out += fmt::format("recovery {} {}\n", v.regeneration, v.hunger);
  for (const auto& [actor, targets] : combat::fighters(g.world))
    out += fmt::format("target {} {} {}\n", actor, targets.current, targets.first);
  for (const auto& [npc, record] : g.combat_records) {
    if (record.changeling == 0) continue;
    out += fmt::format("changeling {} {} {} {}\n", npc, record.changeling_kind, record.disguise,
                       record.hiding);
  }
  for (const RestoredEntry& r : g.restored.entries)
    out += fmt::format("restored {} {}\n", r.name, r.minute);
  fixed_edit_lines::write(fixed, out);
  return out;
}

bool read_side_file(Game& g, std::string_view text, std::uint64_t hash) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  // Without the exact marker nothing is applied, not even the restored lines.
  if (lines.empty() || lines[0] != kMarker) return false;
  const bool match = lines.size() >= 2 && lines[1] == fmt::format("save {:016x}", hash);
  // Starts behind the marker and the hash line; the second line is never read as a record,
  // whatever it holds.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string_view> words = text::words(lines[i]);
    if (words.empty()) continue;
    if (words[0] == "restored") {
      apply_restored(g, words);
    } else if (match) {
      apply_bound_line(g, words);
    }
  }
  // Must follow the loop, which collects the fixed lines into g.fixed_edits. It runs for a
  // mismatched hash too.
  fixed_edits::apply_pending(g.fixed_edits, *g.data, *g.world_data, g.world);
  return match;
}

void apply_side_file(Game& g, const std::filesystem::path& save_file) {
  const std::filesystem::path side = side_file_path(save_file);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(side, ec);
  // The size is tested before reading, so that an oversized file is never loaded into memory; a
  // missing file sets ec.
  if (ec || size > kMaxSideFileBytes) return;
  const auto save_bytes = gamedata::read_file(save_file);
  const auto side_bytes = gamedata::read_file(side);
  if (!save_bytes || !side_bytes) return;
  const std::string content(side_bytes->begin(), side_bytes->end());
  // The conversion alters bytes that are not valid UTF-8, so a difference shows that the file is
  // not proper text.
  if (text::utf8_lossy(*side_bytes) != content) return;
  (void)read_side_file(g, content, save_hash(*save_bytes));
}

}  // namespace game
