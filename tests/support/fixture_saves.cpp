#include "tests/support/fixture_saves.hpp"

#include <stdexcept>
#include <string>

#include "tests/support/save_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/usecode_writer.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

ClassWriter returns_byte(std::uint32_t event, std::uint8_t value) {
  ClassWriter c;
  c.event(event)
      .op_u8(opcode::kInit, 0)
      .op_u8(opcode::kPushByte, value)
      .op(opcode::kPopWordTemp)
      .op(opcode::kRet);
  return c;
}

void write_slot_or_throw(const fs::path& folder, std::uint32_t slot, std::string_view description,
                         const SaveFile& save) {
  auto written = save::write_slot(folder, slot, description, save);
  if (!written) throw std::runtime_error("fixture save: " + written.error().to_string());
}

}  // namespace

void write_fixture_usecode(const fs::path& folder) {
  UsecodeWriter archive;

  ClassWriter lever = returns_byte(0, 1);
  lever.event(1)
      .op_u8(opcode::kInit, 2)
      .op_u16(opcode::kPushWord, 0x1234)
      .op(opcode::kPopWordTemp)
      .op(opcode::kRet);
  archive.add_class("Lever", lever);

  archive.add_class("Chest", returns_byte(1, 7), 4096, 256);
  archive.add_raw_class(std::nullopt);

  ClassWriter bell;
  bell.event(0).op_u8(opcode::kInit, 0).push_string("Ding.").op(opcode::kEnd);
  archive.add_class("Bell", bell, 100, 20);

  write_file(folder / "usecode" / "eusecode.flx", archive.build());
}

void write_fixture_saves(const fs::path& folder) {
  fs::create_directories(folder / "Savegame");
  const SaveFile gamedat = gamedata::gamedat_entries(folder);

  constexpr std::uint32_t kEngineClock = 2 * save::kTicksPerHour + 450 * 5;  // day 1 02:05
  SaveFile engine = gamedat;
  save::insert(engine, "KERNEL.DAT",
               kernel_dat({.clock = kEngineClock, .counter = 2 * kEngineClock}));
  save::write_vmgate(engine,
                     {{"version", "2"}, {"clock", std::to_string(kEngineClock)}, {"map", "1"}});
  write_slot_or_throw(folder, 1, "By the north gate", engine);

  constexpr std::uint32_t kOriginalClock = 9 * save::kTicksPerHour;  // day 1 09:00
  SaveFile original = gamedat;
  save::insert(original, "KERNEL.DAT",
               kernel_dat({.clock = kOriginalClock, .counter = 2 * kOriginalClock}));
  write_slot_or_throw(folder, 2, "Caf\xC3\xA9 at dawn", original);
}

}  // namespace support
