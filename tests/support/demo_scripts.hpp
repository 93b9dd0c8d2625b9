#pragma once
// The demo game's script classes for the tool's script runs: a word and a
// window, readables, a slider, music and sound, two questions, and a script
// that never ends. The fixture game puts them on shapes of items on its start
// map; the smoke benchmark puts the same bodies on shapes of a larger map.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace support {

struct DemoClass {
  std::string_view name;
  std::uint32_t shape = 0;  // also the class number
  std::string_view body;    // its events, in the test assembler's text
};

std::span<const DemoClass> demo_classes();

// The classes as assembler text, each on its own shape.
std::string demo_classes_source();

// The class of the start map's villager, NPC 2, after every shape's class:
// each hour its schedule event says what it goes to do.
std::string_view demo_schedule_source();

}  // namespace support
