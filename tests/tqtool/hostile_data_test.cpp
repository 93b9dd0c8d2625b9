// The tool over data folders crafted to cost gigabytes or to block: each
// command finishes promptly, within bounded memory, or fails with a clear
// message.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/hostile_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqtool/src/cli.hpp"

namespace {

using support::ToolRun;

namespace fs = std::filesystem;

class HostileData : public ::testing::Test {
 protected:
  void SetUp() override { support::write_fixture_game(game()); }

  fs::path game() const { return dir_ / "game"; }
  std::string out(std::string_view name) const { return (dir_ / name).string(); }

  // The fixture's file of that name, wherever its case puts it.
  fs::path file(std::string_view relative) const {
    auto found = gamedata::find_file(game(), relative);
    EXPECT_TRUE(found) << relative;
    return found ? *found : game() / relative;
  }
  void replace(std::string_view relative, ByteView bytes) const {
    support::write_file(file(relative), bytes);
  }

  ToolRun run(std::vector<std::string> words) const {
    return support::run_tool(game(), std::move(words));
  }
  ToolRun smoke() const { return run({"uc", "smoke", "0"}); }

 private:
  support::TempDir dir_;
};

TEST_F(HostileData, InfoDecodesAThousandRowsOfOneShapeOnce) {
  // 16.5 KB whose rows all name one shape of 64 MiB of planes.
  replace("STATIC/TQSHAPES.FLX", support::flex_of_rows(support::capped_shape(), 1000));
  const ToolRun r = run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("shapes: 1000, frames: 2000, maps: 4, globs: 2\n", 0), 0u) << r.out;
}

