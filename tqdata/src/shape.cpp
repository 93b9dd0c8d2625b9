/*
 * Decodes shapes from their frame tables, or just measures their frames, and caches decoded shapes
 * for an archive. Both parse and read_frame_sizes go through walk_table, which hands them one
 * frame at a time, and they stop at the first error. get_shape looks in the cache by shape number,
 * then calls decode_entry, which looks by byte range and charges new work to a budget shared
 * across the archive. Failed shapes come back as an empty shape, not as an error.
 */
#include "tqdata/src/shape.hpp"

#include <algorithm>

namespace shape {

namespace {

constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kTableOffset = 6;
constexpr std::size_t kTableEntry = 6;
// The frame header proper follows 8 unread bytes at the frame offset.
constexpr std::size_t kFrameHeaderStart = 8;

std::uint32_t load_u24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

// A single shared instance stands for missing and undecodable shapes, so ShapeRef results are
// non-null and frame_planes can dereference them without a test.
const ShapeRef& empty_shape() {
  static const ShapeRef empty = std::make_shared<const Shape>();
  return empty;
}

// Walks the frame table in order as decoding does: an entry that does not
// end within the shape fails the walk when it is reached; an offset of 0 or
// past the end is an empty frame (none), any other gives the bytes from it
// on. `visit` (frame number, optional bytes) may fail the walk too.
template <class Visit>
DataResult<Unit> walk_table(ByteView bytes, Visit&& visit) {
  if (bytes.size() < kTableOffset) return fail(DataError::bad("shape too short"));
  const std::size_t count = bytes::load_u16(bytes.data() + kCountOffset);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kTableOffset + kTableEntry * i;
    // In a 20-byte shape with a count of 3, the entries start at 6, 12 and 18. The first two are
    // visited, then the third fails because 18 + 6 passes the end.
    if (entry + kTableEntry > bytes.size()) return fail(DataError::bad("frame table overrun"));
    const std::uint32_t offset = load_u24(bytes.data() + entry);
    const bool empty = offset == 0 || offset >= bytes.size();
    auto done = visit(i, empty ? std::optional<ByteView>() : bytes.subspan(offset));
    if (!done) return done;
  }
  return Unit{};
}

// What the table present can describe, so that a count is no allocation.
std::size_t table_room(ByteView bytes) {
  if (bytes.size() < kTableOffset) return 0;
  const std::size_t count = bytes::load_u16(bytes.data() + kCountOffset);
  // A 20-byte shape has room for (20 - 6) / 6 = 2 entries, so a count of 65,535 still reserves
  // just 2.
  return std::min(count, (bytes.size() - kTableOffset) / kTableEntry);
}

}  // namespace

DataResult<Shape> parse(ByteView bytes) {
  DecodeBudget budget;
  return parse(bytes, budget);
}

DataResult<Shape> parse(ByteView bytes, DecodeBudget& budget) {
  Shape shape;
  shape.frames.reserve(table_room(bytes));
  auto walked =
      walk_table(bytes, [&](std::size_t i, std::optional<ByteView> frame) -> DataResult<Unit> {
        if (!frame) {
          shape.frames.emplace_back();
          return Unit{};
        }
        auto decoded = decode_within(*frame, kFrameHeaderStart, budget);
        if (!decoded) return fail(std::move(decoded).error());
        if (decoded->refused) {
          // decode_within sees one frame's bytes and not its number, so the number is filled in
          // here. A refused frame is still pushed below, which keeps positions in frames equal to
          // frame numbers.
          decoded->refused->frame = static_cast<std::uint32_t>(i);
          shape.refused.push_back(*decoded->refused);
        }
        shape.frames.push_back(std::move(decoded->frame));
        return Unit{};
      });
  if (!walked) return fail(std::move(walked).error());
  return shape;
}

