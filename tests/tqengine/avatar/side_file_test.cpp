// The side file's "avatar" line: written for a hanging or lying Avatar
// only, read back into the pose with the direction taken modulo 8, and
// ignored when its words do not read or the file belongs to another save.

#include <array>
#include <string>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/run/side_file.hpp"

namespace avatar_test {
namespace {

// Hand-made side files go through game::read_side_file, and the Avatar's state is compared
// afterwards; the other direction runs game::write_side_file and looks for the line in its text.
// The reader's result tells whether the file belongs to the save, not whether the avatar line was
// used, so a line that does not read still gives true. Each call names kHash as the save it is
// for.
constexpr std::uint64_t kHash = 0x0123456789abcdefULL;

// The hash is written as 16 zero-padded hex digits, so kHash becomes 0123456789abcdef.
std::string side_file_with(std::string_view line, std::uint64_t hash = kHash) {
  return fmt::format("veltmoorgate 1\nsave {:016x}\n{}\n", hash, line);
}

TEST(AvatarSideFile, TheLineRestoresThePoseOrChangesNothing) {
  struct Case {
    const char* line;
    bool applied;
    bool down;
    std::uint64_t facing;
  };
  // 10 modulo 8 is 2. The largest 64-bit number still reads and gives 7, while one more overflows
  // and the line is dropped. A plus sign, a carriage return and further words do no harm.
  const std::array<Case, 10> cases{{
      {"avatar 10 down", true, true, 2},
      {"avatar +3 hanging", true, false, 3},
      {"avatar 18446744073709551615 hanging and more", true, false, 7},
      {"avatar 5 down\r", true, true, 5},
      {"avatar -1 down", false, false, 0},
      {"avatar 3 sideways", false, false, 0},
      {"avatar 3", false, false, 0},
      {"avatar 18446744073709551616 down", false, false, 0},
      {"avatar 0x3 down", false, false, 0},
      {"avatar down 3", false, false, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AvatarGame a;
    // The accepted lines all carry a direction other than 0, so a facing still at 0 shows that the
    // line changed nothing.
    a.state.facing = 0;
    a.g.avatar = a.state;
    EXPECT_TRUE(game::read_side_file(a.g, side_file_with(c.line), kHash));
    const AvatarState& s = *a.g.avatar;
    EXPECT_EQ(s.facing, c.facing);
    EXPECT_EQ(s.down, c.applied && c.down ? 1 : 0);
    EXPECT_EQ(s.hanging, c.applied && !c.down ? 1 : 0);
  }
}

TEST(AvatarSideFile, AnotherSavesLineOrAMissingStateChangesNothing) {
  AvatarGame a;
  a.g.avatar = a.state;
  EXPECT_FALSE(game::read_side_file(a.g, side_file_with("avatar 2 down", kHash + 1), kHash));
  EXPECT_EQ(a.g.avatar->down, 0);
  a.g.avatar.reset();
  // The file matches the save, so reading succeeds, but no state is made up to hold the pose.
  EXPECT_TRUE(game::read_side_file(a.g, side_file_with("avatar 2 down"), kHash));
  EXPECT_FALSE(a.g.avatar);
}

TEST(AvatarSideFile, WrittenOnlyForAHangingOrLyingAvatarHangingFirst) {
  struct Case {
    std::uint8_t hanging;
    std::uint8_t down;
    const char* line;  // none when no line is written
  };
  const std::array<Case, 4> cases{{
      {0, 0, nullptr},
      {1, 0, "avatar 6 hanging\n"},
      {0, 1, "avatar 6 down\n"},
      {1, 1, "avatar 6 hanging\n"},
  }};
  for (const Case& c : cases) {
    AvatarGame a;
    a.state.facing = kWest;
    a.state.hanging = c.hanging;
    a.state.down = c.down;
    a.g.avatar = a.state;
    const std::string text = game::write_side_file(a.g, kHash);
    const auto at = text.find("avatar ");
    if (c.line == nullptr) {
      EXPECT_EQ(at, std::string::npos) << text;
    } else {
      // The compared text includes the newline, so nothing may follow the pose word.
      EXPECT_EQ(text.substr(at, std::string_view(c.line).size()), c.line);
      EXPECT_EQ(at, text.find('\n', text.find("recovery ")) + 1) << "right after recovery";
    }
  }
  AvatarGame none;
  EXPECT_EQ(game::write_side_file(none.g, kHash).find("avatar "), std::string::npos);
}

}  // namespace
}  // namespace avatar_test
