// Writes a data folder cut from the input and runs the whole-game load over
// it, then what `info` asks of the result: every shape and every map's items.
// The input is a run of files, each a name byte (an index into the names
// below), a u32 size and that many bytes; a size past the end takes the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/maplists.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 14> kNames = {
    "STATIC/TQPAL.PAL",     "STATIC/TQSHAPES.FLX",
    "STATIC/TYPEFLAG.DAT",  "STATIC/GLOB.FLX",
    "STATIC/FIXED.DAT",     "STATIC/XFORMPAL.DAT",
    "STATIC/ANIM.DAT",      "STATIC/WPNOVLAY.DAT",
    "GAMEDAT/ITEMCACH.DAT", "GAMEDAT/NONFIXED.DAT",
    "GAMEDAT/NPCDATA.DAT",  "GAMEDAT/FLAG.DAT",
    "GAMEDAT/AVATAR.DAT",   "TQ.EXE",
};

// One folder for the whole run, emptied before each input and removed at exit.
const fs::path& folder() {
  static const support::TempDir made;
  return made.path();
}

void write_folder(ByteView input) {
  std::error_code ec;
  fs::remove_all(folder() / "STATIC", ec);
  fs::remove_all(folder() / "GAMEDAT", ec);
  fs::remove(folder() / "TQ.EXE", ec);
  fs::create_directories(folder() / "STATIC");
  fs::create_directories(folder() / "GAMEDAT");
  std::size_t at = 0;
  while (at + 5 <= input.size()) {
    const char* name = kNames[input[at] % kNames.size()];
    const std::uint64_t size = bytes::load_u32(input.data() + at + 1);
    at += 5;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, input.size() - at));
    std::ofstream(folder() / name, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(input.data() + at),
               static_cast<std::streamsize>(take));
    at += take;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_folder(ByteView(data, size));
  auto game = gamedata::load_game_data(folder(), nullptr);
  if (!game) return 0;
  std::uint64_t sum = 0;
  for (std::uint32_t n = 0; n < game->shapes.archive.count(); ++n)
    sum += shape::get_shape(game->shapes, n)->frames.size();
  for (std::uint32_t m = 0; m < game->fixed.count(); ++m) {
    if (auto items = map::items_of_map(*game, m)) sum += items->size();
    if (auto lists = map::build_map_items(*game, m)) sum += lists->nonfixed.size();
  }
  return sum == 1 ? 1 : 0;
}
