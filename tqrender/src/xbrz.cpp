// The first half of the xBRZ scaler: judging every 2x2 block of source
// pixels, then filling and blending the output rows, split among threads by
// source rows. A block is judged from its 4x4 neighbourhood; everything
// outside the picture counts as clear (0, 0, 0, 0), as it does around a
// sprite, so blocks reaching one pixel past the edges are judged too:
//
//   a b c d
//   e f g h      the block is f g / j k; its centre is the corner shared by
//   i j k l      the four pixels
//   m n o p

#include "tqrender/src/xbrz.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <thread>
#include <vector>

#include "tqrender/src/worker_pool.hpp"
#include "tqrender/src/xbrz_detail.hpp"

namespace xbrz {

using detail::Distance;
using detail::Pixel;

namespace {

struct Picture {
  std::vector<Pixel> pixels;
  std::int64_t width = 0;
  std::int64_t height = 0;

  Pixel at(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
};

// The marks that one block gives the corners at its centre.
struct BlockMarks {
  unsigned f = detail::kNone;  // bottom right of f
  unsigned g = detail::kNone;  // bottom left of g
  unsigned j = detail::kNone;  // top right of j
  unsigned k = detail::kNone;  // top left of k
};

BlockMarks judge_block(const Picture& pic, std::int64_t x, std::int64_t y) {
  const Pixel f = pic.at(x, y), g = pic.at(x + 1, y), j = pic.at(x, y + 1),
              k = pic.at(x + 1, y + 1);
  BlockMarks out;
  if ((f == g && j == k) || (f == j && g == k)) return out;
  const Pixel b = pic.at(x, y - 1), c = pic.at(x + 1, y - 1);
  const Pixel e = pic.at(x - 1, y), h = pic.at(x + 2, y);
  const Pixel i = pic.at(x - 1, y + 1), l = pic.at(x + 2, y + 1);
  const Pixel n = pic.at(x, y + 2), o = pic.at(x + 1, y + 2);
  using detail::distance;
  const Distance jg = distance(i, f) + distance(f, c) + distance(n, k) + distance(k, h) +
                      detail::kCentreDirectionBias * distance(j, g);
  const Distance fk = distance(e, j) + distance(j, o) + distance(b, g) + distance(g, l) +
                      detail::kCentreDirectionBias * distance(f, k);
  if (jg < fk) {
    const unsigned blend =
        detail::kDominantDirectionTenths * jg < 10 * fk ? detail::kDominant : detail::kNormal;
    if (f != g && f != j) out.f = blend;
    if (k != j && k != g) out.k = blend;
  } else if (fk < jg) {
    const unsigned blend =
        detail::kDominantDirectionTenths * fk < 10 * jg ? detail::kDominant : detail::kNormal;
    if (j != f && j != k) out.j = blend;
    if (g != f && g != k) out.g = blend;
  }
  return out;
}

// The corner marks of the pixels of source rows [first, last), from the
// blocks of rows first - 1 to last - 1.
std::vector<std::uint8_t> mark_rows(const Picture& pic, std::int64_t first, std::int64_t last) {
  const std::int64_t w = pic.width;
  std::vector<std::uint8_t> marks(static_cast<std::size_t>((last - first) * w), 0);
  auto set = [&](std::int64_t x, std::int64_t y, unsigned corner, unsigned blend) {
    if (blend != detail::kNone && y >= first && y < last && x >= 0 && x < w) {
      detail::set_corner(marks[static_cast<std::size_t>((y - first) * w + x)], corner, blend);
    }
  };
  for (std::int64_t y = first - 1; y < last; ++y) {
    for (std::int64_t x = -1; x < w; ++x) {
      const BlockMarks m = judge_block(pic, x, y);
      set(x, y, detail::kBottomRight, m.f);
      set(x + 1, y, detail::kBottomLeft, m.g);
      set(x, y + 1, detail::kTopRight, m.j);
      set(x + 1, y + 1, detail::kTopLeft, m.k);
    }
  }
  return marks;
}

// Stores pixel words as RGBA bytes.
void store(const Pixel* words, std::size_t count, std::uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, words, count * 4);
  } else {
    for (std::size_t n = 0; n < count; ++n) {
      for (unsigned k = 0; k < 4; ++k)
        out[4 * n + k] = static_cast<std::uint8_t>(words[n] >> (8 * k));
    }
  }
}

// Fills and blends the output rows of source rows [first, last) of `out`.
// Each source row's output rows are made in a band that stays in cache and
// then stored once, so every output byte is written once.
void scale_rows(const Picture& pic, std::uint32_t factor, std::int64_t first, std::int64_t last,
                std::uint8_t* out) {
  const std::vector<std::uint8_t> marks = mark_rows(pic, first, last);
  const std::uint32_t stride = static_cast<std::uint32_t>(pic.width) * factor;
  std::vector<Pixel> band(std::size_t{stride} * factor);
  for (std::int64_t y = first; y < last; ++y) {
    for (std::int64_t x = 0; x < pic.width; ++x) {
      Pixel* block = band.data() + static_cast<std::size_t>(x) * factor;
      const Pixel colour = pic.at(x, y);
      for (std::uint32_t r = 0; r < factor; ++r)
        std::fill_n(block + std::size_t{r} * stride, factor, colour);
      const std::uint8_t m = marks[static_cast<std::size_t>((y - first) * pic.width + x)];
      if (m == 0) continue;
      const Pixel k[9] = {pic.at(x - 1, y - 1), pic.at(x, y - 1), pic.at(x + 1, y - 1),
                          pic.at(x - 1, y),     colour,           pic.at(x + 1, y),
                          pic.at(x - 1, y + 1), pic.at(x, y + 1), pic.at(x + 1, y + 1)};
      detail::blend_corners(k, m, block, stride, factor);
    }
    store(band.data(), band.size(), out + static_cast<std::size_t>(y) * band.size() * 4);
  }
}

// Converts the source pixels [first, last) into the picture's words.
void load(ByteView pixels, std::size_t first, std::size_t last, Picture& pic) {
  for (std::size_t n = first; n < last; ++n) {
    pic.pixels[n] = pixels[4 * n] | (Pixel{pixels[4 * n + 1]} << 8) |
                    (Pixel{pixels[4 * n + 2]} << 16) | (Pixel{pixels[4 * n + 3]} << 24);
  }
}

// Below this many source pixels a thread costs more than it saves.
constexpr std::uint64_t kPixelsPerThread = 16384;

unsigned thread_count(std::uint64_t pixels, std::uint32_t rows, unsigned max_threads) {
  unsigned n = max_threads != 0 ? max_threads : worker_pool::usable_cpus();
  n = static_cast<unsigned>(std::min<std::uint64_t>(n, pixels / kPixelsPerThread));
  return std::clamp(n, 1u, std::max(rows, 1u));
}

}  // namespace

