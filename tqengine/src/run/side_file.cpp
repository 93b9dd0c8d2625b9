#include "tqengine/src/run/side_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/text.hpp"
#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/fixed_edits.hpp"
#include "tqengine/src/game/restored.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/run/fixed_edit_lines.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/game_lists.hpp"

namespace game {

namespace {

constexpr std::string_view kMarker = "veltmoorgate 1";
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::uint32_t kMaxChangelingKind = 6;

// The numbers of a line: the words after the first that read as u32
// decimals; the others are skipped.
std::vector<std::uint32_t> numbers_of(std::string_view line, std::string_view first) {
  const std::size_t after = static_cast<std::size_t>(first.data() - line.data()) + first.size();
  return persist::numbers_in_text(line.substr(after));
}

std::uint16_t low16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }

void apply_restored(Game& g, const std::vector<std::string_view>& words) {
  if (words.size() < 2) return;
  const std::uint32_t minute =
      words.size() >= 3 ? save::parse_decimal_u32(words[2]).value_or(0) : 0;
  restored::add(g.restored, {std::string(words[1]), minute});
}

void apply_target(Game& g, const std::vector<std::uint32_t>& n) {
  const ItemNumber actor = low16(n[0]);
  if (!world::index_of(g.world, actor)) return;
  combat::restore_targets(g.world, actor, CombatTargets{low16(n[1]), low16(n[2])});
}

void apply_changeling(Game& g, const std::vector<std::uint32_t>& n) {
  const ItemNumber npc = low16(n[0]);
  const auto kind = static_cast<std::uint8_t>(n[1] <= kMaxChangelingKind ? n[1] : 0);
  if (!world::index_of(g.world, npc)) return;
  const bool dead = npc < g.npc_stats.size() && g.npc_stats[npc].dead;
  if (dead && kind != 4 && kind != 5) return;
  combat::set_in_combat(g.world, npc, true);
  combat_records::set_changeling(g.combat_records, npc, kind, n[2], n[3]);
}

// A whole word that reads as a u64 decimal, a leading "+" allowed.
std::optional<std::uint64_t> parse_u64(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  std::uint64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (word.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "avatar {direction} hanging|down": the pose the Avatar held when saved.
void apply_avatar(Game& g, const std::vector<std::string_view>& words) {
  if (words.size() < 3 || !g.avatar) return;
  const auto direction = parse_u64(words[1]);
  const bool down = words[2] == "down";
  if (!direction || (!down && words[2] != "hanging")) return;
  acts::restore(*g.avatar, {*g.data, *g.world_data}, g.world, *direction, down);
}

// A line other than "restored", applied only for the matching save.
void apply_bound_line(Game& g, std::string_view line, const std::vector<std::string_view>& words) {
  const std::string_view kind = words[0];
  const std::vector<std::uint32_t> n = numbers_of(line, kind);
  if (kind == "recovery" && n.size() == 2) {
    vitals::set_recovery(g.vitals, n[0], low16(n[1]));
  } else if (kind == "growth" && n.size() == 3) {
    vitals::set_practice(g.vitals, {n[0], n[1], n[2]});
  } else if (kind == "target" && n.size() == 3) {
    apply_target(g, n);
  } else if (kind == "changeling" && n.size() == 4) {
    apply_changeling(g, n);
  } else if (kind == "avatar") {
    apply_avatar(g, words);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSideSuffix = ".vmg";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kHashDigits = 16;

struct SideName {
  fs::path path;
  bool landed = true;  // false: the temporary file of one that never landed
};

bool is_hash(std::string_view s) {
  return s.size() == kHashDigits && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Whether a file name is a side file of the save: "{save}.vmg" or
// "{save}.{hash}.vmg", with ".tmp" behind it when it never landed.
std::optional<SideName> side_name(const fs::path& dir, std::string_view save,
                                  std::string_view name) {
  SideName side{dir / name};
  if (name.ends_with(kTemporarySuffix)) {
    name.remove_suffix(kTemporarySuffix.size());
    side.landed = false;
  }
  if (name.size() < save.size() + kSideSuffix.size() || !name.starts_with(save) ||
      !name.ends_with(kSideSuffix)) {
    return std::nullopt;
  }
  name.remove_prefix(save.size());
  name.remove_suffix(kSideSuffix.size());
  if (name.empty() || (name.starts_with('.') && is_hash(name.substr(1)))) return side;
  return std::nullopt;
}

std::vector<SideName> side_files_of(const fs::path& save_file) {
  std::vector<SideName> found;
  const fs::path dir = save_file.parent_path().empty() ? fs::path(".") : save_file.parent_path();
  const std::string save = save_file.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (auto side = side_name(dir, save, it->path().filename().string())) found.push_back(*side);
  }
  return found;
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The newest side file of the slot (ties by name, so the choice never
// depends on the folder's order), for its restored lines.
std::optional<fs::path> newest_side_file(const fs::path& save_file) {
  std::optional<std::pair<fs::file_time_type, fs::path>> newest;
  for (const SideName& side : side_files_of(save_file)) {
    std::error_code ec;
    const auto time = fs::last_write_time(side.path, ec);
    if (!side.landed || ec || !is_file(side.path)) continue;
    if (!newest || std::tie(time, side.path) > std::tie(newest->first, newest->second))
      newest.emplace(time, side.path);
  }
  if (!newest) return std::nullopt;
  return newest->second;
}

// The file's text, when it is small enough and valid UTF-8.
std::optional<std::string> side_text(const fs::path& side) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(side, ec);
  if (ec || size > kMaxSideFileBytes) return std::nullopt;
  const auto bytes = gamedata::read_file(side);
  if (!bytes) return std::nullopt;
  std::string content(bytes->begin(), bytes->end());
  if (text::utf8_lossy(*bytes) != content) return std::nullopt;
  return content;
}

// The text's next line without its ending, as read_side_file takes it.
std::string_view next_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return line;
}

// Whether the text's first two lines bind it to the save of the hash.
bool binds_to(std::string_view text, std::uint64_t hash) {
  return next_line(text) == kMarker && next_line(text) == fmt::format("save {:016x}", hash);
}

}  // namespace

std::uint64_t save_hash(ByteView bytes) {
  std::uint64_t h = kFnvBasis;
  for (const std::uint8_t b : bytes) {
    h ^= b;
    h *= kFnvPrime;
  }
  return h;
}

std::filesystem::path side_file_path(const std::filesystem::path& save_file, std::uint64_t hash) {
  std::filesystem::path side = save_file;
  side += fmt::format(".{:016x}{}", hash, kSideSuffix);
  return side;
}

std::filesystem::path side_file_path(const std::filesystem::path& save_file) {
  std::filesystem::path side = save_file;
  side += kSideSuffix;
  return side;
}

void remove_stale_side_files(const std::filesystem::path& save_file, std::uint64_t hash) {
  const std::filesystem::path kept = side_file_path(save_file, hash);
  for (const SideName& side : side_files_of(save_file)) {
    std::error_code ignored;
    if (side.path != kept) std::filesystem::remove(side.path, ignored);
  }
}

std::string write_side_file(const Game& g, std::uint64_t hash, const FixedEdits& fixed) {
  std::string out = fmt::format("{}\nsave {:016x}\n", kMarker, hash);
  const Vitals& v = g.vitals;
  out += fmt::format("growth {} {} {}\n", v.practice[0], v.practice[1], v.practice[2]);
  out += fmt::format("recovery {} {}\n", v.regeneration, v.hunger);
  if (g.avatar && (g.avatar->hanging != 0 || g.avatar->down != 0)) {
    out += fmt::format("avatar {} {}\n", g.avatar->facing,
                       g.avatar->hanging != 0 ? "hanging" : "down");
  }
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

namespace {

// A side file's text cut into lines, with whether it is a side file at all
// (its marker) and whether it is bound to the save's hash.
struct Lines {
  std::vector<std::string_view> lines;
  bool marked = false;
  bool bound = false;
};

Lines lines_of(std::string_view text, std::uint64_t hash) {
  Lines out;
  while (!text.empty()) out.lines.push_back(next_line(text));
  out.marked = !out.lines.empty() && out.lines[0] == kMarker;
  out.bound =
      out.marked && out.lines.size() >= 2 && out.lines[1] == fmt::format("save {:016x}", hash);
  return out;
}

// Every line from the third on, split into words as the side file splits
// all its lines (so no word parts where another does not), those that are
// not empty.
template <class Visit>
void each_line(const Lines& l, Visit&& visit) {
  for (std::size_t i = 2; i < l.lines.size(); ++i) {
    const std::vector<std::string_view> words = text::unicode_words(l.lines[i]);
    if (!words.empty()) visit(i, l.lines[i], words);
  }
}

// Every line but the fixed-item edits: the restored lines always, the
// others only when the file is bound to the save.
void apply_lines(Game& g, const Lines& l) {
  each_line(l, [&](std::size_t, std::string_view line, const std::vector<std::string_view>& words) {
    if (words[0] == "restored") {
      apply_restored(g, words);
    } else if (l.bound && words[0] != "fixed") {
      apply_bound_line(g, line, words);
    }
  });
}

void read_fixed(const Lines& l, FixedLines& out) {
  if (!l.bound) return;
  each_line(l, [&](std::size_t i, std::string_view, const std::vector<std::string_view>& words) {
    if (words[0] != "fixed" || fixed_edit_lines::read(out.edits, words)) return;
    if (out.refused++ == 0) out.first_refused = i + 1;
  });
}

}  // namespace

void say_refused(const Game& g, const FixedLines& fixed) {
  if (fixed.refused == 0) return;
  print_line(g, fmt::format("side file: {} fixed-item {} not read and {} passed over, the first "
                            "of them on line {}",
                            fixed.refused, fixed.refused == 1 ? "line is" : "lines are",
                            fixed.refused == 1 ? "is" : "are", fixed.first_refused));
}

bool read_side_file(Game& g, std::string_view text, std::uint64_t hash) {
  const Lines l = lines_of(text, hash);
  if (!l.marked) return false;
  apply_lines(g, l);
  FixedLines fixed{std::move(g.fixed_edits)};
  read_fixed(l, fixed);
  g.fixed_edits = std::move(fixed.edits);
  say_refused(g, fixed);
  const auto unlaid = fixed_edits::apply_pending(g.fixed_edits, *g.data, *g.world_data, g.world);
  fixed_edits::say_unlaid(g, g.world.map(), unlaid);
  return l.bound;
}

std::optional<SideText> find_side_file(const std::filesystem::path& save_file) {
  const auto save_bytes = gamedata::read_file(save_file);
  if (!save_bytes) return std::nullopt;
  const std::uint64_t hash = save_hash(*save_bytes);
  // The side file named after the hash, else the older name that other
  // writers still use: the first bound to these bytes applies whole.
  for (const fs::path& p : {side_file_path(save_file, hash), side_file_path(save_file)}) {
    if (!is_file(p)) continue;
    auto content = side_text(p);
    if (content && binds_to(*content, hash)) return SideText{std::move(*content), hash};
  }
  const auto side = newest_side_file(save_file);
  if (!side) return std::nullopt;
  auto content = side_text(*side);
  if (!content) return std::nullopt;
  return SideText{std::move(*content), hash};
}

FixedLines read_fixed_lines(const SideText& side) {
  FixedLines out;
  read_fixed(lines_of(side.text, side.hash), out);
  return out;
}

bool apply_side_lines(Game& g, const SideText& side) {
  const Lines l = lines_of(side.text, side.hash);
  if (l.marked) apply_lines(g, l);
  return l.bound;
}

}  // namespace game
