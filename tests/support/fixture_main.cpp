// A test-support program: writes the fixture game and lists its archives.
//
//   tqfixture write <folder>   writes the fixture game
//   tqfixture full <folder>    writes the full-size synthetic game
//   tqfixture cap <folder>     writes the game at the item cap (cap_game.hpp)
//   tqfixture cap-dense <folder>
//                              the same with the Avatar in a dense region
//   tqfixture cap-over <folder>
//                              the same with more records than item numbers
//   tqfixture flex <folder>    lists every Flex archive below the folder
//   tqfixture world <folder> <map>
//                              loads the game and the map into a World and
//                              lists the items around the Avatar
//   tqfixture play <folder>    starts a new game, runs its first frame and
//                              prints the barks it made
//   tqfixture walk <folder>    starts a new game, puts the Avatar in the room
//                              of map 3 and walks it by a scripted input,
//                              printing where it stands after each leg
//   tqfixture day <folder>     starts a new game and runs it through one game
//                              day, hour change by hour change, printing
//                              what the NPCs' schedule events said
//   tqfixture savecheck <folder>
//                              starts a new game, saves it into slots 1
//                              and 2 through a load, and fails unless every
//                              item came back and the two saves and their
//                              side files are equal; then the same for a
//                              new game played one tick (slots 5 and 6)
//                              and 300 ticks (slots 3 and 4)
//   tqfixture glyphs <folder> <font>, tqfixture saved <folder> <slot>
//                              see fixture_readout.hpp

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cap_game.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_readout.hpp"
#include "tests/support/full_game.hpp"
#include "tests/support/save_check.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/search.hpp"

namespace fs = std::filesystem;

namespace {

int list_archives(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    auto data = gamedata::read_file(file);
    if (!data) continue;
    auto archive = flex::parse(std::move(*data));
    if (!archive) continue;
    std::size_t present = 0;
    for (std::size_t i = 0; i < archive->count(); ++i) present += flex::entry(*archive, i) ? 1 : 0;
    fmt::print("{:<28} {:>4} entries, {:>4} present, {:>7} bytes\n",
               fs::relative(file, folder).generic_string(), archive->count(), present,
               archive->bytes.size());
  }
  return 0;
}

int show_world(const fs::path& folder, std::string_view map_arg) {
  unsigned map = 0;
  try {
    map = static_cast<unsigned>(std::stoul(std::string(map_arg)));
  } catch (const std::exception&) {
    map = 65536;
  }
  if (map > 65535) {
    fmt::print(stderr, "tqfixture: bad map number {}\n", map_arg);
    return 2;
  }
  auto data = gamedata::load_game_data(folder, nullptr);
  if (!data) {
    fmt::print(stderr, "tqfixture: {}\n", data.error().to_string());
    return 1;
  }
  const WorldData view(*data);
  auto loaded = world::load_map(*data, view, static_cast<std::uint16_t>(map));
  if (!loaded) {
    fmt::print(stderr, "tqfixture: {}\n", loaded.error().to_string());
    return 1;
  }
  const World& w = *loaded;
  fmt::print("map {}: {} items\n", map, w.items().size());
  const Item* avatar = world::find(w, kAvatar);
  if (!avatar) {
    fmt::print("no Avatar on this map\n");
    return 0;
  }
  constexpr std::int32_t kRadius = 256;
  const auto around = search::items_in_square(w, avatar->stored.x, avatar->stored.y, kRadius);
  fmt::print("within {} of the Avatar at ({}, {}, {}): {} items\n", kRadius, avatar->stored.x,
             avatar->stored.y, avatar->stored.z, around.size());
  for (const ItemNumber n : around) {
    const StoredItem& s = world::find(w, n)->stored;
    fmt::print("{:>6} shape {:>4} frame {:>3} at ({}, {}, {})\n", n, s.shape, s.frame, s.x, s.y,
               s.z);
  }
  return 0;
}