bool scale_into(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor,
                MutableByteView out, unsigned max_threads) {
  if (width == 0 || height == 0 || factor < kMinFactor || factor > kMaxFactor) return false;
  if (pixels.size() / 4 / width < height) return false;
  if (out.size() != std::uint64_t{width} * factor * height * factor * 4) return false;
  const unsigned threads = thread_count(std::uint64_t{width} * height, height, max_threads);
  Picture pic;
  pic.width = width;
  pic.height = height;
  pic.pixels.resize(std::size_t{width} * height);
  // The rows are cut into more chunks than there are threads, and each
  // thread takes the next chunk left, first to convert, then (once every
  // chunk is converted, as blocks are judged from the rows around them) to
  // write its output rows, each byte once; so a thread that wakes late or
  // is preempted on a busy machine holds up no more than a chunk. Which
  // thread writes a chunk does not change its pixels.
  const auto chunks =
      static_cast<unsigned>(std::min<std::uint64_t>(height, std::uint64_t{threads} * 4));
  auto first_row = [height, chunks](unsigned c) {
    return static_cast<std::int64_t>(std::uint64_t{height} * c / chunks);
  };
  std::atomic<unsigned> next_load = 0, loaded = 0, next_scale = 0;
  worker_pool::run(threads, threads, [&](unsigned /*share*/) {
    for (unsigned c = next_load++; c < chunks; c = next_load++) {
      load(pixels, static_cast<std::size_t>(first_row(c)) * width,
           static_cast<std::size_t>(first_row(c + 1)) * width, pic);
      if (++loaded == chunks) loaded.notify_all();
    }
    for (unsigned n = loaded; n < chunks; n = loaded) loaded.wait(n);
    for (unsigned c = next_scale++; c < chunks; c = next_scale++)
      scale_rows(pic, factor, first_row(c), first_row(c + 1), out.data());
  });
  return true;
}

Scaled scale(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor,
             unsigned max_threads) {
  if (width == 0 || height == 0 || factor < kMinFactor || factor > kMaxFactor) return {};
  if (pixels.size() / 4 / width < height) return {};
  Scaled out(std::size_t{width} * factor * height * factor * 4);
  scale_into(pixels, width, height, factor, out, max_threads);
  return out;
}

}  // namespace xbrz
