/*
 * Puts into words why a frame or sprite was not drawn. One overload reports the shape decoder's
 * refusals and the other the sprite cache's, both as a finished line with its line break. The last
 * function takes what the cache has gathered, writes it to the error stream and returns the total.
 * Limits are printed from the constants themselves, so the text follows a changed limit.
 */
#include "tqtool/src/refusals.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace cli {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string limit_text(const shape::Refusal& r) {
  const std::string size = fmt::format("{}x{} pixels", r.width, r.height);
  switch (r.limit) {
    case shape::Limit::Side:
      return fmt::format("{} is past the limit of {} a side", size, shape::kMaxFrameSide);
    case shape::Limit::ShapePlanes:
      return fmt::format("{} would pass the {} MiB one shape may decode", size,
                         shape::kMaxShapeBytes / kMiB);
    case shape::Limit::ArchivePlanes:
      return fmt::format("{} would pass the {} MiB its archive may decode", size,
                         shape::kMaxArchiveBytes / kMiB);
    case shape::Limit::ShapeRows:
      // The row limits leave out the picture's size, since it is the rows read that pass the
      // limit.
      return fmt::format("its rows would pass the {} MiB one shape may read",
                         shape::kMaxShapeBytes / kMiB);
    case shape::Limit::ArchiveRows:
      return fmt::format("its rows would pass the {} MiB its archive may read",
                         shape::kMaxArchiveBytes / kMiB);
  }
  return size;
}

}  // namespace

std::string refusal_line(std::string_view name, const shape::Refusal& refusal) {
  return fmt::format("{} frame {}: {}; not drawn\n", name, refusal.frame, limit_text(refusal));
}

std::string refusal_line(const SpriteRefusal& r) {
  // The size reported is that of the scaled picture: a frame 3000 wide at scale 2 is given as
  // 6000.
  const std::uint64_t width = std::uint64_t{r.width} * r.scale;
  const std::uint64_t height = std::uint64_t{r.height} * r.scale;
  return fmt::format(
      "shape {} frame {}{}: {}x{} pixels at scale {} is past the limit of {} "
      "pixels; not drawn\n",
      r.key.shape, r.key.frame, r.key.flipped ? " mirrored" : "", width, height, r.scale,
      image::kMaxPixels);
}

// The pointer leads into the shape's own list, so it must not outlive the shape.
const shape::Refusal* refusal_of(const Shape& shape, std::uint64_t frame) {
  const auto found = std::find_if(shape.refused.begin(), shape.refused.end(),
                                  [&](const shape::Refusal& r) { return r.frame == frame; });
  return found == shape.refused.end() ? nullptr : &*found;
}

std::uint64_t write_sprite_refusals(SpriteCache& cache, std::ostream& err) {
  const SpriteRefusals taken = sprite::take_refusals(cache);
  for (const SpriteRefusal& r : taken.listed) err << refusal_line(r);
  // The count may pass the list: 100 refused with 64 listed ends in "36 more sprites".
  if (taken.count > taken.listed.size())
    err << fmt::format("{} more sprites past the limit of {} pixels; not drawn\n",
                       taken.count - taken.listed.size(), image::kMaxPixels);
  return taken.count;
}

}  // namespace cli
