// Frame decoding and conversion to RGBA: the hot loops of every picture.
#include <algorithm>
#include <cstring>
#include <utility>

#include "tqdata/src/shape.hpp"

namespace shape {

namespace {

constexpr std::size_t kHeaderBytes = 10;  // compression, width, height, x and y offsets

DataError overrun() { return DataError::bad("frame overrun"); }

struct Row {
  std::uint8_t* pixels;
  std::uint8_t* mask;
  std::uint32_t width;
};

// Decodes one row from p; false when it runs past `size`. Each run is checked
// once against what is left, then copied or filled whole. Without kDraw the
// row is only walked and checked, exactly as decoding walks it.
template <bool kCompressed, bool kDraw>
bool decode_row(const std::uint8_t* data, std::size_t size, std::size_t p, Row row,
                std::size_t& walked) {
  const std::size_t first = p;
  const std::uint32_t w = row.width;
  std::uint32_t x = 0;
  for (;;) {
    if (p >= size) return false;
    x += data[p++];
    if (x >= w) break;
    if (p >= size) return false;
    const std::uint32_t b = data[p++];
    const bool fill = kCompressed && (b & 1) != 0;
    const std::uint32_t count = kCompressed ? b >> 1 : b;
    // A fill run takes its one value byte, a literal run all its pixels,
    // also those right of the width; one test serves both, so a walk
    // without drawing takes no branch on the kind of run.
    const std::size_t taken = fill ? 1 : count;
    if (taken > size - p) return false;
    if constexpr (kDraw) {
      const std::uint32_t kept = std::min(count, w - x);
      if (fill) {
        std::memset(row.pixels + x, data[p], kept);
      } else {
        std::memcpy(row.pixels + x, data + p, kept);
      }
      std::memset(row.mask + x, 1, kept);
    }
    p += taken;
    x += count;
    if (x >= w) break;
  }
  walked = p - first;
  return true;
}

// Walks every row of a frame whose header `header` read at `start`, drawing
// into the frame's planes with kDraw. None when every row is sound; the limit
// when the rows walked pass what the budget has left (the rows walked so far
// stay spent). Fails where a row runs past the bytes.
template <bool kDraw>
DataResult<std::optional<Limit>> walk_rows(ByteView bytes, std::size_t start,
                                           const FrameHeader& header, Frame& frame,
                                           DecodeBudget& budget) {
  const std::uint32_t width = header.size.width;
  const std::uint32_t height = header.size.height;
  const std::uint64_t table = std::uint64_t{start} + kHeaderBytes;
  const std::uint8_t* data = bytes.data();
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint64_t slot = table + 2 * std::uint64_t{r};
    const std::uint32_t v = bytes::load_u16(data + slot);
    if (v < 2 * (height - r)) return fail(overrun());
    Row row{nullptr, nullptr, width};
    if constexpr (kDraw) {
      row.pixels = frame.pixels.data() + std::size_t{r} * width;
      row.mask = frame.mask.data() + std::size_t{r} * width;
    }
    std::size_t walked = 0;
    const auto p = static_cast<std::size_t>(slot + v);
    const bool ok = header.compressed
                        ? decode_row<true, kDraw>(data, bytes.size(), p, row, walked)
                        : decode_row<false, kDraw>(data, bytes.size(), p, row, walked);
    if (!ok) return fail(overrun());
    if (walked > budget.row_bytes) return std::optional<Limit>(budget.rows_limit);
    budget.row_bytes -= walked;
  }
  return std::optional<Limit>();
}

Frame empty_frame(std::int32_t x_offset, std::int32_t y_offset) {
  Frame frame;
  frame.x_offset = x_offset;
  frame.y_offset = y_offset;
  return frame;
}

}  // namespace

DataResult<Frame> decode_frame(ByteView bytes, std::size_t start) {
  DecodeBudget budget;
  auto decoded = decode_within(bytes, start, budget);
  if (!decoded) return fail(std::move(decoded).error());
  // A single frame has no shape to list its refusal in.
  if (decoded->refused) return fail(overrun());
  return std::move(decoded->frame);
}

