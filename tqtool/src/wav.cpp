/*
 * Builds the bytes that go in front of PCM samples, refusing an overlong sound before writing
 * anything.
 */
#include "tqtool/src/wav.hpp"

namespace wav {

ErrorResult<Bytes> header(const Format& format, std::uint64_t data_length) {
  if (data_length > kMaxDataLength) return fail(Error("sound too long for a WAV file"));
  const std::uint16_t frame_bytes = static_cast<std::uint16_t>(format.channels * (format.bits / 8));
  bytes::Writer out;
  // 36 is the 44-byte header without the RIFF tag and this size field.
  out.text("RIFF").u32(static_cast<std::uint32_t>(data_length + 36)).text("WAVE");
  out.text("fmt ").u32(16).u16(1).u16(format.channels).u32(format.rate);
  out.u32(format.rate * frame_bytes).u16(frame_bytes).u16(format.bits);
  out.text("data").u32(static_cast<std::uint32_t>(data_length));
  return out.take();
}

}  // namespace wav
