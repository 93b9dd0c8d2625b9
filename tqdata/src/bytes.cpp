/*
 * Implements the bounded reads and the little-endian writes. The checked multi-byte loads go
 * through slice, which holds the bounds check, and the Reader adds a position that advances only
 * when a read succeeds. The signed reads reuse the unsigned ones, so they follow the same rule.
 * The Writer appends to a buffer it owns and returns itself for chaining, while its put methods
 * change bytes already there.
 */
#include "tqdata/src/bytes.hpp"

namespace bytes {

// In a view of 10 bytes, offset 8 leaves 2, so a size of 4 gives nothing. Offset 10 with size 0 is
// allowed and gives an empty view.
std::optional<ByteView> slice(ByteView v, std::uint64_t offset, std::uint64_t size) {
  // Written to never overflow: offset and size may each be near 2^64.
  if (offset > v.size() || size > v.size() - offset) return std::nullopt;
  return v.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

std::optional<std::uint8_t> u8_at(ByteView v, std::uint64_t offset) {
  if (offset >= v.size()) return std::nullopt;
  return v[static_cast<std::size_t>(offset)];
}

std::optional<std::uint16_t> u16_at(ByteView v, std::uint64_t offset) {
  auto s = slice(v, offset, 2);
  if (!s) return std::nullopt;
  return load_u16(s->data());
}

std::optional<std::uint32_t> u32_at(ByteView v, std::uint64_t offset) {
  auto s = slice(v, offset, 4);
  if (!s) return std::nullopt;
  return load_u32(s->data());
}

// The end itself is a valid position. Keeping pos_ at or below the size is what stops remaining()
// from wrapping.
bool Reader::seek(std::uint64_t offset) {
  if (offset > view_.size()) return false;
  pos_ = static_cast<std::size_t>(offset);
  return true;
}

bool Reader::skip(std::uint64_t count) {
  if (count > remaining()) return false;
  pos_ += static_cast<std::size_t>(count);
  return true;
}

// The view points into the reader's own input, so it is valid only as long as those bytes are.
std::optional<ByteView> Reader::take(std::uint64_t count) {
  auto s = slice(view_, pos_, count);
  if (s) pos_ += s->size();
  return s;
}

std::optional<std::uint8_t> Reader::u8() {
  auto v = u8_at(view_, pos_);
  if (v) pos_ += 1;
  return v;
}

std::optional<std::uint16_t> Reader::u16() {
  auto v = u16_at(view_, pos_);
  if (v) pos_ += 2;
  return v;
}

std::optional<std::uint32_t> Reader::u32() {
  auto v = u32_at(view_, pos_);
  if (v) pos_ += 4;
  return v;
}

std::optional<std::int8_t> Reader::i8() {
  auto v = u8();
  if (!v) return std::nullopt;
  return static_cast<std::int8_t>(*v);
}

std::optional<std::int16_t> Reader::i16() {
  auto v = u16();
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

std::optional<std::int32_t> Reader::i32() {
  auto v = u32();
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

Writer& Writer::u8(std::uint8_t v) {
  out_.push_back(v);
  return *this;
}

Writer& Writer::u16(std::uint16_t v) {
  out_.push_back(static_cast<std::uint8_t>(v));
  out_.push_back(static_cast<std::uint8_t>(v >> 8));
  return *this;
}

Writer& Writer::u32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
  return *this;
}

// The view must not point into this writer's own buffer, which the insert may move.
Writer& Writer::bytes(ByteView v) {
  out_.insert(out_.end(), v.begin(), v.end());
  return *this;
}

Writer& Writer::text(std::string_view s) {
  out_.insert(out_.end(), s.begin(), s.end());
  return *this;
}

Writer& Writer::fill(std::size_t count, std::uint8_t value) {
  out_.insert(out_.end(), count, value);
  return *this;
}

// The field must already exist: at() throws std::out_of_range instead of growing the buffer.
void Writer::put_u16(std::size_t offset, std::uint16_t v) {
  out_.at(offset) = static_cast<std::uint8_t>(v);
  out_.at(offset + 1) = static_cast<std::uint8_t>(v >> 8);
}

void Writer::put_u32(std::size_t offset, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) out_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace bytes
