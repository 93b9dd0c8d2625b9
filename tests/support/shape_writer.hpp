#pragma once
// Encodes pictures into the shape format for tests, the benchmark and the
// fixture game: every run kind (literal, fill), skips, long gaps, rows that
// are empty, full or mixed, and rows that share their bytes.

#include <cstdint>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// A picture to encode: one palette index and one mask byte a pixel.
struct FramePicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int16_t x_offset = 0;
  std::int16_t y_offset = 0;
  Bytes pixels;  // width * height
  Bytes mask;    // width * height, non-zero where drawn

  static FramePicture solid(std::uint32_t w, std::uint32_t h, std::uint8_t value);
  // Solid with a one-pixel outline of another value.
  static FramePicture bordered(std::uint32_t w, std::uint32_t h, std::uint8_t fill,
                               std::uint8_t border);
  // Nothing drawn: every pixel 0 and masked out.
  static FramePicture blank(std::uint32_t w, std::uint32_t h);
  void set(std::uint32_t x, std::uint32_t y, std::uint8_t value);
  void clear(std::uint32_t x, std::uint32_t y);
};

enum class Compression : std::uint16_t {
  Literal = 0,  // count byte, then that many pixels
  Runs = 1,     // even b: b/2 literal pixels; odd b: one value b/2 times
};

// The frame's bytes from its header on (compression, width, height, offsets,
// row table, rows): what the frame decoder reads with start 0. Identical rows
// share their bytes.
Bytes encode_frame(const FramePicture& picture, Compression compression);

// A frame header and row table with rows supplied as raw bytes, for broken or
// unusual frames: row r's table value points at rows[r].
Bytes raw_frame(std::uint16_t compression, std::int16_t width, std::int16_t height,
                const std::vector<Bytes>& rows, std::int16_t x_offset = 0,
                std::int16_t y_offset = 0);

class ShapeWriter {
 public:
  void add(const FramePicture& picture, Compression compression = Compression::Runs);
  // Frame bytes from the header on (as `encode_frame` gives them).
  void add_encoded(Bytes frame);
  // A table entry of offset 0: an empty frame.
  void add_empty();
  // A table entry that points at the same bytes as an earlier frame.
  void add_repeat(std::size_t earlier);

  std::size_t count() const { return frames_.size(); }
  Bytes build() const;

 private:
  struct Entry {
    std::size_t source;  // index into bodies_, or npos for an empty frame
  };
  std::vector<Bytes> bodies_;
  std::vector<Entry> frames_;
};

// A shape of the pictures as its frames, in order.
Bytes shape_of(const std::vector<FramePicture>& pictures,
               Compression compression = Compression::Runs);

}  // namespace support
