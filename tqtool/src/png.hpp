#pragma once
// Writing RGBA pictures as PNG files.

#include <cstdint>
#include <ostream>
#include <string>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

namespace png {

// The zlib level of every picture the tool writes. Level 1 keeps a painted
// map of tens of megapixels to well under a second; the files are larger
// than at the default level but still far smaller than the pixels.
inline constexpr int kCompressionLevel = 1;

// An 8-bit RGBA PNG of the first width × height × 4 bytes, rows top to
// bottom; the caller has checked that the bytes are there. A picture without
// rows or columns is refused before encoding; the encoder's own message on
// other failures.
ErrorResult<Bytes> encode(std::uint32_t width, std::uint32_t height, ByteView rgba);

}  // namespace png

namespace cli {

// Encodes the picture and writes it to `path`, created or replaced through a
// temporary file beside it (a failed write leaves any earlier file whole),
// then prints "wrote {path} ({w}x{h})". "bad buffer", with nothing written,
// when width × height × 4 overflows or exceeds the bytes given; the
// encoder's or the file system's message otherwise.
ErrorResult<Unit> write_png(const std::string& path, std::uint32_t width, std::uint32_t height,
                            Bytes rgba, std::ostream& out);

}  // namespace cli
