#include "tqrender/src/screen_rects.hpp"

#include <algorithm>
#include <optional>

#include "tqengine/src/world/actor_queries.hpp"

namespace painter {

namespace {

// Edges around the projected point; right and bottom exclusive.
struct Box {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

// A mirrored frame is reflected about the column of the projected point.
Box frame_box(const Frame& f, bool mirrored) {
  const std::int64_t w = f.width;
  const std::int64_t left = mirrored ? f.x_offset - w + 1 : -std::int64_t{f.x_offset};
  const std::int64_t top = -std::int64_t{f.y_offset};
  return {left, top, left + w, top + f.height};
}

void join(std::optional<Box>& into, const Box& b) {
  if (!into) {
    into = b;
    return;
  }
  into->left = std::min(into->left, b.left);
  into->top = std::min(into->top, b.top);
  into->right = std::max(into->right, b.right);
  into->bottom = std::max(into->bottom, b.bottom);
}

std::optional<Box> frames_box(const Shape& shape, const Item& item) {
  const bool mirrored = (item.stored.flags & itemflag::kMirrored) != 0;
  std::optional<Box> box;
  if (item.animated) {
    for (const Frame& f : shape.frames) {
      if (f.width != 0) join(box, frame_box(f, mirrored));
    }
  } else if (item.stored.frame < shape.frames.size()) {
    const Frame& f = shape.frames[item.stored.frame];
    if (f.width != 0) join(box, frame_box(f, mirrored));
  }
  return box;
}

// The overlay's box moved by its offset, when its frame has a picture.
std::optional<Box> overlay_box(const WorldData& data, const ActorOverlay& o) {
  if (!actors::has_overlay(o)) return std::nullopt;
  const Shape& shape = data.shape(o.shape);
  if (o.frame >= shape.frames.size() || shape.frames[o.frame].width == 0) return std::nullopt;
  Box b = frame_box(shape.frames[o.frame], o.mirrored == 1);
  b.left += o.dx;
  b.right += o.dx;
  b.top += o.dy;
  b.bottom += o.dy;
  return b;
}

}  // namespace

ScreenRect item_screen_rect(const WorldData& data, const World& w, std::uint32_t index) {
  const Item& item = w.item(index);
  if (item.holder.kind != holder::kWorld) return {};
  std::optional<Box> box = frames_box(data.shape(item.stored.shape), item);
  if (!box) return {};
  if (const auto over = overlay_box(data, actors::overlay(w, w.numbers()[index]))) {
    join(box, *over);
  }
  const ScreenPoint at = project(item.stored);
  // Positions come from files and scripts: far-out ones wrap, as the
  // World's boxes do, rather than overflow.
  return {static_cast<std::int32_t>(at.x + box->left), static_cast<std::int32_t>(at.y + box->top),
          static_cast<std::int32_t>(box->right - box->left),
          static_cast<std::int32_t>(box->bottom - box->top)};
}

}  // namespace painter
