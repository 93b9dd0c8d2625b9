/*
 * Writes the fixture game's usecode archive and its two saved games. The usecode is assembled from
 * one source text joined from several pieces, some of them shared with the demo. Both saves start
 * from the same copy of the folder's GAMEDAT entries and differ in clock, description and whether
 * they carry the engine's own VMGATE entry. A save that cannot be written throws, so a test does
 * not go on with half a fixture.
 */
#include "tests/support/fixture_saves.hpp"

#include <stdexcept>
#include <string>

#include "tests/support/demo_scripts.hpp"
#include "tests/support/save_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

void write_slot_or_throw(const fs::path& folder, std::uint32_t slot, std::string_view description,
                         const SaveFile& save) {
  auto written = save::write_slot(folder, slot, description, save);
  if (!written) throw std::runtime_error("fixture save: " + written.error().to_string());
}

}  // namespace

void write_fixture_usecode(const fs::path& folder) {
  // Lever, Chest and Bell answer the machine's tests; Keeper, on the
  // Avatar's shape, opens its paperdoll when it is used; Signpost is a class
  // worth a look in the tool's listing and disassembly; the demo classes
  // follow it, then a key whose look barks numbers, the FIRST egg and the
  // villager's schedule. Class 4 is absent.
  const std::string head = R"(
    class Lever
    event 0                 ; look
      init 0
      push.b 1
      pop.w temp
      ret
    event 1                 ; use
      init 2
      push.w 0x1234
      pop.w temp
      ret
    class Chest
    words 4096 256
    event 1
      init 0
      push.b 7
      pop.w temp
      ret
    class Keeper 2          ; the Avatar's shape: used, its paperdoll
    event 1
      init 0
      push.w 1
      push.d bp 6
      calli 6 0x4C
      end
    class Bell 3
    words 100 20
    event 0
    chime:
      init 0
      push str "Ding."
      end
    class Signpost 5        ; class 4 is absent
    event 0                 ; look: bark the sign's text
      init 0
      push str "\"Mirrow\", it reads."
      push addr bp 6
      calli 6 0x49
      add sp 6
      end
    event 1                 ; use: count down, ring the bell, then wait
      init 2
      push.w 3
      pop.w bp -2
    again:
      push.w bp -2
      push.b 0
      gt
      jne done
      push.w bp -2
      push.b 1
      sub
      pop.w bp -2
      jmp again
    done:
      call Bell chime
      spawn 0 0 Signpost settle
      implies
      end
    settle:                 ; a routine of its own after the events' code
      init 0
      calli 0 0xB6
      push ret.w
      pop.w temp
      ret
      end
  )";
  // Barks the number on top of the stack as its text.
  const std::string bark = R"(
      calli 2 0xB9          ; numToStr
      add sp 2
      push ret.w
      push.d bp 6
      calli 6 0x49
      add sp 6
  )";
  // Each bark piece takes the number pushed just before it, so a push must stand directly ahead of
  // every splice. The piece drops the 2 bytes of numToStr's argument, then the 6 bytes of the text
  // and item reference, leaving the stack level for the next number. The values cover the lowest
  // 16-bit number, a small negative one and zero before the random one.
  const std::string tail = R"(
    class Tally 21          ; the key's shape: its tag reads numbers
    event 0                 ; look: bark each number, the last a random one
      init 0
      push.w -32768
  )" + bark + R"(
      push.w -7
  )" + bark + R"(
      push.w 0
  )" + bark + R"(
      push.w 100
      calli 2 0xB6          ; random: 73 first in a new machine
      add sp 2
      push ret.w
  )" + bark + R"(
      end
    class FirstEgg 73       ; the FIRST egg's shape: a new game's opening
    event 7                 ; hatch
      init 0
      push str "A new day begins."
      push addr bp 6
      calli 6 0x49
      add sp 6
      end
  )";
  // The pieces are joined before assembly, so they form a single source and end up in one archive.
  const auto uc =
      assemble(head + demo_classes_source() + tail + std::string(demo_schedule_source()));
  write_file(folder / "usecode" / "eusecode.flx", uc.archive);
}

void write_fixture_saves(const fs::path& folder) {
  fs::create_directories(folder / "Savegame");
  // Read once and copied into both saves, so their game entries are identical to the folder's
  // files.
  const SaveFile gamedat = gamedata::gamedat_entries(folder);

  // An hour is 27000 ticks and a minute 450, so this is 2 * 27000 + 5 * 450 = 56250. The save
  // tests expect that number.
  constexpr std::uint32_t kEngineClock = 2 * save::kTicksPerHour + 450 * 5;  // day 1 02:05
  SaveFile engine = gamedat;
  save::insert(engine, "KERNEL.DAT",
               kernel_dat({.clock = kEngineClock, .counter = 2 * kEngineClock}));
  // The clock here must match the one in KERNEL.DAT above, so both come from the same constant.
  save::write_vmgate(engine,
                     {{"version", "2"}, {"clock", std::to_string(kEngineClock)}, {"map", "1"}});
  write_slot_or_throw(folder, 1, "By the north gate", engine);

  constexpr std::uint32_t kOriginalClock = 9 * save::kTicksPerHour;  // day 1 09:00
  // This save gets no VMGATE entry; that absence is what marks it as one from the original game.
  // Its clock is 9 * 27000 = 243000.
  SaveFile original = gamedat;
  save::insert(original, "KERNEL.DAT",
               kernel_dat({.clock = kOriginalClock, .counter = 2 * kOriginalClock}));
  // The two escapes are the UTF-8 bytes of an accented e. The space after them also ends the
  // second escape; a letter from a to f placed there would be read as another hex digit.
  write_slot_or_throw(folder, 2, "Caf\xC3\xA9 at dawn", original);
}

}  // namespace support
