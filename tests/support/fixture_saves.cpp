#include "tests/support/fixture_saves.hpp"

#include <stdexcept>
#include <string>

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
  // Lever, Chest and Bell answer the machine's tests; Signpost is a class
  // worth a look in the tool's listing and disassembly. Strongbox to Door
  // belong to shapes of items on map 0, so that the tool's script runs find
  // a bark, a window, readables, a slider, music and sound, two questions
  // and a script that never ends.
  const auto uc = assemble(R"(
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
    class Bell 3            ; class 2 is absent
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
    class Strongbox 6       ; the chest's shape: a word, and its window
    event 0
      init 0
      push str "A sturdy chest."
      push.d bp 6
      calli 6 0x49
      end
    event 1
      init 0
      push.w 12
      push.d bp 6
      calli 6 0x4C          ; its window: a call the engine has no body for yet
      push str "It creaks open."
      push.d bp 6
      calli 6 0x49
      end
    class Satchel 7         ; the bag's shape: a scroll inside
    event 0
      init 0
      push str "Meet me at the fountain."
      push.d bp 6
      calli 6 0x6F
      end
    class Purse 8           ; the coins' shape: how many to take
    event 1
      init 0
      push.w 5              ; step
      push.w 100            ; maximum
      push.w 10             ; minimum
      push.d 0
      calli 10 0x4B
      push ret.w
      end
    class Torch 12          ; the torch's shape: music and a crackle
    event 1
      init 0
      push.b 4
      calli 2 0xBB
      push.w 5
      calli 2 0xEC
      push.w 5
      calli 2 0xF4
      end
    class Sword 14          ; the sword's shape: a book of its deeds
    event 0
      init 0
      push str "The Blade of Mirrow"
      push.d bp 6
      calli 6 0x6E
      end
    class Fountain 17       ; the fountain's shape: it never stops
    event 1
      init 0
    again:
      suspend
      jmp again
    class Door 19           ; the door's shape: asks twice, then opens
    event 1
      init 0
      push str "open"
      push str "knock"
      push str "leave"
      create list 2 3
      push.d bp 6
      calli 6 0x4A
      push pid
      push ret.w
      implies
      suspend
      push str "now"
      push str "later"
      create list 2 2
      push.d bp 6
      calli 6 0x4A
      push pid
      push ret.w
      implies
      suspend
      push.w 1
      push.d bp 6
      calli 6 0x10          ; Item::setFrame: the door stands open
      end
    class FirstEgg 73       ; the FIRST egg's shape: a new game's opening
    event 7                 ; hatch
      init 0
      push str "A new day begins."
      push addr bp 6
      calli 6 0x49
      add sp 6
      end
  )");
  write_file(folder / "usecode" / "eusecode.flx", uc.archive);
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
