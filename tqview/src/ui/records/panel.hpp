#pragma once
// The options panel's record and what it answers to input; its rules are the
// options book's modules (ui/panel/panel.hpp, ui/panel/panel_draw.hpp, ui/panel/book.hpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PageFont;  // the TrueType text of the player (ui/text/page_font)

// One option as the panel shows it.
struct OptionRow {
  std::string label;
  std::uint8_t row = 0;  // 0 to 31
  std::string value;
  bool operator==(const OptionRow&) const = default;
};

enum class PanelRegionKind : std::uint8_t { Tab = 0, Row = 1, Close = 2, Body = 3 };

// A place of the last drawing that answers a click, in interface pixels.
struct PanelRegion {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  PanelRegionKind kind = PanelRegionKind::Body;
  std::int32_t step = 0;    // a row's arrows: -1 and +1; the row itself 0
  std::uint64_t index = 0;  // the tab, or the row's index in the rows
  bool operator==(const PanelRegion&) const = default;
};

inline constexpr std::uint8_t kKeysTab = 4;

struct PanelState {
  std::shared_ptr<const PageFont> font;  // the serif face, made when the panel opens
  std::vector<OptionRow> rows;           // of the current tab
  std::uint8_t tab = 0;                  // 0 Video, 1 Sound, 2 Controls, 3 Game, 4 Keys
  // Index into the rows; on the Keys tab the key list's first line asked for.
  std::size_t selection = 0;
  std::size_t first_visible = 0;
  std::vector<PanelRegion> regions;  // of the last drawing, topmost first
  bool from_menu = false;            // closing it returns to the main menu
};

// A change the panel asks of the options. `used` false: only refresh the
// rows; else close the panel, or change `row` by `step` (-1 or +1), with
// `wrap` going round at the ends instead of stopping.
struct OptionChange {
  bool used = false;
  bool close = false;
  std::uint8_t row = 0;
  std::int32_t step = 0;
  bool wrap = false;
  bool operator==(const OptionChange&) const = default;
};
