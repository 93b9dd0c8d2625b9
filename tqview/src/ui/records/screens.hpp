#pragma once
// The App's interface screens: the modal screens the key chain asks in turn
// (slider, film, credits, options panel, menu) and the item windows, target
// pick and drag. Readables are elements of the text layer.

#include <cstdint>
#include <optional>

#include "tqview/src/ui/records/credits.hpp"
#include "tqview/src/ui/records/drag.hpp"
#include "tqview/src/ui/records/film.hpp"
#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/records/menu.hpp"
#include "tqview/src/ui/records/panel.hpp"
#include "tqview/src/ui/records/slider.hpp"

// A script waiting for the player to pick an item.
struct TargetPick {
  std::uint32_t process = 0;
};

struct Screens {
  std::optional<SliderState> slider;
  std::optional<FilmRun> film;
  std::optional<CreditsRoll> credits;
  std::optional<PanelState> panel;
  std::uint8_t panel_tab = 0;     // the tab of the last closed panel
  std::optional<MenuState> menu;  // none without the menus' fonts
  std::optional<MenuArt> menu_art;
  GumpList gumps;
  std::optional<TargetPick> target_pick;
  std::optional<DragCandidate> drag_candidate;
  std::optional<DragState> drag;  // an item is being dragged
  std::optional<DropPreview> drop_preview;
};
