/*
 * Turns compressed sound entries into unsigned 8-bit samples and reads the phrase list that goes
 * with speech. An entry is a header followed by frames, each carrying its own length, checksum,
 * code parameter and predictor coefficients. For each frame the bit reader yields residuals, the
 * predictor turns them into samples in place, and a last pass mends wrapped values. That order
 * matters, because the predictor works on the unmended samples.
 */
#include "tqdata/src/sound.hpp"

#include <algorithm>
#include <bit>

#include "tqdata/src/text.hpp"

namespace sound {

namespace {

// Least-significant-bit-first reader; bits past the end read as 0.
class BitStream {
 public:
  explicit BitStream(ByteView v) : view_(v) {}

  // Makes at least 16 bits available: one residual code takes at most 15.
  void fill() {
    if (count_ >= 16) return;
    // Stops with 57 to 64 bits held, so the shift is at most 56 and no byte loses its top bits.
    while (count_ <= 56) {
      const std::uint64_t b = pos_ < view_.size() ? view_[pos_] : 0;
      ++pos_;
      acc_ |= b << count_;
      count_ += 8;
    }
  }
  std::uint32_t peek() const { return static_cast<std::uint32_t>(acc_); }
  void consume(unsigned n) {
    acc_ >>= n;
    count_ -= n;
  }

