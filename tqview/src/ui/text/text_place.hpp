#pragma once
// Where the text layer's barks stand: each speaker's anchor rectangle on
// screen, and a place for each new page that covers neither the other barks
// nor, if it can help it, its speaker. Interface pixels throughout.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/records/menu.hpp"
#include "tqview/src/ui/records/text_layer.hpp"

// What the frame loop tells the text layer about the view.
struct TextView {
  std::int32_t width = 0;  // interface pixels
  std::int32_t height = 0;
  const World* world = nullptr;
  const WorldData* data = nullptr;  // the shapes of the items in windows
  const MenuArt* art = nullptr;
  const GumpList* gumps = nullptr;
  float camx = 0;  // the view's top-left in world-screen pixels
  float camy = 0;
  float f = 1;  // the world zoom over the interface scale
};

namespace ui {

// Candidate places lie on this grid.
inline constexpr std::int32_t kPlaceStep = 8;

std::optional<UiRect> item_anchor(const TextView& view, std::uint16_t item);
// A placed bark's text rectangle while its speaker has an anchor.
std::optional<UiRect> bark_anchor(const UiBark& bark, const TextView& view);
// Where a page of d x h goes for the anchor on a screen of width x height:
// the grid's least place by covering an occupied rectangle, then distance
// from over the anchor (500 more when it covers the anchor), then x, y. An
// anchor without size takes the page right over it.
UiPoint choose_place(const UiRect& anchor, std::int32_t d, std::int32_t h, std::int32_t width,
                     std::int32_t height, const std::vector<UiRect>& occupied);
// Places every bark that is not placed and whose speaker is in view.
void place_barks(UiLayer& layer, const TextView& view);

// The page picture's size in interface pixels, rounded up.
std::int32_t interface_size(std::uint32_t pixels, std::int32_t scale);

}  // namespace ui
