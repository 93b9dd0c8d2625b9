#include "tests/support/fixture_game.hpp"

#include <string>

#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

// Placeholder entries with distinctive bytes, until each format has a writer.
Bytes numbered_archive(std::size_t count, std::uint8_t seed) {
  FlexWriter flex;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 5 == 3) {
      flex.add_absent();
      continue;
    }
    Bytes entry(8 + i, static_cast<std::uint8_t>(seed + i));
    flex.add(entry);
  }
  return flex.build();
}

void write_static(const fs::path& folder) {
  const fs::path dir = folder / "Static";
  write_file(dir / "TQSHAPES.FLX", numbered_archive(12, 0x10));
  write_file(dir / "tqfonts.flx", numbered_archive(3, 0x40));
  write_file(dir / "Glob.Flx", numbered_archive(2, 0x60));
  write_file(dir / "FIXED.DAT", numbered_archive(4, 0x70));
}

void write_usecode(const fs::path& folder) {
  write_file(folder / "usecode" / "eusecode.flx", numbered_archive(4, 0x80));
}

void write_gamedat(const fs::path& folder) {
  const fs::path dir = folder / "GAMEDAT";
  write_file(dir / "NONFIXED.DAT", numbered_archive(4, 0x90));
  write_file(dir / "avatar.dat", std::string_view("Demo"));
}

}  // namespace

void write_fixture_game(const fs::path& folder) {
  fs::create_directories(folder);
  write_static(folder);
  write_usecode(folder);
  write_gamedat(folder);
}

}  // namespace support
