#pragma once
// The options panel's record and what it answers to input; its rules are the
// options book's modules (ui/panel.hpp, ui/book.hpp).

#include <cstdint>

struct PanelState {
  std::uint8_t tab = 0;
  std::uint8_t row = 0;
  std::int32_t scroll = 0;
  bool from_menu = false;  // closing it returns to the main menu
};

// A change the panel asks of the options; `used` is false for the answer
// that changes nothing.
struct OptionChange {
  bool used = false;
  bool close = false;
  std::uint8_t row = 0;
  std::int32_t step = 0;
  bool operator==(const OptionChange&) const = default;
};
