// A game at the item cap: its map's records, with what their containers
// hold, take every item number there is. Saved, loaded and saved again, it
// must bring back every item it held and write the same bytes; what a load
// cannot lay again for want of a number, the load says.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/cap_game.hpp"
#include "tests/support/save_check.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

namespace fs = std::filesystem;
namespace cap = support::cap_game;

constexpr std::size_t kBlockSide = 512;

Bytes read(const fs::path& p) {
  auto bytes = gamedata::read_file(p);
  return bytes ? std::move(bytes).value() : Bytes{};
}

std::string text_of(const fs::path& p) {
  const Bytes bytes = read(p);
  return std::string(bytes.begin(), bytes.end());
}

// How many keys of `before` are not in `after`, and the first: "" when
// none is missing (the lists are sorted).
std::string missing(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<std::string> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  return gone.empty() ? "" : fmt::format("{} missing, the first {}", gone.size(), gone.front());
}

fs::path side_of(const fs::path& save_file) {
  return game::side_file_path(save_file, game::save_hash(read(save_file)));
}

// Whether the item lies in a block at least `far` blocks from the Avatar's
// along some axis: the object cache, which takes the blocks nearest the
// Avatar, leaves it to the map files and the side file.
bool far_out(const StoredItem& s, std::int32_t far = 20) {
  const std::int32_t ax = cap::kAvatarX / kBlockSide, ay = cap::kAvatarY / kBlockSide;
  return std::abs(s.x / static_cast<std::int32_t>(kBlockSide) - ax) >= far ||
         std::abs(s.y / static_cast<std::int32_t>(kBlockSide) - ay) >= far;
}

// The items lying far out that the test can take, in record order.
std::vector<ItemNumber> far_items(const World& w, auto&& wanted) {
  std::vector<ItemNumber> found;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (!it.removed && it.holder.kind == holder::kWorld && far_out(it.stored) &&
        wanted(w.numbers()[i], it))
      found.push_back(w.numbers()[i]);
  }
  return found;
}

class CapSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new support::TempDir;
    support::write_cap_game(dir_->path());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static Game start(bool load, std::uint32_t slot = 0) {
    auto g = game::start_or_load(dir_->path(), load, slot, std::nullopt);
    EXPECT_TRUE(g) << g.error().to_string();
    return std::move(g).value();
  }
  static fs::path save(const Game& g, std::uint32_t slot) {
    const auto saved = game::save_to_slot(g, dir_->path(), slot, "cap");
    EXPECT_TRUE(saved) << saved.error().to_string();
    return saved ? *saved : fs::path{};
  }

  static inline support::TempDir* dir_ = nullptr;
};

TEST_F(CapSave, ANewGameAtTheCapComesBackWholeAndSavesTheSameBytes) {
  const auto check = support::check_save(dir_->path(), 1);
  ASSERT_TRUE(check) << check.error();
  // Every item number is taken, beside the NPCs' own.
  EXPECT_EQ(check->items, kItemNumberCount + cap::kNpcs);
  EXPECT_EQ(check->lost.size(), 0u) << "first lost: " << check->lost.front();
  EXPECT_EQ(check->gained.size(), 0u);
  EXPECT_TRUE(check->same_bytes);
  EXPECT_TRUE(check->same_side_file);
  // Containers whose contents found no number differ from FIXED.DAT: the
  // side file carries them.
  const std::string side = text_of(side_of(dir_->path() / "SAVEGAME" / "TQSAVE.001"));
  EXPECT_NE(side.find("\nfixed 3 lies "), std::string::npos);
}

// The side file's edits replace the fixed items they name before the World
// is numbered: laid after it, they would find every number taken.
TEST_F(CapSave, ItemsMovedAtTheCapComeBackWhereTheyWereLeft) {
  Game g = start(false);
  const WorldData& view = *g.world_data;
  const auto plain = [](ItemNumber, const Item& it) { return it.stored.shape == cap::kPlainShape; };
  const auto full = [&](ItemNumber n, const Item& it) {
    return it.stored.shape == cap::kContainerShape &&
           contents::children(g.world, n).size() == cap::kHeldPerContainer;
  };
  const std::vector<ItemNumber> plains = far_items(g.world, plain);
  const std::vector<ItemNumber> chests = far_items(g.world, full);
  ASSERT_GE(plains.size(), 3u);
  ASSERT_FALSE(chests.empty());
  world::place_in_world(g.world, view, plains[0], 31000, 31000, 0);
  world::place_in_world(g.world, view, contents::children(g.world, chests[0]).front(), 1030, 31010,
                        0);
  contents::put_into(g.world, view, plains[1], chests[0], 5, 6);
  world::destroy_item(g.world, view, plains[2]);
  const std::vector<std::string> before = support::inventory(g.world);

  const fs::path first = save(g, 3);
  const Game back = start(true, 3);
  const std::vector<std::string> after = support::inventory(back.world);
  EXPECT_EQ(missing(before, after), "");
  EXPECT_EQ(missing(after, before), "");
  const fs::path second = save(back, 4);
  EXPECT_TRUE(read(first) == read(second));
  EXPECT_TRUE(text_of(side_of(first)) == text_of(side_of(second)));
}