DataResult<std::vector<FrameSize>> read_frame_sizes(ByteView bytes) {
  std::vector<FrameSize> sizes;
  sizes.reserve(table_room(bytes));
  // One budget covers the whole table, as in parse, so earlier frames reduce what is left for
  // later ones.
  DecodeBudget budget;
  auto walked =
      walk_table(bytes, [&](std::size_t, std::optional<ByteView> frame) -> DataResult<Unit> {
        if (!frame) {
          sizes.emplace_back();
          return Unit{};
        }
        auto size = measure_within(*frame, kFrameHeaderStart, budget);
        if (!size) return fail(std::move(size).error());
        sizes.push_back(*size);
        return Unit{};
      });
  if (!walked) return fail(std::move(walked).error());
  return sizes;
}

ShapeRef decode_entry(const FlexArchive& archive, std::size_t n, SharedDecoding& shared) {
  const auto entry = flex::entry(archive, n);
  if (!entry) return empty_shape();
  // Entry numbers that point at the same offset and size share one decoding, and its cost is
  // charged once.
  const std::pair key{archive.entries[n].offset, archive.entries[n].size};
  if (auto found = shared.by_bytes.find(key); found != shared.by_bytes.end()) return found->second;
  DecodeBudget budget;
  // The shape gets a default budget unless the archive has less than kMaxShapeBytes left. The
  // remainder then takes its place, and the limit is marked as the archive's. Planes and rows are
  // handled separately.
  if (shared.budget.plane_bytes < kMaxShapeBytes) {
    budget.plane_bytes = shared.budget.plane_bytes;
    budget.planes_limit = Limit::ArchivePlanes;
  }
  if (shared.budget.row_bytes < kMaxShapeBytes) {
    budget.row_bytes = shared.budget.row_bytes;
    budget.rows_limit = Limit::ArchiveRows;
  }
  const DecodeBudget before = budget;
  auto parsed = parse(*entry, budget);
  // Charges what was used, before the result is looked at, so a shape that fails to parse still
  // costs its share. Going from 100 bytes to 40 takes 60 from the shared budget.
  shared.budget.plane_bytes -= before.plane_bytes - budget.plane_bytes;
  shared.budget.row_bytes -= before.row_bytes - budget.row_bytes;
  ShapeRef decoded =
      parsed ? std::make_shared<const Shape>(std::move(parsed).value()) : empty_shape();
  // Failures are stored too, so bad bytes are not decoded again.
  shared.by_bytes.emplace(key, decoded);
  return decoded;
}

ShapeArchive new_archive(FlexArchive archive) { return ShapeArchive{std::move(archive), {}, {}}; }

// The archive is const, yet a first request for a number writes to its cache and shared budget.
// Once the shared budget runs low, what a shape decodes to can therefore depend on which shapes
// were requested before it.
ShapeRef get_shape(const ShapeArchive& archive, std::uint32_t shape_number) {
  if (auto found = archive.cache.find(shape_number); found != archive.cache.end())
    return found->second;
  ShapeRef decoded = decode_entry(archive.archive, shape_number, archive.shared);
  archive.cache.emplace(shape_number, decoded);
  return decoded;
}

// Measures straight from the entry's bytes, without touching the cache or the shared budget. A
// missing entry and a failed measurement both give an empty list.
std::vector<FrameSize> frame_sizes(const ShapeArchive& archive, std::uint32_t shape_number) {
  const auto entry = flex::entry(archive.archive, shape_number);
  if (!entry) return {};
  auto sizes = read_frame_sizes(*entry);
  return sizes ? std::move(sizes).value() : std::vector<FrameSize>{};
}

std::optional<Frame> frame_planes(const ShapeArchive& archive, std::uint32_t shape_number,
                                  std::uint32_t frame_number) {
  const ShapeRef shape = get_shape(archive, shape_number);
  if (frame_number >= shape->frames.size()) return std::nullopt;
  const Frame& frame = shape->frames[frame_number];
  // A frame of zero width counts as absent, just like a number past the last frame.
  if (frame.width == 0) return std::nullopt;
  return frame;
}

}  // namespace shape
