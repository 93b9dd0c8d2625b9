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

// A frame's header as decode_frame judges it, without its rows: nothing when
// decoding would fail; 0 x 0 for an empty frame. `plane_bytes` is what the
// shape may still spend on planes.
std::optional<FrameSize> frame_size_at(ByteView frame, std::uint64_t& plane_bytes) {
  constexpr std::size_t kHeaderBytes = 10;
  if (kFrameHeaderStart + kHeaderBytes > frame.size()) return std::nullopt;
  const std::uint8_t* header = frame.data() + kFrameHeaderStart;
  const std::uint16_t compression = bytes::load_u16(header);
  const auto w = static_cast<std::int16_t>(bytes::load_u16(header + 2));
  const auto h = static_cast<std::int16_t>(bytes::load_u16(header + 4));
  const auto x_offset = static_cast<std::int16_t>(bytes::load_u16(header + 6));
  const auto y_offset = static_cast<std::int16_t>(bytes::load_u16(header + 8));
  if (compression > 1 || w <= 0 || h <= 0) return FrameSize{0, 0, x_offset, y_offset};
  if (w > kMaxFrameSide || h > kMaxFrameSide) return std::nullopt;
  if (kFrameHeaderStart + kHeaderBytes + 2 * std::uint64_t(h) > frame.size()) return std::nullopt;
  const std::uint64_t planes = 2 * std::uint64_t(w) * std::uint64_t(h);
  if (planes > plane_bytes) return std::nullopt;
  plane_bytes -= planes;
  return FrameSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), x_offset,
                   y_offset};
}

const ShapeRef& empty_shape() {
  static const ShapeRef empty = std::make_shared<const Shape>();
  return empty;
}

}  // namespace

DataResult<Shape> parse(ByteView bytes) {
  DecodeBudget budget;
  return parse(bytes, budget);
}

DataResult<Shape> parse(ByteView bytes, DecodeBudget& budget) {
  if (bytes.size() < kTableOffset) return fail(DataError::bad("shape too short"));
  const std::size_t count = bytes::load_u16(bytes.data() + kCountOffset);
  Shape shape;
  // Reserve only what the table present can describe.
  shape.frames.reserve(std::min(count, (bytes.size() - kTableOffset) / kTableEntry));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kTableOffset + kTableEntry * i;
    if (entry + kTableEntry > bytes.size()) return fail(DataError::bad("frame table overrun"));
    const std::uint32_t offset = load_u24(bytes.data() + entry);
    if (offset == 0 || offset >= bytes.size()) {
      shape.frames.emplace_back();
      continue;
    }
    auto frame = decode_frame(bytes.subspan(offset), kFrameHeaderStart, budget);
    if (!frame) return fail(std::move(frame).error());
    shape.frames.push_back(std::move(frame).value());
  }
  return shape;
}

DataResult<std::vector<FrameSize>> read_frame_sizes(ByteView bytes) {
  if (bytes.size() < kTableOffset) return fail(DataError::bad("shape too short"));
  const std::size_t count = bytes::load_u16(bytes.data() + kCountOffset);
  if (kTableOffset + kTableEntry * count > bytes.size())
    return fail(DataError::bad("frame table overrun"));
  std::vector<FrameSize> sizes(count);
  std::uint64_t plane_bytes = kMaxShapeBytes;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t offset = load_u24(bytes.data() + kTableOffset + kTableEntry * i);
    if (offset == 0 || offset >= bytes.size()) continue;
    const auto size = frame_size_at(bytes.subspan(offset), plane_bytes);
    if (!size) return fail(DataError::bad("frame overrun"));
    sizes[i] = *size;
  }
  return sizes;
}

ShapeRef decode_entry(const FlexArchive& archive, std::size_t n, SharedDecoding& shared) {
  const auto entry = flex::entry(archive, n);
  if (!entry) return empty_shape();
  const std::pair key{archive.entries[n].offset, archive.entries[n].size};
  if (auto found = shared.by_bytes.find(key); found != shared.by_bytes.end()) return found->second;
  DecodeBudget budget{std::min(kMaxShapeBytes, shared.budget.plane_bytes),
                      std::min(kMaxShapeBytes, shared.budget.row_bytes)};
  const DecodeBudget before = budget;
  auto parsed = parse(*entry, budget);
  shared.budget.plane_bytes -= before.plane_bytes - budget.plane_bytes;
  shared.budget.row_bytes -= before.row_bytes - budget.row_bytes;
  ShapeRef decoded =
      parsed ? std::make_shared<const Shape>(std::move(parsed).value()) : empty_shape();
  shared.by_bytes.emplace(key, decoded);
  return decoded;
}

ShapeArchive new_archive(FlexArchive archive) { return ShapeArchive{std::move(archive), {}, {}}; }

ShapeRef get_shape(const ShapeArchive& archive, std::uint32_t shape_number) {
  if (auto found = archive.cache.find(shape_number); found != archive.cache.end())
    return found->second;
  ShapeRef decoded = decode_entry(archive.archive, shape_number, archive.shared);
  archive.cache.emplace(shape_number, decoded);
  return decoded;
}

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
  if (frame.width == 0) return std::nullopt;
  return frame;
}

}  // namespace shape