// Where the side file cannot hold what changed, the save is refused whole
// and the slot keeps its old save beside its own side file.
TEST_F(CapSave, ChangesPastWhatTheSideFileHoldsAreRefusedAndTheSlotKeepsItsSave) {
  Game g = start(false);
  const fs::path slot = save(g, 6);
  const Bytes old_save = read(slot);
  const std::string old_side = text_of(side_of(slot));
  // Each a line of some 42 bytes, 19,000 of them past the 768 KiB.
  constexpr std::size_t kTaken = 19000;
  const std::vector<ItemNumber> plains = far_items(
      g.world, [](ItemNumber, const Item& it) { return it.stored.shape == cap::kPlainShape; });
  ASSERT_GE(plains.size(), kTaken);
  for (std::size_t k = 0; k < kTaken; ++k) world::remove_item(g.world, plains[k]);
  const auto saved = game::save_to_slot(g, dir_->path(), 6, "cap");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().to_string(),
            "saving to slot 6: the fixed items changed are too many for the side file; the slot "
            "keeps its old save");
  EXPECT_TRUE(read(slot) == old_save);
  EXPECT_TRUE(text_of(side_of(slot)) == old_side);
}

// Edits the World has no number for: a side file that lays more than the
// save held. The load lays what it can and says what it could not.
TEST_F(CapSave, ALoadSaysHowManySideFileItemsFoundNoNumberAndTheFirst) {
  const fs::path saved = save(start(false), 5);
  const fs::path side = side_of(saved);
  std::string text = text_of(side);
  ASSERT_FALSE(text.empty());
  text += "fixed 3 lies 1000 1000 0 2 0 0 0 0 0 0 -\n";
  text += "fixed 3 lies 1100 1000 0 1 0 0 0 0 0 0 " + std::string(64, '0') + "\n";
  support::write_file(side, text);
  testing::internal::CaptureStderr();
  const Game back = start(true, 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("map 3: 4 items of the side file found no item number and are left out, the "
                     "first of them with shape 2 at (1000, 1000, 0)\n"),
            std::string::npos)
      << err;
  // What the save held came back all the same.
  EXPECT_EQ(missing(support::inventory(start(false).world), support::inventory(back.world)), "");
}

}  // namespace

namespace {

// A new game says once what its map's files hold past the item numbers,
// naming the first item left out where it would lie; the loaded game, which
// holds only what the World held, says nothing.
TEST_F(CapSave, ANewGameSaysWhatTheMapFilesHoldPastTheItemNumbers) {
  // Every record of the map's files and the NPCs' bag of three, less the
  // numbers there are.
  constexpr std::size_t kRecords =
      cap::kBlocks * (cap::kPlainPerBlock + 1 + cap::kHeldPerContainer) + cap::kGlobEggs +
      cap::kGlobEggs * cap::kGlobMembers + cap::kNonFixed + cap::kNonFixed / 5 * 2 + 3;
  testing::internal::CaptureStderr();
  const Game g = start(false);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = fmt::format(
      "map 3: {} items of the game's map files found no item number and are left out, the first "
      "of them with shape {} at (",
      kRecords - kItemNumberCount, cap::kPlainShape);
  ASSERT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << "said once";
  // The first content left out lies in a container that lacks some.
  const std::size_t at = said.find(line) + line.size();
  std::int32_t x = 0, y = 0;
  ASSERT_EQ(std::sscanf(said.c_str() + at, "%d, %d", &x, &y), 2);
  const auto empty_chest =
      std::find_if(g.world.items().begin(), g.world.items().end(), [&](auto& it) {
        return it.stored.x == x && it.stored.y == y && it.stored.shape == cap::kContainerShape;
      });
  ASSERT_NE(empty_chest, g.world.items().end());
  const ItemNumber chest = g.world.numbers()[std::distance(g.world.items().begin(), empty_chest)];
  EXPECT_LT(contents::children(g.world, chest).size(), cap::kHeldPerContainer);

  save(g, 8);
  testing::internal::CaptureStderr();
  start(true, 8);
  const std::string loaded = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.find("found no item number"), std::string::npos) << loaded;
}