TEST_F(HostileData, FontsShareTheShapeOfRowsThatNameTheSameBytes) {
  replace("STATIC/TQFONTS.FLX", support::flex_of_rows(support::capped_shape(), 1000));
  const ToolRun r = run({"fonts", "Hi", out("fonts.png")});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(HostileData, GumpsPastTheArchivesBudgetAreLeftOut) {
  support::FlexWriter flex;
  const Bytes capped = support::capped_shape();
  for (int k = 0; k < 5; ++k) flex.add(capped);  // five copies: different bytes
  replace("STATIC/TQGUMPS.FLX", flex.build());
  const ToolRun r = run({"gumps", out("gumps.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  3: gump 3 frame 0: 4096x4096"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("gump 4"), std::string::npos) << r.out;
  EXPECT_EQ(r.err,
            "gump 4 frame 0: 4096x4096 pixels would pass the 256 MiB its archive may decode; "
            "not drawn\n");
}

// The growth of the resident set of a child process while it runs `body`,
// with the child's exit status. The child's address space is capped a few
// gigabytes above where it starts, so that a fault fails the test instead
// of exhausting the machine.
struct ChildRun {
  int status = -1;
  std::uint64_t peak_growth = 0;
};

std::uint64_t status_field(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::stoull(line.substr(std::strlen(name))) * 1024;
  }
  return 0;
}

ChildRun run_in_child(const std::function<int()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const rlim_t cap = status_field("VmSize:") + (rlim_t{3} << 30);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again here
    const std::uint64_t before = status_field("VmRSS:");
    const std::uint64_t result[2] = {static_cast<std::uint64_t>(body()),
                                     status_field("VmHWM:") - before};
    const ssize_t written = ::write(fds[1], result, sizeof result);
    ::_exit(written == sizeof result ? 0 : 1);
  }
  ::close(fds[1]);
  std::uint64_t result[2] = {};
  const ssize_t got = ::read(fds[0], result, sizeof result);
  ::close(fds[0]);
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  if (got != sizeof result) return {};
  return {static_cast<int>(result[0]), result[1]};
}

TEST_F(HostileData, SheetsOfRowsOfOneHugeShapeStayUnderAGigabyte) {
  // Every sheet cell is frame 0 of the same 4096 x 4096 shape: 64 MiB of
  // sprite each when kept, 4 GiB for 64 of them. A cell is converted from
  // only the corner it shows and dropped once placed; at scale 6 the
  // sprites pass the picture limit and each is said on the error stream.
  replace("STATIC/TQSHAPES.FLX", support::flex_of_rows(support::capped_shape(), 1000));
  const std::string last_line =
      "shape 999 frame 0: 24576x24576 pixels at scale 6 is past the limit of 400000000 pixels; "
      "not drawn\n";
  struct Case {
    std::vector<std::string> words;
    std::string out;
    std::size_t err_lines;
  };
  const std::vector<Case> cases = {
      {{"sheet", "0", "64", "1", out("one.png")}, "wrote " + out("one.png") + " (2080x2080)\n", 0},
      {{"sheet", "0", "1000", "6", out("six.png")},
       "wrote " + out("six.png") + " (40x625)\n",
       1000},
  };
  for (const Case& c : cases) {
    const ChildRun child = run_in_child([&] {
      const ToolRun r = run(c.words);
      const bool last_said = c.err_lines == 0 || r.err.ends_with(last_line);
      const bool as_expected =
          r.out == c.out && last_said &&
          static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n')) == c.err_lines;
      return r.status != 0 ? r.status : as_expected ? 0 : 2;
    });
    EXPECT_EQ(child.status, 0) << c.words[3] << ": 2 is an unexpected output, -1 a crash";
    EXPECT_LT(child.peak_growth, std::uint64_t{1} << 30) << c.words[3];
  }
}

// A look at the gate doubles a string of 64 bytes to 64 KiB and a list of
// its id to 32,768 elements, then asks over the list: 2 GiB of answer
// texts. The question is refused as past this tick's event budget, and the
// script error is counted like any other.
std::string asking_bomb() {
  std::string doublings;
  for (int i = 0; i < 10; ++i) doublings += "push.w bp -2\npush.w bp -2\nstr concat\npop.w bp -2\n";
  doublings += "push.w bp -2\ncreate list 2 1\npop.w bp -4\n";
  for (int i = 0; i < 15; ++i) {
    doublings += "push.w bp -4\npush list bp -4 0\nlist append\npop.w bp -4\n";
  }
  return fmt::format(
      "class Gate 19\nevent 0\ninit 4\npush str \"{}\"\npop.w bp -2\n{}"
      "push.w bp -4\npush.d bp 6\ncalli 6 0x4A\nend\n",
      std::string(64, 'x'), doublings);
}

// `uc smoke 0` in a child process, the machine's lines (which go to the
// error stream) kept: whether it printed `out`, how far its memory grew and
// what the machine said.
struct SmokeRun {
  ChildRun child;
  std::string said;
};

SmokeRun smoke_map_zero(const std::function<ToolRun()>& smoke, const std::string& lines_path,
                        std::string_view out) {
  const ChildRun child = run_in_child([&] {
    const int fd = ::open(lines_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 3;
    const ToolRun r = smoke();
    std::fflush(stderr);
    return r.status != 0 ? r.status : r.out == out ? 0 : 2;
  });
  std::ifstream lines(lines_path);
  return {child,
          std::string((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>())};
}

TEST_F(HostileData, AQuestionOverTwoGibibytesOfTextsFailsItsProcessAndSmokeStaysSmall) {
  replace("USECODE/EUSECODE.FLX", support::assemble(asking_bomb()).archive);
  const SmokeRun r = smoke_map_zero(
      [this] { return smoke(); }, out("machine.err"),
      "map 0: 1 runs, 0 still running, 0 barks/reads\nscript errors: 1\nunimplemented: \n");
  EXPECT_EQ(r.child.status, 0) << "2 is an unexpected output, -1 a crash";
  EXPECT_LT(r.child.peak_growth, std::uint64_t{200} << 20);
  EXPECT_TRUE(r.said.ends_with("game event texts over their byte budget this tick\n")) << r.said;
}

// A look at the gate starts 1,023 processes, the most the machine holds
// beside the gate's own, and each calls the intrinsic in a loop, two
// instructions a call: unbounded, one tick queued twenty million events
// (or requests) and 1.6 GB. The queue fills to its bound, every process
// that asks past it ends as a script error, and smoke stays small.
std::string flooding_gate(std::uint16_t intrinsic) {
  return fmt::format(R"(class Gate 19
event 0
init 2
  push.w 1023
  pop.w bp -2
again:
  push.d 0
  spawn 0 0 Gate flood
  push.w bp -2
  push.w 1
  sub
  pop.w bp -2
  push.w bp -2
  jne done
  jmp again
done:
  end
flood:
  push.d 0x8002012C     ; item 300 (a heap pointer reads as its id)
loop:
  calli 4 {:#x}
  jmp loop
)",
                     intrinsic);
}

TEST_F(HostileData, ScriptsThatQueueWithoutEndFailPastTheQueuesBoundAndSmokeStaysSmall) {
  struct Case {
    std::uint16_t intrinsic;
    std::string said;
  };
  const std::vector<Case> cases = {
      {0x0EC, "game event queue full: 16384 events wait for the player\n"},
      {0x046, "script request list full: 16384 requests wait for the game\n"},
  };
  for (const Case& c : cases) {
    replace("USECODE/EUSECODE.FLX", support::assemble(flooding_gate(c.intrinsic)).archive);
    // The first flood fills 10,000 places, the second the rest; the other
    // 1,021 and the first, at its next turn, are refused.
    const SmokeRun r = smoke_map_zero(
        [this] { return smoke(); }, out("machine.err"),
        "map 0: 1 runs, 0 still running, 0 barks/reads\nscript errors: 1023\nunimplemented: \n");
    EXPECT_EQ(r.child.status, 0) << c.intrinsic << ": 2 is an unexpected output, -1 a crash";
    EXPECT_LT(r.child.peak_growth, std::uint64_t{200} << 20) << c.intrinsic;
    EXPECT_EQ(std::count(r.said.begin(), r.said.end(), '\n'), 1023) << c.intrinsic;
    EXPECT_TRUE(r.said.ends_with(c.said)) << r.said.substr(0, 300);
  }
}

// The fixture's shape archive with the signpost (on map 3, frame 0) replaced.
Bytes shapes_with_signpost(ByteView signpost) {
  const auto fixture = flex::parse(support::fixture_shape_archive());
  support::FlexWriter flex;
  for (std::size_t n = 0; n < fixture->count(); ++n) {
    const auto entry = flex::entry(*fixture, n);
    if (n == support::fixture_shape::kSignpost) {
      flex.set(n, signpost);
    } else if (entry) {
      flex.set(n, *entry);
    } else {
      flex.add_absent();
    }
  }
  return flex.build();
}

Bytes shape_of(Bytes frame) {
  support::ShapeWriter writer;
  writer.add_encoded(std::move(frame));
  return writer.build();
}

TEST_F(HostileData, FramesPastTheLimitsAreSaidAndCountedNotLeftOutInSilence) {
  // Frames may be 32,767 pixels a side; past 4,096 they are not decoded.
  const std::string wide =
      "shape 18 frame 0: 5000x2 pixels is past the limit of 4096 a side; not drawn\n";
  // 1300 x 1300 decodes, but at scale 16 passes the picture limit.
  const std::string scaled =
      "shape 18 frame 0: 20800x20800 pixels at scale 16 is past the "
      "limit of 400000000 pixels; not drawn\n";
  const Bytes wide_shape = shape_of(support::raw_frame(0, 5000, 2, {Bytes{255}, Bytes{255}}));
  const Bytes large_shape = shape_of(support::encode_frame(
      support::FramePicture::solid(1300, 1300, 5), support::Compression::Runs));
  struct Case {
    const Bytes* signpost;
    std::vector<std::string> words;
    std::string err;
    std::string out;  // a line the report must hold, if any
  };
  const std::vector<Case> cases = {
      {&wide_shape, {"info"}, wide, "frames not drawn: 1\n"},
      {&wide_shape, {"map", "3", "all", "1", out("map.png")}, wide, "\nitems not drawn: 1\n"},
      {&wide_shape, {"map", "3", "-90", "-30", "20", "20", "1", out("corner.png")}, "", ""},
      {&wide_shape, {"sheet", "18", "1", "1", out("sheet.png")}, wide, ""},
      {&wide_shape, {"shape", "18", "1", out("frames")}, wide, ""},
      {&large_shape,
       {"map", "3", "30", "70", "20", "20", "16", out("large.png")},
       scaled,
       "\nitems not drawn: 1\n"},
      {&large_shape, {"sheet", "18", "1", "16", out("large_sheet.png")}, scaled, ""},
      {&large_shape, {"info"}, "", ""},
  };
  for (const Case& c : cases) {
    replace("STATIC/TQSHAPES.FLX", shapes_with_signpost(*c.signpost));
    const ToolRun r = run(c.words);
    const std::string name = c.words[0] + " " + (c.words.size() > 3 ? c.words[3] : "");
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << name;
    if (!c.out.empty()) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << name << ": " << r.out;
    } else {
      EXPECT_EQ(r.out.find("not drawn"), std::string::npos) << name << ": " << r.out;
      EXPECT_EQ(r.out.find("drawn:"), std::string::npos) << name << ": " << r.out;
    }
  }
}

TEST_F(HostileData, CursorsSayWhichFramesTheyLeftOut) {
  support::ShapeWriter cursors;
  cursors.add(support::FramePicture::solid(4, 4, 9));
  cursors.add_encoded(support::raw_frame(0, 4097, 1, {Bytes{255}}));
  replace("STATIC/TQMOUSE.SHP", ByteView(cursors.build()));
  const ToolRun c = run({"cursors", out("cursors.png")});
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err,
            "cursor shape frame 1: 4097x1 pixels is past the limit of 4096 a side; not drawn\n");
  EXPECT_NE(c.out.find(" 1: 0x0 hotspot (0, 0)\n"), std::string::npos) << c.out;
}

TEST_F(HostileData, InfoFailsForAMapWhoseGlobsExpandPastWhatAMapCanHold) {
  // 160 KB of eggs and 60 KB of one glob: a hundred million items unbounded.
  replace("STATIC/FIXED.DAT", support::glob_egg_map(10'000, support::fixture_shape::kGlobEgg));
  replace("STATIC/GLOB.FLX", support::one_large_glob(10'000));
  const ToolRun r = run({"info"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("map 0: globs expand to more than 65280 items"), std::string::npos) << r.err;
}

TEST_F(HostileData, InfoRefusesAFifoOrADeviceInPlaceOfADataFile) {
  const fs::path palette = file("STATIC/TQPAL.PAL");
  const Bytes colours = *gamedata::read_file(palette);
  fs::remove(palette);
  ASSERT_EQ(::mkfifo(palette.c_str(), 0600), 0);
  const ToolRun fifo = run({"info"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find(palette.string() + " is not a regular file"), std::string::npos)
      << fifo.err;

  const fs::path shapes = file("STATIC/TQSHAPES.FLX");
  fs::remove(shapes);
  fs::create_symlink("/dev/zero", shapes);
  fs::remove(palette);
  support::write_file(palette, colours);
  const ToolRun zero = run({"info"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_NE(zero.err.find(shapes.string() + " is not a regular file"), std::string::npos)
      << zero.err;
}

}  // namespace
