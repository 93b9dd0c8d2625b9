#pragma once
// Writes credits and quotes files as the game stores them.

#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// XORs bytes 2 and up with the game's key; its own inverse.
Bytes scramble_credits(ByteView plain);

// Lines of code page 437 bytes (given as byte strings), each "%" doubled,
// each line ended by a zero byte, scrambled.
Bytes credits_file(const std::vector<std::string>& lines);

}  // namespace support
