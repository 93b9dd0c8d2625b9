#pragma once
// Little-endian words and dwords of a process's stack, read and written in
// one move each where the machine is little-endian itself (the compiler did
// not join the byte moves), and a word's value as the instructions sign it.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "tqdata/src/bytes.hpp"

namespace exec::fast {

template <std::uint32_t W>
std::uint32_t load(const std::uint8_t* p) {
  using Word = std::conditional_t<W == 4, std::uint32_t, std::uint16_t>;
  if constexpr (std::endian::native == std::endian::little) {
    Word v;
    std::memcpy(&v, p, W);
    return v;
  }
  if constexpr (W == 4) return bytes::load_u32(p);
  return bytes::load_u16(p);
}

template <std::uint32_t W>
void store(std::uint8_t* p, std::uint32_t v) {
  using Word = std::conditional_t<W == 4, std::uint32_t, std::uint16_t>;
  if constexpr (std::endian::native == std::endian::little) {
    const auto w = static_cast<Word>(v);
    std::memcpy(p, &w, W);
  } else {
    for (std::uint32_t i = 0; i < W; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

template <std::uint32_t W>
std::int32_t as_signed(std::uint32_t v) {
  if constexpr (W == 4) return static_cast<std::int32_t>(v);
  return static_cast<std::int16_t>(v);
}

}  // namespace exec::fast
