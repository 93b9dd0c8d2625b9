// Writes a SAVEGAME folder cut from the input and lists it as the tool's
// `saves` does: the slot files found, their descriptions in SGHEADER.DAT and
// each save's own entries. Byte 0 gives the number of slot files (0 to 3),
// then a u16 slot number each, a u16 length and that many bytes of
// SGHEADER.DAT; the rest is the content of every slot file.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.hpp"
#include "tqdata/src/slots.hpp"
#include "tqtool/src/reports.hpp"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, emptied before each input and removed at exit.
const fs::path& folder() {
  static const support::TempDir made;
  return made.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  if (input.empty()) return 0;
  const std::size_t slots = input[0] % 4;
  std::size_t at = 1;
  if (at + 2 * slots + 2 > input.size()) return 0;
  const fs::path dir = folder() / "SAVEGAME";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::vector<std::string> names;
  for (std::size_t k = 0; k < slots; ++k, at += 2) {
    const std::uint16_t word = bytes::load_u16(input.data() + at);
    // The high bit picks a name without the leading zeros, the rest the number.
    names.push_back((word & 0x8000) ? fmt::format("TQSAVE.{}", word & 0x7FF)
                                    : fmt::format("tqsave.{:03}", word & 0x7FF));
  }
  const std::size_t header_size =
      std::min<std::size_t>(bytes::load_u16(input.data() + at), input.size() - at - 2);
  at += 2;
  support::write_file(dir / "SGHEADER.DAT", input.subspan(at, header_size));
  at += header_size;
  for (const std::string& name : names) support::write_file(dir / name, input.subspan(at));

  const std::vector<SaveSlot> listed = save::list_slots(folder());
  if (listed.size() > slots) std::abort();
  for (std::size_t i = 1; i < listed.size(); ++i) {
    if (listed[i].number < listed[i - 1].number) std::abort();
  }
  std::ostringstream out;
  (void)cli::report_saves(folder().string(), out);
  return 0;
}
