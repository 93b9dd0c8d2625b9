/*
 * Turns pixel and mask planes into frame bytes, and frames into a shape. encode_frame compresses
 * each row on its own through encode_row, stores equal rows once and points a row table at them.
 * ShapeWriter keeps frame bodies apart from the table entries that name them, so that several
 * entries can share a body or have none, and build works out the offsets once the number of
 * entries is settled. raw_frame skips the encoder and takes its rows as they are.
 */
#include "tests/support/shape_writer.hpp"

#include <cstring>
#include <map>
#include <stdexcept>

namespace support {

FramePicture FramePicture::solid(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  FramePicture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(std::size_t{w} * h, value);
  p.mask.assign(std::size_t{w} * h, 1);
  return p;
}

FramePicture FramePicture::bordered(std::uint32_t w, std::uint32_t h, std::uint8_t fill,
                                    std::uint8_t border) {
  FramePicture p = solid(w, h, fill);
  for (std::uint32_t x = 0; x < w; ++x) {
    p.set(x, 0, border);
    p.set(x, h - 1, border);
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    p.set(0, y, border);
    p.set(w - 1, y, border);
  }
  return p;
}

FramePicture FramePicture::blank(std::uint32_t w, std::uint32_t h) {
  FramePicture p = solid(w, h, 0);
  p.mask.assign(p.mask.size(), 0);
  return p;
}

void FramePicture::set(std::uint32_t x, std::uint32_t y, std::uint8_t value) {
  pixels.at(std::size_t{y} * width + x) = value;
  mask.at(std::size_t{y} * width + x) = 1;
}

void FramePicture::clear(std::uint32_t x, std::uint32_t y) {
  pixels.at(std::size_t{y} * width + x) = 0;
  mask.at(std::size_t{y} * width + x) = 0;
}

namespace {

// Any strict order finds equal rows; this one, length first, keeps g++ 12 at
// -O3 from mistaking the byte comparison for an overread.
struct RowOrder {
  bool operator()(const Bytes& a, const Bytes& b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
  }
};

constexpr std::size_t kHeader = 10;

// Skips of more than 255 columns are chained through empty runs.
void put_skip(Bytes& out, std::uint32_t skip) {
  // A skip of 600 becomes 255, 0, 255, 0, 90; one of exactly 255 stays a single byte.
  while (skip > 255) {
    out.push_back(255);
    out.push_back(0);  // a literal run of 0 pixels in both compressions
    skip -= 255;
  }
  out.push_back(static_cast<std::uint8_t>(skip));
}

std::uint32_t repeat_length(const std::uint8_t* px, const std::uint8_t* mk, std::uint32_t x,
                            std::uint32_t w) {
  std::uint32_t n = 1;
  while (x + n < w && mk[x + n] != 0 && px[x + n] == px[x]) ++n;
  return n;
}

void put_literal(Bytes& out, const std::uint8_t* px, std::uint32_t n, Compression c) {
  out.push_back(static_cast<std::uint8_t>(c == Compression::Runs ? n << 1 : n));
  out.insert(out.end(), px, px + n);
}

// One row: alternating skip bytes and runs until the column reaches the width.
Bytes encode_row(const std::uint8_t* px, const std::uint8_t* mk, std::uint32_t w, Compression c) {
  Bytes out;
  // Runs shifts the count left by one bit, so 127 is the most a byte holds: 127 * 2 + 1 is 255.
  const std::uint32_t max_run = c == Compression::Runs ? 127 : 255;
  std::uint32_t x = 0;
  while (x < w) {
    std::uint32_t skip = 0;
    while (x + skip < w && mk[x + skip] == 0) ++skip;
    put_skip(out, skip);
    x += skip;
    if (x >= w) break;
    // A span stops at a gap or at max_run. When drawn pixels go on after it, the next turn of the
    // outer loop writes their skip of 0.
    std::uint32_t end = x;
    while (end < w && mk[end] != 0 && end - x < max_run) ++end;
    // Inside the drawn span: fills for repeats of 3 or more, literals between.
    while (x < end) {
      // With Runs, a row of 5 5 7 7 7 gives 0, 4, 5, 5, 0, 7, 7: skip 0, a literal of two, skip 0,
      // then a fill of three. Literal holds fill at 1, so the other branch takes the whole span.
      const std::uint32_t fill = c == Compression::Runs ? repeat_length(px, mk, x, end) : 1;
      if (fill >= 3) {
        out.push_back(static_cast<std::uint8_t>((fill << 1) | 1));
        out.push_back(px[x]);
        x += fill;
      } else {
        std::uint32_t lit = 1;
        while (x + lit < end &&
               (c == Compression::Literal || repeat_length(px, mk, x + lit, end) < 3))
          ++lit;
        put_literal(out, px + x, lit, c);
        x += lit;
      }
      // Another run in the same span needs its own skip byte first.
      if (x < end) out.push_back(0);
    }
  }
  return out;
}

}  // namespace

Bytes encode_frame(const FramePicture& picture, Compression compression) {
  // encode_row reads through raw pointers, so planes smaller than the stated size would be read
  // past their end.
  if (picture.pixels.size() != std::size_t{picture.width} * picture.height ||
      picture.mask.size() != picture.pixels.size()) {
    throw std::invalid_argument("picture planes do not match its size");
  }
  const std::uint32_t w = picture.width;
  const std::uint32_t h = picture.height;
  bytes::Writer out;
  out.u16(static_cast<std::uint16_t>(compression))
      .i16(static_cast<std::int16_t>(w))
      .i16(static_cast<std::int16_t>(h));
  out.i16(picture.x_offset).i16(picture.y_offset).fill(2 * std::size_t{h}, 0);
  std::map<Bytes, std::size_t, RowOrder> seen;  // identical rows share one copy
  for (std::uint32_t r = 0; r < h; ++r) {
    const std::size_t at = std::size_t{r} * w;
    Bytes row = encode_row(picture.pixels.data() + at, picture.mask.data() + at, w, compression);
    // out.size() is taken before the row is appended, so it is where a fresh row will start; a
    // repeated row gets the first copy's position.
    auto [it, fresh] = seen.emplace(std::move(row), out.size());
    if (fresh) out.bytes(it->first);
    const std::size_t slot = kHeader + 2 * std::size_t{r};
    // The value counts from its own slot. With two equal rows the slots are 10 and 12 and the
    // shared row starts at 14, giving 4 and 2.
    out.put_u16(slot, static_cast<std::uint16_t>(it->second - slot));
  }
  return out.take();
}

Bytes raw_frame(std::uint16_t compression, std::int16_t width, std::int16_t height,
                const std::vector<Bytes>& rows, std::int16_t x_offset, std::int16_t y_offset) {
  bytes::Writer out;
  out.u16(compression).i16(width).i16(height).i16(x_offset).i16(y_offset).fill(2 * rows.size(), 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::size_t slot = kHeader + 2 * r;
    out.put_u16(slot, static_cast<std::uint16_t>(out.size() - slot));
    out.bytes(rows[r]);
  }
  return out.take();
}

void ShapeWriter::add(const FramePicture& picture, Compression compression) {
  add_encoded(encode_frame(picture, compression));
}

void ShapeWriter::add_encoded(Bytes frame) {
  bodies_.push_back(std::move(frame));
  frames_.push_back({bodies_.size() - 1});
}

// The largest size_t lies above the body indices, and build turns such a source into offset 0.
void ShapeWriter::add_empty() { frames_.push_back({static_cast<std::size_t>(-1)}); }

// Copies the source, so repeating an empty frame gives another empty one; at() throws when that
// frame has not been added yet.
void ShapeWriter::add_repeat(std::size_t earlier) { frames_.push_back(frames_.at(earlier)); }

Bytes ShapeWriter::build() const {
  bytes::Writer out;
  out.u32(0).u16(static_cast<std::uint16_t>(frames_.size())).fill(6 * frames_.size(), 0);
  std::vector<std::size_t> offsets;
  for (const Bytes& body : bodies_) {
    offsets.push_back(out.size());
    out.fill(8, 0).bytes(body);  // 8 unread bytes before each frame header
  }
  if (out.size() > 0xFFFFFF) throw std::length_error("shape too large for 24-bit frame offsets");
  Bytes bytes = out.take();
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const std::size_t source = frames_[i].source;
    // An offset points at the 8 filler bytes before the frame: for a single frame it is 12, after
    // the 6-byte head and one 6-byte entry.
    const std::size_t offset = source < offsets.size() ? offsets[source] : 0;
    std::uint8_t* entry = bytes.data() + 6 + 6 * i;
    entry[0] = static_cast<std::uint8_t>(offset);
    entry[1] = static_cast<std::uint8_t>(offset >> 8);
    entry[2] = static_cast<std::uint8_t>(offset >> 16);
  }
  return bytes;
}

Bytes shape_of(const std::vector<FramePicture>& pictures, Compression compression) {
  ShapeWriter s;
  for (const FramePicture& p : pictures) s.add(p, compression);
  return s.build();
}

}  // namespace support
