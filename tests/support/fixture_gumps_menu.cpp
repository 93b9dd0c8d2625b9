#include "tests/support/fixture_gumps_menu.hpp"

#include <array>
#include <string>
#include <string_view>

#include "tests/support/lettering.hpp"
#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

constexpr std::uint8_t kOutline = 24;

FramePicture menu_framed(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  return FramePicture::bordered(w, h, fill, kOutline);
}

// A bar with `marks` short strokes, so that each frame looks its own.
FramePicture marked(std::uint32_t w, std::uint32_t h, std::uint8_t fill, std::uint32_t marks) {
  FramePicture p = menu_framed(w, h, fill);
  for (std::uint32_t m = 0; m < marks && 4 + 3 * m < w - 1; ++m) {
    for (std::uint32_t y = 2; y + 2 < h; ++y) p.set(4 + 3 * m, y, kOutline);
  }
  return p;
}

// A menu_framed picture with a word in the middle, as the game's own art has.
FramePicture worded(std::uint32_t w, std::uint32_t h, std::uint8_t fill, std::string_view text) {
  FramePicture p = menu_framed(w, h, fill);
  letter_centred(p, text, fixture_menu::kWords);
  return p;
}

// The open book: two pale pages with a spine between them.
FramePicture book() {
  FramePicture p = menu_framed(300, 170, fixture_menu::kPaper);
  for (std::uint32_t y = 1; y + 1 < 170; ++y) {
    for (std::uint32_t x = 148; x < 152; ++x) p.set(x, y, 28);
  }
  return p;
}

// The main menu's entries in the order the menu numbers them, each plain
// and highlighted.
Bytes entries() {
  constexpr std::array<std::string_view, 8> kEntries = {
      "Intro", "Load Game", "Save Game", "Options", "Credits", "Quit", "Quotes", "Endgame"};
  std::vector<FramePicture> pictures;
  for (const std::string_view entry : kEntries) {
    pictures.push_back(worded(96, 12, fixture_menu::kEntryInk, entry));
    pictures.push_back(worded(96, 12, fixture_menu::kEntryLit, entry));
  }
  return shape_of(pictures);
}

// The diary's slot numbers, frame s for slot s.
Bytes slot_numbers() {
  std::vector<FramePicture> pictures;
  for (std::uint32_t s = 0; s < 12; ++s) pictures.push_back(worded(12, 10, 150, std::to_string(s)));
  return shape_of(pictures);
}

// The heading over each diary slot, in English, French and German (0x82 is
// e acute in the game's character set).
Bytes slot_headings() {
  return shape_of({worded(80, 12, 170, "Entry"),
                   worded(80, 12, 170,
                          "Entr\x82"
                          "e"),
                   worded(80, 12, 170, "Eintrag")});
}

// The page corners: small enough to sit above the top slots' buttons; like
// the game's dog-eared corners they carry no words, only a mark for each
// direction.
Bytes page_corners() {
  using namespace fixture_menu;
  return shape_of({marked(kCornerW, kCornerH, 90, 1), marked(kCornerW, kCornerH, 90, 2)});
}

}  // namespace

void add_menu_gumps(FlexWriter& flex) {
  flex.set(17, shape_of({menu_framed(200, 70, 140)}));
  flex.set(18, shape_of({worded(120, 14, 160, fixture_menu::kQuitQuestion)}));
  flex.set(32, shape_of({menu_framed(99, 100, 120)}));
  flex.set(34, page_corners());
  flex.set(35, shape_of({book()}));
  flex.set(36, slot_numbers());
  flex.set(37, entries());
  flex.set(46, slot_headings());
  // The quit question's answers: 47 quits, 50 goes back.
  flex.set(47, shape_of({worded(50, 16, 100, "Yes"), worded(50, 16, 210, "Yes")}));
  flex.set(50, shape_of({worded(50, 16, 100, "No"), worded(50, 16, 210, "No")}));
}

}  // namespace support
