#pragma once
// The credits files (STATIC/{L}CREDITS.DAT) and STATIC/QUOTES.DAT.
//
//   0, 1   stored plainly
//   2 ...  each byte XOR credits_key(position)
//
// Unscrambled, the bytes are code page 437 text whose lines end with a zero
// byte; "%%" stands for one "%". Layout markers stay in the lines.

#include <cstdint>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace gamedata {

// The key byte of a scrambled position (2 and up), from the generator's
// seed and that position alone.
std::uint8_t credits_key(std::uint64_t position);

// The file's lines in file order; never fails.
std::vector<std::string> decode_credits(ByteView file);

}  // namespace gamedata
