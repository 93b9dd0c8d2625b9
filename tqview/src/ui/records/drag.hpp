#pragma once
// The App's drag of an item: the press that may become one, the item being
// dragged and where its picture is drawn meanwhile. The rules are the
// dragging and dropping modules' (ui/pointer/drag.hpp, ui/pointer/drop.hpp).

#include <cstdint>

// The pointer's offset from the grabbed item's own point: interface pixels
// for an item in an item window, unscaled world-screen pixels for one on the
// map. The drop subtracts it, so an item lands where its picture was let go.
struct GrabOffset {
  double x = 0;
  double y = 0;
  bool operator==(const GrabOffset&) const = default;
};

// The item under a recorded press. Armed while it may still start a drag:
// the first move past the click distance disarms it, whatever the game's
// answer.
struct DragCandidate {
  std::uint16_t item = 0;
  bool armed = false;
  GrabOffset grab;
  bool operator==(const DragCandidate&) const = default;
};

// The item being dragged.
struct DragState {
  std::uint16_t item = 0;
  GrabOffset grab;
  bool operator==(const DragState&) const = default;
};

// Which layer the dragged item's picture is drawn over.
enum class PreviewLayer : std::uint8_t { World = 0, Interface = 1 };

// Where the frame loop draws the dragged item: world-screen pixels over
// the world view, interface pixels over the interface.
struct DropPreview {
  PreviewLayer layer = PreviewLayer::World;
  double x = 0;
  double y = 0;
  bool operator==(const DropPreview&) const = default;
};
