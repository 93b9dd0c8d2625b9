/*
 * Fills one folder with the fixture game by calling a writer for each part in turn. The saves come
 * last, so a new writer that adds to GAMEDAT has to run before them.
 */
#include "tests/support/fixture_game.hpp"

#include <string>

#include "tests/support/fixture_audio.hpp"
#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_saves.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

void write_static(const fs::path& folder) { write_fixture_shapes(folder); }

void write_gamedat(const fs::path& folder) {
  const fs::path dir = folder / "GAMEDAT";
  write_file(dir / "avatar.dat", std::string_view("Demo"));
}

}  // namespace

void write_fixture_game(const fs::path& folder) {
  // Missing parent folders are made too, and an existing folder is accepted without being emptied
  // here.
  fs::create_directories(folder);
  write_static(folder);
  write_fixture_usecode(folder);
  write_gamedat(folder);
  write_fixture_audio(folder);
  write_fixture_records(folder);
  write_fixture_saves(folder);  // last: its saves copy GAMEDAT/
}

}  // namespace support
