// Saves killed at random moments, over and over: whatever moment a kill
// comes at, a load of the slot must find the side file of the save's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/game_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/side_file.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr std::uint32_t kSlot = 3;
constexpr std::uint32_t kKills = 200;
constexpr std::uint32_t kCalibrations = 3;
constexpr std::uint32_t kBaseTime = 1'000'000;
constexpr std::uint32_t kSavesPerRound = 1000;

// The clock names the round and the save within it, and the growth line
// repeats them: a side file applied to another save shows at once.
void stamp(Game& g, std::uint32_t round, std::uint32_t n) {
  game::clock::set_time(g.clock, kBaseTime + round * kSavesPerRound + n);
  game::vitals::set_practice(g.vitals, {round, n, 0});
}

// The child: says it is about to save, then saves until it is killed or has
// made its saves, each save different from the last.
[[noreturn]] void save_in_child(Game& g, const fs::path& folder, std::uint32_t round,
                                std::uint32_t saves, int ready) {
  const char byte = 1;
  (void)!::write(ready, &byte, 1);
  for (std::uint32_t n = 0; n < saves; ++n) {
    stamp(g, round, n);
    (void)game::save_to_slot(g, folder, kSlot, "killed");
  }
  ::_exit(0);
}

// The slot's side files, landed or not, but for the one of the hash.
std::set<std::string> other_side_files(const fs::path& slot, std::uint64_t hash) {
  std::set<std::string> names;
  const std::string prefix = slot.filename().string() + ".";
  const fs::path own = game::side_file_path(slot, hash);
  for (const auto& e : fs::directory_iterator(slot.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".vmg") && e.path() != own) names.insert(name);
  }
  return names;
}

std::uint64_t hash_of(const fs::path& file) {
  const auto bytes = gamedata::read_file(file);
  return bytes ? game::save_hash(*bytes) : 0;
}

struct Outcome {
  bool paired = false;       // the load found the side file of the slot's bytes
  bool saved = false;        // the round's child finished a save
  bool side_landed = false;  // a side file new this round stands beside another save
  microseconds ran{0};       // from the child's first save to its end
};

// Applies the side file a load of the slot picks, as a load does once its
// Worlds stand; true when it is bound to the slot's bytes.
bool load_applies_bound_side(Game& g, const fs::path& slot) {
  const auto side = game::find_side_file(slot);
  return side && game::apply_side_lines(g, *side);
}

// What a load of the slot finds: the side file it applies must match the
// slot's bytes, and its growth line the clock inside them.
Outcome check_slot(Game& probe, const fs::path& slot, std::uint32_t round) {
  const auto bytes = gamedata::read_file(slot);
  std::optional<std::uint32_t> clock;
  if (bytes) {
    if (const auto save = save::parse(*bytes)) clock = save::game_clock(*save);
  }
  EXPECT_TRUE(clock) << "round " << round << ": the slot is not a whole save";
  if (!clock) return {};
  const std::uint32_t saved_round = (*clock - kBaseTime) / kSavesPerRound;
  const std::uint32_t saved_n = (*clock - kBaseTime) % kSavesPerRound;
  game::vitals::set_practice(probe.vitals, {});
  Outcome out;
  out.paired = load_applies_bound_side(probe, slot);
  EXPECT_EQ(probe.vitals.practice, (std::array<std::uint32_t, 3>{saved_round, saved_n, 0}))
      << "round " << round;
  out.saved = saved_round == round;
  return out;
}

// One round: a child saves and, when a delay is given, is killed that long
// after it starts.
Outcome run_round(Game& g, const fs::path& folder, const fs::path& slot, std::uint32_t round,
                  std::optional<microseconds> delay) {
  const std::set<std::string> before = other_side_files(slot, hash_of(slot));
  int ready[2];
  if (::pipe(ready) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "no child";
    ::close(ready[0]);
    ::close(ready[1]);
    return {};
  }
  if (child == 0) save_in_child(g, folder, round, delay ? kSavesPerRound : 1, ready[1]);
  ::close(ready[1]);
  char byte = 0;
  (void)!::read(ready[0], &byte, 1);
  ::close(ready[0]);
  const auto start = Clock::now();
  if (delay) {
    std::this_thread::sleep_for(*delay);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  const auto ran = std::chrono::duration_cast<microseconds>(Clock::now() - start);
  Outcome out = check_slot(g, slot, round);
  out.ran = ran;
  for (const std::string& name : other_side_files(slot, hash_of(slot)))
    out.side_landed = out.side_landed || !before.contains(name);
  return out;
}

TEST(SaveKill, ASaveKilledAtAnyMomentLeavesTheSlotBesideItsOwnSideFile) {
  support::TempDir dir;
  // A small game keeps each round short; the steps of its save are those
  // of any other.
  Game g = support::GameBuilder().build();
  stamp(g, 0, 0);
  auto slot = game::save_to_slot(g, dir.path(), kSlot, "first");
  ASSERT_TRUE(slot) << slot.error().to_string();
  // A forked child saves slower than its parent: it copies every page it
  // writes. Kills spread over one and a half of its saves land at every
  // step of one, and some after a save has landed.
  std::vector<std::int64_t> runs;
  for (std::uint32_t round = 1; round <= kCalibrations; ++round) {
    const Outcome out = run_round(g, dir.path(), *slot, round, std::nullopt);
    ASSERT_TRUE(out.paired && out.saved) << "round " << round;
    runs.push_back(out.ran.count());
  }
  std::sort(runs.begin(), runs.end());
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::int64_t> delay(0, runs[runs.size() / 2] * 3 / 2);

  int saved = 0;
  int side_landed = 0;
  for (std::uint32_t round = kCalibrations + 1; round <= kCalibrations + kKills; ++round) {
    const Outcome out = run_round(g, dir.path(), *slot, round, microseconds(delay(random)));
    ASSERT_TRUE(out.paired) << "round " << round << ": no side file of the slot's bytes";
    saved += out.saved ? 1 : 0;
    side_landed += out.side_landed ? 1 : 0;
  }
  // Some kills came after a save had landed, and some between a side file
  // and its save, or the loop proved little.
  EXPECT_GT(saved, 0);
  EXPECT_GT(side_landed, 0);
  // A save that runs to its end leaves the slot one side file.
  stamp(g, kCalibrations + kKills + 1, 0);
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), kSlot, "last"));
  EXPECT_TRUE(other_side_files(*slot, hash_of(*slot)).empty());
}

}  // namespace