// The object cache fills up a few blocks from the Avatar, and the last NPC
// slot stands on one of its blocks; played a tick and a few hundred, saved
// and loaded, every item comes back and the loaded game saves the same.
TEST(CapSaveDense, APlayedGameComesBackWholeAndSavesTheSameBytes) {
  support::TempDir dir;
  support::write_cap_game(dir.path(), {.dense = true});
  for (const std::uint32_t ticks : {1u, 300u}) {
    const auto check = support::check_save(dir.path(), 1, ticks);
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(check->items, kItemNumberCount + cap::kNpcs + 1);
    EXPECT_GT(check->left_out_blocks, 0u) << "the cache is full";
    EXPECT_EQ(check->lost.size(), 0u) << ticks << " ticks, first lost: " << check->lost.front();
    EXPECT_EQ(check->gained.size(), 0u);
    EXPECT_TRUE(check->same_bytes);
    EXPECT_TRUE(check->same_side_file);
  }
}

}  // namespace

namespace {

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The map's files hold more records than there are item numbers: a new game
// leaves their last records out, in blocks whose other items it made, twins
// of items it made among them. Wherever the object cache leaves such records
// to the map files the side file names them gone; a load must spend no number
// on them that an item the World held needs, wherever the Avatar stood and
// however long the game was played, and must not blame the map files.
class CapSaveOver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new support::TempDir;
    support::write_cap_game(dir_->path(), {.over = true});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static Game start_new() {
    auto g = game::start_or_load(dir_->path(), false, 0, std::nullopt);
    EXPECT_TRUE(g) << g.error().to_string();
    return std::move(g).value();
  }

  static inline support::TempDir* dir_ = nullptr;
};

// The first two fixed items of the Avatar's block: the first carried off,
// the second moved within the block, which the load makes a non-fixed item,
// last in its lists.
void carry_and_move(Game& g) {
  std::vector<ItemNumber> near;
  for (std::uint32_t i = 0; i < g.world.items().size() && near.size() < 2; ++i) {
    const Item& it = g.world.item(i);
    if (it.holder_class == holderclass::kFixed && it.holder.kind == holder::kWorld &&
        it.stored.x / 512 == cap::kAvatarX / 512 && it.stored.y / 512 == cap::kAvatarY / 512)
      near.push_back(g.world.numbers()[i]);
  }
  ASSERT_EQ(near.size(), 2u);
  contents::put_into(g.world, *g.world_data, near[0], kAvatar, 3, 3);
  world::place_in_world(g.world, *g.world_data, near[1], cap::kAvatarX + 100, cap::kAvatarY + 9, 0);
}

TEST_F(CapSaveOver, EveryItemComesBackWhereverTheAvatarStandsAndTheLoadedGameSavesTheSame) {
  struct Case {
    std::string name;
    std::uint32_t ticks = 0;
    support::GameChange change;
  };
  const auto at = [](WorldPoint p) { return [p](Game& g) { support::move_avatar(g, p); }; };
  const Case cases[] = {
      {"a new game", 0, {}},
      {"the Avatar far from its start", 0, at({12000, 12000, 0})},
      {"the Avatar near a corner", 0, at({2000, 30000, 0})},
      {"one tick, an item carried and one moved beside the Avatar", 1, carry_and_move},
      {"300 ticks", 300, {}},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const auto check = support::check_save(dir_->path(), 1, c.ticks, c.change);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(check) << c.name << ": " << check.error();
    EXPECT_EQ(check->items, kItemNumberCount + cap::kNpcs) << c.name;
    EXPECT_GT(check->left_out_blocks, 0u) << c.name;
    EXPECT_EQ(check->lost.size(), 0u) << c.name << ", first lost: " << check->lost.front();
    EXPECT_EQ(check->gained.size(), 0u) << c.name << ", first gained: " << check->gained.front();
    EXPECT_TRUE(check->same_bytes) << c.name;
    EXPECT_TRUE(check->same_side_file) << c.name;
    // The new game says what its map's files hold past the numbers; the
    // load has nothing to say.
    EXPECT_EQ(occurrences(said, "found no item number"), 1u) << c.name << "\n" << said;
  }
}

// A slot whose side file lacks the gone records holds more than the numbers:
// the load says that what it leaves out is the saved game's.
TEST_F(CapSaveOver, ALoadNamesTheSavedGameForWhatItsSlotHoldsPastTheNumbers) {
  const auto saved = game::save_to_slot(start_new(), dir_->path(), 7, "cap");
  ASSERT_TRUE(saved) << saved.error().to_string();
  const fs::path side = side_of(*saved);
  std::string text = text_of(side), kept;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size()) + 1;
    const std::string line = text.substr(at, end - at);
    if (line.find(" gone ") == std::string::npos) kept += line;
    at = end;
  }
  ASSERT_LT(kept.size(), text.size());
  support::write_file(side, kept);
  testing::internal::CaptureStderr();
  auto back = game::start_or_load(dir_->path(), true, 7, std::nullopt);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_NE(said.find("items of the saved game found no item number and are left out"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("of the game's map files"), std::string::npos) << said;
}

}  // namespace
