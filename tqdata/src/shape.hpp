#pragma once
// Shapes: numbered lists of run-length coded frames of palette indices.
//
// Shape bytes (an archive entry, or a whole file such as TQMOUSE.SHP):
//   0      4 bytes   not read
//   4      u16       frame count n
//   6      6 * n     frame table: u24 frame offset from the shape's start,
//                    3 bytes not read; offset 0 or past the end: empty frame
//
// Frame, at its offset o (the header proper starts at o + 8):
//   o+0    8 bytes   not read
//   o+8    u16       compression: 0 or 1 (anything else: empty frame)
//   o+10   i16       width   (<= 0: empty frame)
//   o+12   i16       height  (<= 0: empty frame)
//   o+14   i16       x offset of the hotspot
//   o+16   i16       y offset of the hotspot
//   o+18   u16 * h   row table: row r's data starts v bytes after its own
//                    slot, v >= 2 * (h - r)
//
// A row is a sequence of (skip byte, run) until the column reaches the width:
//   compression 0: count n, then n literal pixels
//   compression 1: b even: b >> 1 literal pixels follow
//                  b odd:  one value byte, repeated b >> 1 times
// Pixels right of the width are dropped, but their bytes must be present.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/image.hpp"
#include "tqdata/src/palette.hpp"

// One decoded frame. Pixel value 0 is an ordinary colour; only the mask tells
// drawn (1) from transparent (0). An empty frame has width and height 0 and
// empty planes.
struct Frame {
  Bytes pixels;  // width * height palette indices, rows top to bottom
  Bytes mask;    // width * height bytes, 1 where a pixel was written
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x_offset = 0;  // hotspot column
  std::int32_t y_offset = 0;  // hotspot row

  bool empty() const { return width == 0; }
};

// A frame's size and hotspot as its header gives them, as decoding would:
// 0 x 0 for an empty frame.
struct FrameSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
};

namespace shape {

// Hostile headers could otherwise ask for gigabytes from a few kilobytes: a
// frame with a side above this is not decoded, nor is one whose planes
// (pixels and mask together) would pass what its shape may still spend.
// Such a frame is left empty and reported as a Refusal, not as an error: its
// bytes may be sound.
constexpr std::int32_t kMaxFrameSide = 4096;
constexpr std::uint64_t kMaxShapeBytes = std::uint64_t{64} << 20;
// What all the shapes of one archive may spend together. The game's largest
// archive decodes to about 55 MB of planes; without a total, a few kilobytes
// of index rows pointing at different shapes, each at the per-shape cap,
// would ask for gigabytes.
constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t{256} << 20;

// Which limit left a frame undecoded.
enum class Limit : std::uint8_t {
  Side,           // a side past kMaxFrameSide
  ShapePlanes,    // planes past what the shape may still allocate
  ArchivePlanes,  // planes past what the archive may still allocate
  ShapeRows,      // row bytes past what the shape may still walk
  ArchiveRows,    // row bytes past what the archive may still walk
};

// A frame left empty by a limit, with the size its header gives. Whoever
// shows frames says so; the data layer only keeps the record.
struct Refusal {
  std::uint32_t frame = 0;
  Limit limit = Limit::Side;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Refusal&) const = default;
};

}  // namespace shape

// The frames of one shape in table order, and which of them limits left
// empty. Shared and never changed once made.
struct Shape {
  std::vector<Frame> frames;
  std::vector<shape::Refusal> refused;  // in frame order
};
using ShapeRef = std::shared_ptr<const Shape>;

namespace shape {

// What one shape may still spend: plane bytes allocated and row bytes walked
// (rows of many frames may share the same bytes, so walking is bounded too),
// and the limits a frame past them is refused by: the shape's own, or the
// archive's when what the archive has left is the smaller.
struct DecodeBudget {
  std::uint64_t plane_bytes = kMaxShapeBytes;
  std::uint64_t row_bytes = kMaxShapeBytes;
  Limit planes_limit = Limit::ShapePlanes;
  Limit rows_limit = Limit::ShapeRows;
};

// What the shapes of one archive share: the shapes decoded so far by the
// bytes they came from (entry offset and size), so that index rows pointing
// at the same bytes share one shape, and what the archive may still spend.
struct SharedDecoding {
  std::map<std::pair<std::uint64_t, std::uint64_t>, ShapeRef> by_bytes;
  DecodeBudget budget{kMaxArchiveBytes, kMaxArchiveBytes, Limit::ArchivePlanes, Limit::ArchiveRows};
};

}  // namespace shape