 private:
  ByteView view_;
  std::size_t pos_ = 0;
  std::uint64_t acc_ = 0;
  unsigned count_ = 0;
};

struct CodeShape {
  unsigned width;  // J
  bool zero_flag;
};

// The parameter picks J and whether a zero residual has a one-bit code: 8 gives J = 0, 9 to 14
// give 1 to 6, and 15 to 20 give 0 to 5 with the flag.
CodeShape code_shape(std::uint8_t f) {
  if (f <= 8) return {0, false};
  if (f <= 14) return {static_cast<unsigned>(f - 8), false};
  if (f <= 20) return {static_cast<unsigned>(f - 15), true};
  return {6, true};
}

int next_residual(BitStream& bits, CodeShape shape) {
  bits.fill();
  if (shape.zero_flag) {
    const bool coded = bits.peek() & 1;
    bits.consume(1);
    if (!coded) return 0;
  }
  const unsigned limit = 7 - shape.width;  // K
  const unsigned ones =
      std::min<unsigned>(static_cast<unsigned>(std::countr_one(bits.peek())), limit);
  // A run of ones below the limit is ended by a zero bit, which is consumed too; a run at the
  // limit has none.
  bits.consume(ones < limit ? ones + 1 : ones);
  if (ones == 0) {
    const unsigned m = shape.width + 1;
    const int d = static_cast<int>(bits.peek() & ((1u << m) - 1));
    bits.consume(m);
    const int sign = 1 << shape.width;
    // Sign-extends the J + 1 bits: with J = 1, d = 3 gives (3 ^ 2) - 2 = -1, and the range is -2
    // to 1.
    return (d ^ sign) - sign;
  }
  const unsigned m = shape.width + ones;
  const int d = static_cast<int>(bits.peek() & ((1u << m) - 1));
  bits.consume(m);
  // Each further one doubles the reach just outside the previous range. With J = 1 and one leading
  // one, m = 2: d = 2 or 3 stays, while 0 or 1 becomes -4 or -3.
  return (d >> (m - 1)) & 1 ? d : d - (1 << m);
}

// Positions before the frame's first sample count as byte 0, not silence.
void apply_predictor(std::uint8_t* e, std::size_t n, ByteView coefficients) {
  const std::size_t p = coefficients.size() / 2;
  // Must run forwards: earlier bytes are already finished samples, while e[k] still holds its
  // residual plus 128. With one coefficient of -4096 and a previous sample of 138, the correction
  // is -10, so 130 becomes 140.
  for (std::size_t k = 0; k < n; ++k) {
    std::int64_t sum = 0;
    for (std::size_t m = 0; m < p; ++m) {
      const auto c = static_cast<std::int16_t>(bytes::load_u16(coefficients.data() + 2 * m));
      const std::int64_t s = k >= m + 1 ? static_cast<std::int64_t>(e[k - 1 - m]) - 128 : -128;
      sum += c * s;
    }
    // Arithmetic shift: floor division by 4096.
    const std::int64_t correction = (sum + 2048) >> 12;
    e[k] = static_cast<std::uint8_t>((static_cast<std::int64_t>(e[k]) - correction) & 0xFF);
  }
}

void repair_wraps(std::uint8_t* e, std::size_t n) {
  for (std::size_t k = 1; k < n; ++k) {
    // A zero right after a loud sample is taken as a wrap past 255. The mended value counts as the
    // next one's predecessor, so 200, 0, 0 becomes 200, 255, 255.
    if (e[k] == 0 && e[k - 1] > 192) e[k] = 255;
  }
}

bool frame_check_ok(ByteView frame) {
  std::uint16_t x = 0;
  for (std::size_t i = 0; i + 1 < frame.size(); i += 2) x ^= bytes::load_u16(frame.data() + i);
  return x == kFrameCheck;
}

enum class FrameResult { Ok, Bad };

// Needs at least 8 bytes, which decode ensures through the frame length. The coefficients start at
// byte 8 and the residual bits follow them.
FrameResult decode_frame(ByteView frame, Bytes& out) {
  if (!frame_check_ok(frame)) return FrameResult::Bad;
  const std::size_t n = bytes::load_u16(frame.data() + 2);
  const std::uint8_t f = frame[6];
  const std::size_t p = frame[7];
  if (frame.size() < 8 + 2 * p) return FrameResult::Bad;

  const std::size_t base = out.size();
  out.resize(base + n);
  std::uint8_t* e = out.data() + base;
  BitStream bits(frame.subspan(8 + 2 * p));
  const CodeShape shape = code_shape(f);
  for (std::size_t k = 0; k < n; ++k)
    e[k] = static_cast<std::uint8_t>((next_residual(bits, shape) + 128) & 0xFF);
  if (p > 0) apply_predictor(e, n, frame.subspan(8, 2 * p));
  repair_wraps(e, n);
  return FrameResult::Ok;
}

}  // namespace

std::optional<SoundSample> decode(ByteView entry) {
  if (entry.size() < 40) return std::nullopt;
  const std::uint32_t count = bytes::load_u32(entry.data());
  const std::uint16_t rate = bytes::load_u16(entry.data() + 4);
  if (count > kMaxSamples || rate == 0) return std::nullopt;

  Bytes out;
  out.reserve(count);
  std::size_t pos = kHeaderSize;
  while (entry.size() - pos >= 8) {
    if (out.size() >= count) break;
    const std::size_t length = bytes::load_u16(entry.data() + pos);
    // An impossible length ends the sound but keeps the frames decoded so far, whereas a frame
    // that fails its check rejects the whole entry.
    if (length < 8 || length > entry.size() - pos) break;
    if (decode_frame(entry.subspan(pos, length), out) == FrameResult::Bad) return std::nullopt;
    pos += length;
  }
  // Frames are decoded whole, so the last one can run past the stated count.
  if (out.size() > count) out.resize(count);
  if (out.empty()) return std::nullopt;
  return SoundSample{std::move(out), rate};
}

std::optional<std::pair<std::uint32_t, std::uint16_t>> sample_head(ByteView entry) {
  if (entry.size() < 6) return std::nullopt;
  const std::uint16_t rate = bytes::load_u16(entry.data() + 4);
  if (rate == 0) return std::nullopt;
  return std::pair{bytes::load_u32(entry.data()), rate};
}

namespace {

// White space as the phrase lists use it; 0xFF is the code page's no-break space.
bool is_space(std::uint8_t b) { return b == ' ' || (b >= 9 && b <= 13) || b == 0xFF; }

}  // namespace

std::vector<std::string> speech_phrases(const FlexArchive& archive) {
  std::vector<std::string> phrases;
  const auto list = flex::entry(archive, 0);
  if (!list) return phrases;
  std::size_t start = 0;
  // At start == size the piece is empty and is skipped, while a last phrase without a closing zero
  // is still read. Blank pieces add nothing, so a phrase's index need not match its position in
  // the list.
  while (start <= list->size()) {
    std::size_t end = start;
    while (end < list->size() && (*list)[end] != 0) ++end;
    std::size_t a = start, b = end;
    while (a < b && is_space((*list)[a])) ++a;
    while (b > a && is_space((*list)[b - 1])) --b;
    if (b > a) {
      std::string phrase;
      gamedata::push_cp437(list->subspan(a, b - a), phrase);
      phrases.push_back(std::move(phrase));
    }
    start = end + 1;
  }
  return phrases;
}

// Maps 128 to 0, 0 to -1 and 255 to 0.9921875, so 1 is never reached.
std::vector<float> samples_to_f32(ByteView samples) {
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    out[i] = (static_cast<float>(samples[i]) - 128.0f) / 128.0f;
  return out;
}

float duration(const SoundSample& sound) {
  // A rate of 0 counts as 1 to avoid dividing by zero.
  const std::uint32_t rate = sound.rate == 0 ? 1 : sound.rate;
  return static_cast<float>(static_cast<double>(sound.samples.size()) / rate);
}

}  // namespace sound