int play_new_game(const fs::path& folder) {
  auto g = game::start_or_load(folder, false, 0, std::nullopt);
  if (!g) {
    fmt::print(stderr, "tqfixture: {}\n", g.error().to_string());
    return 1;
  }
  const Item* avatar = world::find(g->world, kAvatar);
  fmt::print("new game on map {} at {}:{:02}", g->world.map(), g->clock.time / game::kTicksPerHour,
             g->clock.time % game::kTicksPerHour / game::kTicksPerMinute);
  if (avatar != nullptr) {
    fmt::print(", the Avatar at ({}, {}, {})", avatar->stored.x, avatar->stored.y,
               avatar->stored.z);
  }
  fmt::print("\n");
  game::update(*g, game::kTickSeconds, {});
  for (const GameEvent& e : game::take_events(*g)) {
    if (const auto* bark = std::get_if<GameEvent::Bark>(&e.body)) {
      fmt::print("bark: {}\n", std::string(bark->text.begin(), bark->text.end()));
    }
  }
  return 0;
}

// One leg of the scripted walk: the walk held in a direction (or let go)
// for a number of frames of 1/30 s.
struct Leg {
  const char* what;
  std::uint64_t direction;
  bool walk;
  bool run;
  int frames;
};

constexpr std::uint16_t kRoomMap = 3;
constexpr WorldPoint kRoomStart{100, 290, 0};
constexpr Leg kWalk[] = {
    {"walk east", 2, true, false, 20},  {"walk north", 0, true, false, 12},
    {"run west", 6, true, true, 8},     {"let go", 0, false, false, 15},
    {"walk south", 4, true, false, 10}, {"let go", 0, false, false, 15},
};

void print_avatar(const Game& g, std::string_view what) {
  const Item* a = world::find(g.world, kAvatar);
  if (a == nullptr || !g.avatar) {
    fmt::print("{}: no Avatar\n", what);
    return;
  }
  fmt::print("{}: the Avatar at ({}, {}, {}) on map {}, facing {}, {}\n", what, a->stored.x,
             a->stored.y, a->stored.z, g.world.map(), g.avatar->facing,
             g.avatar->running ? fmt::format("playing action {}", g.avatar->running->action)
                               : std::string("standing"));
}

int walk_new_game(const fs::path& folder) {
  auto g = game::start_or_load(folder, false, 0, std::nullopt);
  if (!g) {
    fmt::print(stderr, "tqfixture: {}\n", g.error().to_string());
    return 1;
  }
  // The first frame on the start map hatches its first egg, as in play.
  game::update(*g, game::kTickSeconds, {});
  if (!travel::move_avatar(*g, kRoomMap, kRoomStart, std::nullopt)) {
    fmt::print(stderr, "tqfixture: the Avatar can't be moved to map {}\n", kRoomMap);
    return 1;
  }
  print_avatar(*g, "start");
  for (const Leg& leg : kWalk) {
    AvatarInput in;
    in.walk = leg.walk ? 1 : 0;
    in.direction = leg.direction;
    in.run = leg.run ? 1 : 0;
    for (int i = 0; i < leg.frames; ++i) game::update(*g, game::kTickSeconds, in);
    print_avatar(*g, fmt::format("{} for {} frames", leg.what, leg.frames));
  }
  return 0;
}

// The day: the clock jumps to the last tick of each hour, and a second of
// frames from there carries the game over the hour's change, where the tick
// runs the schedules, and lets their scripts run.
constexpr std::uint32_t kHoursADay = 24;
constexpr int kFramesAnHour = 30;

// Prints the NPCs' words of the hour and answers them as a player would.
std::size_t print_words(Game& g, std::uint32_t hour) {
  std::size_t said = 0;
  for (const GameEvent& e : game::take_events(g)) {
    const auto* bark = std::get_if<GameEvent::Bark>(&e.body);
    if (bark == nullptr) continue;
    if (bark->speaker > kAvatar && bark->speaker < kFirstItemNumber) {
      fmt::print("{:02}:00 NPC {}: {}\n", hour % kHoursADay, bark->speaker,
                 std::string(bark->text.begin(), bark->text.end()));
      ++said;
    }
    if (g.scripts) procs::finish(g.scripts->machine, bark->pid, 0);
  }
  return said;
}

