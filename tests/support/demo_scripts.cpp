#include "tests/support/demo_scripts.hpp"

#include <fmt/format.h>

#include <array>

namespace support {

namespace {

const std::array<DemoClass, 7> kDemoClasses{{
    {"Strongbox", 6,  // the chest's shape: a word, and its window
     R"(event 0
  init 0
  push str "A sturdy chest."
  push.d bp 6
  calli 6 0x49
  end
event 1
  init 0
  push.w 12
  push.d bp 6
  calli 6 0x4C          ; its window
  push str "It creaks open."
  push.d bp 6
  calli 6 0x49
  end
)"},
    {"Satchel", 7,  // the bag's shape: a scroll inside, and its window
     R"(event 0
  init 0
  push str "Meet me at the fountain."
  push.d bp 6
  calli 6 0x6F
  end
event 1
  init 0
  push.w 12
  push.d bp 6
  calli 6 0x4C          ; its window, as the chest's: the backpack key uses it
  end
)"},
    {"Purse", 8,  // the coins' shape: how many to take
     R"(event 1
  init 0
  push.w 5              ; step
  push.w 100            ; maximum
  push.w 10             ; minimum
  push.d 0
  calli 10 0x4B
  push ret.w
  end
)"},
    {"Torch", 12,  // the torch's shape: music and a crackle
     R"(event 1
  init 0
  push.b 4
  calli 2 0xBB
  push.w 5
  calli 2 0xEC
  push.w 5
  calli 2 0xF4
  end
)"},
    {"Sword", 14,  // the sword's shape: a book of its deeds
     R"(event 0
  init 0
  push str "The Blade of Mirrow"
  push.d bp 6
  calli 6 0x6E
  end
)"},
    {"Fountain", 17,  // the fountain's shape: it never stops
     R"(event 1
  init 0
again:
  suspend
  jmp again
)"},
    {"Door", 19,  // the door's shape: asks twice, then opens
     R"(event 1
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
)"},
}};

}  // namespace

std::span<const DemoClass> demo_classes() { return kDemoClasses; }

std::string demo_classes_source() {
  std::string source;
  for (const DemoClass& c : kDemoClasses)
    source += fmt::format("class {} {}\n{}", c.name, c.shape, c.body);
  return source;
}

std::string_view demo_schedule_source() {
  // An NPC's own class is its number | 0x400, ahead of its shape's.
  return R"(class Villager 0x402
event 8                 ; schedule
  init 0
  push str "Time to see to the well."
  push.d bp 6
  calli 6 0x49
  end
)";
}

}  // namespace support
