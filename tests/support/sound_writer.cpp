/*
 * Encodes 8-bit samples into sound entries and bundles entries into a speech archive for tests.
 * encode_sound cuts the samples into frames and packs each through put_residual into a BitWriter;
 * sound_frame then adds the header and check word, and sound_entry puts the frames behind a
 * 32-byte head.
 */
#include "tests/support/sound_writer.hpp"

#include "tests/support/flex_writer.hpp"
#include "tqdata/src/sound.hpp"

namespace support {

BitWriter& BitWriter::bits(std::uint32_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    // Bits fill each byte from the lowest up, and used_ at 0 means a new byte is due: bits(5, 3)
    // and then bits(1, 1) leave 13.
    if (used_ == 0) out_.push_back(0);
    if ((value >> i) & 1) out_.back() = static_cast<std::uint8_t>(out_.back() | (1u << used_));
    used_ = (used_ + 1) % 8;
  }
  return *this;
}

Bytes BitWriter::take() {
  used_ = 0;
  return std::move(out_);
}

// r must lie in -128 to 127. Values from -half to half - 1 go out in j + 1 bits, larger ones by
// size class.
void put_residual(BitWriter& out, int r, std::uint8_t f) {
  unsigned j = 6;
  bool zero_flag = true;
  if (f <= 14) {
    j = f <= 8 ? 0 : f - 8u;
    zero_flag = false;
  } else if (f <= 20) {
    j = f - 15u;
  }
  const unsigned k = 7 - j;
  if (zero_flag) {
    if (r == 0) {
      out.bits(0, 1);
      return;
    }
    out.bits(1, 1);
  }
  const int half = 1 << j;
  if (r >= -half && r < half) {
    out.bits(0, 1);
    out.bits(static_cast<std::uint32_t>(r) & ((1u << (j + 1)) - 1), j + 1);
    return;
  }
  // The class is z ones, closed by a zero except at z = k, where no longer class exists. The top
  // bit of the m bits that follow tells the sign: with j at 0, both 5 and -5 have z 3, and their
  // bits hold 5 and 3.
  for (unsigned z = 1; z <= k; ++z) {
    const unsigned m = j + z;
    const int lo = 1 << (m - 1), hi = 1 << m;
    if ((r >= lo && r < hi) || (r >= -hi && r < -lo)) {
      out.bits((1u << z) - 1, z);
      if (z < k) out.bits(0, 1);
      out.bits(static_cast<std::uint32_t>(r < 0 ? r + hi : r), m);
      return;
    }
  }
}

Bytes sound_frame(const SoundFrame& frame) {
  bytes::Writer out;
  const std::size_t length = 8 + 2 * frame.coefficients.size() + frame.stream.size();
  out.u16(static_cast<std::uint16_t>(length)).u16(frame.samples).u16(0);
  out.u8(frame.f).u8(static_cast<std::uint8_t>(frame.coefficients.size()));
  for (std::int16_t c : frame.coefficients) out.i16(c);
  out.bytes(frame.stream);
  Bytes data = out.take();
  // The check field is still zero here, so storing fix makes the frame's whole 16-bit words XOR to
  // kFrameCheck; break_check puts that off by one bit.
  std::uint16_t x = 0;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) x ^= bytes::load_u16(data.data() + i);
  const std::uint16_t fix =
      static_cast<std::uint16_t>(x ^ sound::kFrameCheck ^ (frame.break_check ? 1 : 0));
  data[4] = static_cast<std::uint8_t>(fix);
  data[5] = static_cast<std::uint8_t>(fix >> 8);
  return data;
}

Bytes sound_entry(std::uint32_t count, std::uint16_t rate, const std::vector<Bytes>& frames) {
  bytes::Writer out;
  out.u32(count).u16(rate).fill(26, 0);
  for (const auto& f : frames) out.bytes(f);
  return out.take();
}

Bytes encode_sound(ByteView samples, std::uint16_t rate, std::size_t per_frame, std::uint8_t f) {
  std::vector<Bytes> frames;
  // per_frame must be above 0 for the loop to advance; 1000 samples at 256 give frames of 256,
  // 256, 256 and 232.
  for (std::size_t start = 0; start < samples.size(); start += per_frame) {
    const std::size_t n = std::min(per_frame, samples.size() - start);
    BitWriter bits;
    for (std::size_t i = 0; i < n; ++i)
      put_residual(bits, static_cast<int>(samples[start + i]) - 128, f);
    frames.push_back(sound_frame({static_cast<std::uint16_t>(n), f, {}, bits.take(), false}));
  }
  return sound_entry(static_cast<std::uint32_t>(samples.size()), rate, frames);
}

Bytes speech_archive(const std::vector<std::string>& phrases, const std::vector<Bytes>& samples) {
  Bytes list;
  for (const auto& p : phrases) {
    list.insert(list.end(), p.begin(), p.end());
    list.push_back(0);
  }
  // The phrase list is added first, so sample i follows as entry i + 1.
  FlexWriter flex;
  flex.add(list);
  for (const auto& s : samples) flex.add(s);
  return flex.build();
}

Bytes tone(std::size_t count, std::uint32_t period, std::uint8_t amplitude) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) {
    // An odd period has the longer part low: 5 gives two high samples and three low.
    const bool high = (i % period) < period / 2;
    out[i] = static_cast<std::uint8_t>(high ? 128 + amplitude / 2 : 128 - amplitude / 2);
  }
  return out;
}

}  // namespace support