int run_day(const fs::path& folder) {
  auto g = game::start_or_load(folder, false, 0, std::nullopt);
  if (!g) {
    fmt::print(stderr, "tqfixture: {}\n", g.error().to_string());
    return 1;
  }
  const std::uint32_t first = g->clock.time / game::kTicksPerHour;
  fmt::print("day: new game on map {} at {:02}:00\n", g->world.map(), first % kHoursADay);
  game::update(*g, game::kTickSeconds, {});
  print_words(*g, first);
  std::size_t said = 0;
  for (std::uint32_t hour = first + 1; hour <= first + kHoursADay; ++hour) {
    game::clock::set_time(g->clock, hour * game::kTicksPerHour - 1);
    for (int f = 0; f < kFramesAnHour; ++f) game::update(*g, game::kTickSeconds, {});
    if (g->clock.hour_cache != hour) {
      fmt::print(stderr, "tqfixture: the schedules did not run at {:02}:00\n", hour % kHoursADay);
      return 1;
    }
    said += print_words(*g, hour);
  }
  fmt::print("day: {} hour changes, {} words from schedules; {:02}:00 on day {}\n", kHoursADay,
             said, (first + kHoursADay) % kHoursADay,
             g->clock.time / game::kTicksPerHour / kHoursADay + 1);
  return 0;
}

// A played game goes round as a new one must: a few hundred ticks move the
// animated items, fixed ones among them, and whatever else a tick changes.
// On the full-size game's largest map they cost about a second.
constexpr std::uint32_t kPlayedTicks = 300;

// One save, load and save again, after `ticks` of play; false when it failed.
bool check_cycle(const fs::path& folder, std::uint32_t slot, std::uint32_t ticks) {
  const auto check = support::check_save(folder, slot, ticks);
  if (!check) {
    fmt::print(stderr, "tqfixture: {}\n", check.error());
    return false;
  }
  const std::string played = ticks == 0 ? "a new game" : fmt::format("after {} ticks", ticks);
  fmt::print("savecheck: {}: {} items, {} blocks left out of the object cache\n", played,
             check->items, check->left_out_blocks);
  constexpr std::size_t kShown = 10;
  for (const auto& [what, keys] : {std::pair("lost", &check->lost), {"gained", &check->gained}}) {
    for (std::size_t k = 0; k < keys->size() && k < kShown; ++k)
      fmt::print("  {}: {}\n", what, (*keys)[k]);
  }
  if (!check->lost.empty() || !check->gained.empty()) {
    fmt::print(stderr, "tqfixture: {}: a save and its load lost {} items and gained {}\n", played,
               check->lost.size(), check->gained.size());
    return false;
  }
  if (!check->same_bytes || !check->same_side_file) {
    fmt::print(stderr, "tqfixture: {}: the loaded game's save {} from the first\n", played,
               check->same_bytes ? "has another side file" : "differs");
    return false;
  }
  fmt::print(
      "savecheck: {}: every item came back; the loaded game saves the same bytes and side file\n",
      played);
  return true;
}

int check_save(const fs::path& folder) {
  const bool fresh = check_cycle(folder, 1, 0);
  const bool one = check_cycle(folder, 5, 1);
  const bool played = check_cycle(folder, 3, kPlayedTicks);
  return fresh && one && played ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool three =
      argc == 4 && std::string_view("world glyphs saved").find(argv[1]) != std::string_view::npos;
  if (argc < 3 || argc > 4 || (argc == 4) != three) {
    std::fputs(
        "usage: tqfixture write|full|cap|cap-dense|cap-over|flex|play|walk|day|savecheck <folder> "
        "| "
        "tqfixture world|glyphs|saved <folder> <map|font|slot>\n",
        stderr);
    return 2;
  }
  const std::string_view command = argv[1];
  const fs::path folder = argv[2];
  try {
    if (command == "write") {
      support::write_fixture_game(folder);
      return 0;
    }
    if (command == "full") {
      support::write_full_game(folder);
      return 0;
    }
    if (command == "cap" || command == "cap-dense" || command == "cap-over") {
      support::write_cap_game(folder,
                              {.dense = command == "cap-dense", .over = command == "cap-over"});
      return 0;
    }
    if (command == "flex") return list_archives(folder);
    if (command == "world") return show_world(folder, argv[3]);
    if (command == "glyphs") return support::print_glyphs(folder, argv[3]);
    if (command == "saved") return support::print_saved(folder, argv[3]);
    if (command == "play") return play_new_game(folder);
    if (command == "walk") return walk_new_game(folder);
    if (command == "day") return run_day(folder);
    if (command == "savecheck") return check_save(folder);
  } catch (const std::exception& e) {
    fmt::print(stderr, "tqfixture: {}\n", e.what());
    return 1;
  }
  fmt::print(stderr, "tqfixture: unknown command {}\n", command);
  return 2;
}