// The game's shape archive with the shapes decoded so far. Decoding fills the
// cache through a const reference, so every holder of the game data can ask
// for shapes; the archive and its shapes belong to one thread.
struct ShapeArchive {
  FlexArchive archive;
  mutable std::map<std::uint32_t, ShapeRef> cache;
  mutable shape::SharedDecoding shared;
};

namespace shape {

// Reads every frame of a shape. Errors: "shape too short",
// "frame table overrun", "frame overrun" (the first failing frame fails all).
// A frame past a limit is left empty and listed in `refused`.
DataResult<Shape> parse(ByteView bytes);
// The same within a budget. What the shape spent, also when it fails, leaves
// the budget; a refused frame spends no planes.
DataResult<Shape> parse(ByteView bytes, DecodeBudget& budget);

// The sizes and hotspots of a shape's frames as decoding gives them, its
// rows walked and checked but no plane made: what the world model needs of a
// shape, so that its frame count and what it draws follow the frames that
// decode. Fails where parse fails, with the same error. A frame that decoding
// refuses for a limit keeps the size its header gives: it is still part of
// the world, only not drawn.
DataResult<std::vector<FrameSize>> read_frame_sizes(ByteView bytes);

// A frame's header at `start` as decode_frame judges it, its rows unread:
// the size and hotspot as the header gives them (0 x 0 for an empty frame),
// whether its rows are run-length coded, and the limit that refuses it, if
// any. The planes of a frame not refused are taken from the budget. Fails
// with "frame overrun" wherever decode_frame fails on the header or the row
// table.
struct FrameHeader {
  FrameSize size;
  bool compressed = false;
  std::optional<Limit> refused;
};
DataResult<FrameHeader> read_frame_header(ByteView bytes, std::size_t start, DecodeBudget& budget);

// Decodes one frame whose header (compression, width, ...) starts at `start`;
// row offsets and runs may reach anywhere in `bytes`. Callable on a single
// frame's bytes: a shape passes the bytes from the frame offset on with start
// 8, a film passes a whole frame chunk with start 2. Fails with
// "frame overrun", also for a frame past the limits; never reads outside
// `bytes`.
DataResult<Frame> decode_frame(ByteView bytes, std::size_t start);

// A frame as decoding within a budget leaves it: its planes, or an empty
// frame keeping its offsets with the refusal (frame number 0: the caller
// knows the number).
struct BudgetedFrame {
  Frame frame;
  std::optional<Refusal> refused;
};
// Decodes one frame drawing on a budget shared by the frames of one shape.
DataResult<BudgetedFrame> decode_within(ByteView bytes, std::size_t start, DecodeBudget& budget);
// The same walk without planes: the frame's size as its header gives it when
// decode_within would succeed, from the same budget; fails where it fails.
DataResult<FrameSize> measure_within(ByteView bytes, std::size_t start, DecodeBudget& budget);

// Archive entry n as a shared shape: one already decoded from the same bytes,
// else decoded now within the per-shape cap and what is left of the shared
// budget. Never fails: an absent or broken entry is an empty shape, and
// frames past the budget are left empty and listed as refused.
ShapeRef decode_entry(const FlexArchive& archive, std::size_t n, SharedDecoding& shared);

ShapeArchive new_archive(FlexArchive archive);
// The shared shape, decoded on first use. Never fails: a missing or broken
// shape is an empty one, cached like any other and never decoded again.
ShapeRef get_shape(const ShapeArchive& archive, std::uint32_t shape_number);
// Archive entry n's frame sizes as read_frame_sizes finds them, not cached:
// none for an absent entry or one that does not decode.
std::vector<FrameSize> frame_sizes(const ShapeArchive& archive, std::uint32_t shape_number);
// A copy of one frame; none past the frame count or for an empty frame.
std::optional<Frame> frame_planes(const ShapeArchive& archive, std::uint32_t shape_number,
                                  std::uint32_t frame_number);

// The frame as RGBA, 4 bytes a pixel: masked pixels take their palette colour,
// or with transforms given, values 8 to 14 take the translucent colours;
// unmasked pixels are (0, 0, 0, 0).
RgbaImage frame_to_rgba(const Frame& frame, const Palette& colours,
                        const ColourTransforms* transforms);

}  // namespace shape
