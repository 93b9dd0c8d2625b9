#pragma once
// The one byte reader and writer of every format: bounded, little-endian.
//
// A Reader never reads past its end: each read checks what is left and
// returns nothing instead. Fields are assembled from bytes explicitly, so the
// host's byte order and alignment never matter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

using ByteView = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;
// Bytes written in place, as the object cache and NPC tables are.
using MutableByteView = std::span<std::uint8_t>;

namespace bytes {

// Unchecked loads for loops whose bounds were checked up front.
inline std::uint16_t load_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t load_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Unchecked store, the twin of load_u16, for tables written in place.
inline void store_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Checked loads at an offset: nothing when the field does not fit.
std::optional<std::uint8_t> u8_at(ByteView v, std::uint64_t offset);
std::optional<std::uint16_t> u16_at(ByteView v, std::uint64_t offset);
std::optional<std::uint32_t> u32_at(ByteView v, std::uint64_t offset);
// The bytes [offset, offset + size), or nothing when they overrun the view.
std::optional<ByteView> slice(ByteView v, std::uint64_t offset, std::uint64_t size);

class Reader {
 public:
  explicit Reader(ByteView v) : view_(v) {}

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return view_.size(); }
  std::size_t remaining() const { return view_.size() - pos_; }
  bool at_end() const { return pos_ == view_.size(); }
  // Moves to an absolute offset; false (and no move) past the end.
  bool seek(std::uint64_t offset);
  bool skip(std::uint64_t count);

  std::optional<std::uint8_t> u8();
  std::optional<std::uint16_t> u16();
  std::optional<std::uint32_t> u32();
  std::optional<std::int8_t> i8();
  std::optional<std::int16_t> i16();
  std::optional<std::int32_t> i32();
  // The next `count` bytes as a view, or nothing when fewer remain.
  std::optional<ByteView> take(std::uint64_t count);

 private:
  ByteView view_;
  std::size_t pos_ = 0;
};

class Writer {
 public:
  Writer() = default;
  explicit Writer(Bytes initial) : out_(std::move(initial)) {}

  Writer& u8(std::uint8_t v);
  Writer& u16(std::uint16_t v);
  Writer& u32(std::uint32_t v);
  Writer& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
  Writer& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Writer& bytes(ByteView v);
  Writer& text(std::string_view s);
  Writer& fill(std::size_t count, std::uint8_t value);
  // Overwrites a field written earlier.
  void put_u16(std::size_t offset, std::uint16_t v);
  void put_u32(std::size_t offset, std::uint32_t v);

  std::size_t size() const { return out_.size(); }
  const Bytes& data() const { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

}  // namespace bytes
