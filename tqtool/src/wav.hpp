#pragma once
// WAV files: the canonical 44-byte RIFF/WAVE header of uncompressed PCM.
//
//   0   "RIFF"   4  L + 36       8  "WAVE"
//   12  "fmt "   16 16           20 u16 1 (PCM)    22 u16 channels
//   24  u32 rate 28 u32 bytes a second             32 u16 bytes a frame
//   34  u16 bits a sample        36 "data"         40 u32 L
//   44  L bytes of samples
//
// Every number is little-endian.

#include <cstdint>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

namespace wav {

inline constexpr std::size_t kHeaderSize = 44;
// The RIFF size field holds L + 36 in 32 bits.
inline constexpr std::uint64_t kMaxDataLength = 0xFFFFFFFFull - 36;

struct Format {
  std::uint16_t channels = 1;
  std::uint32_t rate = 0;
  std::uint16_t bits = 8;  // 8 (unsigned) or 16 (signed)
};

// The header for `data_length` bytes of samples; "sound too long for a WAV
// file" when the length does not fit the format's 32-bit size fields.
ErrorResult<Bytes> header(const Format& format, std::uint64_t data_length);

}  // namespace wav