DataResult<FrameHeader> read_frame_header(ByteView bytes, std::size_t start, DecodeBudget& budget) {
  const std::uint64_t size = bytes.size();
  if (std::uint64_t{start} + kHeaderBytes > size) return fail(overrun());
  const std::uint8_t* header = bytes.data() + start;
  const std::uint16_t compression = bytes::load_u16(header);
  const auto w = static_cast<std::int16_t>(bytes::load_u16(header + 2));
  const auto h = static_cast<std::int16_t>(bytes::load_u16(header + 4));
  const auto x_offset = static_cast<std::int16_t>(bytes::load_u16(header + 6));
  const auto y_offset = static_cast<std::int16_t>(bytes::load_u16(header + 8));
  if (compression > 1 || w <= 0 || h <= 0)
    return FrameHeader{{0, 0, x_offset, y_offset}, false, std::nullopt};

  const std::uint64_t table = std::uint64_t{start} + kHeaderBytes;
  if (table + 2 * static_cast<std::uint64_t>(h) > size) return fail(overrun());
  FrameHeader read{
      {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), x_offset, y_offset},
      compression == 1,
      std::nullopt};
  const std::uint64_t planes = 2 * static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  if (w > kMaxFrameSide || h > kMaxFrameSide) {
    read.refused = Limit::Side;
  } else if (planes > budget.plane_bytes) {
    read.refused = budget.planes_limit;
  } else {
    budget.plane_bytes -= planes;
  }
  return read;
}

DataResult<BudgetedFrame> decode_within(ByteView bytes, std::size_t start, DecodeBudget& budget) {
  auto header = read_frame_header(bytes, start, budget);
  if (!header) return fail(std::move(header).error());
  const FrameSize& size = header->size;
  BudgetedFrame out{empty_frame(size.x_offset, size.y_offset), std::nullopt};
  const auto refuse = [&](Limit limit) {
    return BudgetedFrame{empty_frame(size.x_offset, size.y_offset),
                         Refusal{0, limit, size.width, size.height}};
  };
  if (header->refused) return refuse(*header->refused);
  if (size.width == 0) return out;

  Frame& frame = out.frame;
  frame.width = size.width;
  frame.height = size.height;
  const std::size_t plane = std::size_t{size.width} * size.height;
  frame.pixels.assign(plane, 0);
  frame.mask.assign(plane, 0);
  auto limit = walk_rows<true>(bytes, start, *header, frame, budget);
  if (!limit) return fail(std::move(limit).error());
  if (*limit) {
    // The planes go with the frame.
    budget.plane_bytes += 2 * std::uint64_t{plane};
    return refuse(**limit);
  }
  return out;
}

DataResult<FrameSize> measure_within(ByteView bytes, std::size_t start, DecodeBudget& budget) {
  auto header = read_frame_header(bytes, start, budget);
  if (!header) return fail(std::move(header).error());
  const FrameSize size = header->size;
  if (header->refused || size.width == 0) return size;
  Frame unused;
  auto limit = walk_rows<false>(bytes, start, *header, unused, budget);
  if (!limit) return fail(std::move(limit).error());
  // Planes never made are given back as decoding gives back those it made.
  if (*limit) budget.plane_bytes += 2 * std::uint64_t{size.width} * size.height;
  return size;
}

RgbaImage frame_to_rgba(const Frame& frame, const Palette& colours,
                        const ColourTransforms* transforms) {
  // The colours as host-order words, so each pixel is one load and one store.
  std::uint32_t table[256];
  std::memcpy(table, colours.rgba.data(), sizeof table);
  if (transforms != nullptr) {
    for (std::size_t k = 0; k < transforms->colours.size(); ++k) {
      std::memcpy(&table[palette::kFirstTranslucent + k], transforms->colours[k].data(), 4);
    }
  }
  RgbaImage image{Bytes(4 * frame.pixels.size(), 0), frame.width, frame.height};
  const std::size_t n = std::min(frame.pixels.size(), frame.mask.size());
  const std::uint8_t* pixels = frame.pixels.data();
  const std::uint8_t* mask = frame.mask.data();
  std::uint8_t* dst = image.pixels.data();
  // Branch-free: the mask turns into an all-ones or all-zeros word.
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t keep = 0u - static_cast<std::uint32_t>(mask[i] != 0);
    const std::uint32_t colour = table[pixels[i]] & keep;
    std::memcpy(dst + 4 * i, &colour, 4);
  }
  return image;
}

}  // namespace shape
