/*
 * Works out one screen pixel in float arithmetic. compose goes through the layers in order, the
 * first at the bottom, and calls shade for each one drawn. shade finds the source row, maps the
 * pixel into the picture, lets filtered choose the colour by the view's look, then grades it.
 * Picture positions are in texels with centres at .5, and k is the number of texels one screen
 * pixel covers. Nothing is kept between calls.
 */
#include "tests/tqview/shade_reference.hpp"

#include <algorithm>
#include <cmath>

namespace reference {

namespace {

using Rgb = std::array<float, 3>;

struct Vec2 {
  float x;
  float y;
};

// Positions outside the picture read the nearest edge texel, so callers may step past a border
// freely. The picture must be at least 1 by 1, as the clamp needs an upper limit not below zero.
Colour texel_rgba(const Picture& p, long x, long y) {
  x = std::clamp<long>(x, 0, static_cast<long>(p.width) - 1);
  y = std::clamp<long>(y, 0, static_cast<long>(p.height) - 1);
  const std::size_t at = (static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)) * 4;
  return {p.rgba[at] / 255.0f, p.rgba[at + 1] / 255.0f, p.rgba[at + 2] / 255.0f,
          p.rgba[at + 3] / 255.0f};
}

Rgb rgb(const Colour& c) { return {c[0], c[1], c[2]}; }

Rgb texel(const Picture& p, long x, long y) { return rgb(texel_rgba(p, x, y)); }

// Bilinear sampling at t in texels, clamped to the edge.
Colour sample(const Picture& p, Vec2 t) {
  // Half a texel is taken off so that whole numbers fall on texel centres. At t.x = 2.5 px is 2
  // and only texel 2 counts; at 3.0 px is 2.5 and texels 2 and 3 count half each.
  const float px = t.x - 0.5f;
  const float py = t.y - 0.5f;
  const float fx = std::floor(px);
  const float fy = std::floor(py);
  const float ax = px - fx;
  const float ay = py - fy;
  const long x0 = static_cast<long>(fx);
  const long y0 = static_cast<long>(fy);
  Colour out{};
  const Colour c00 = texel_rgba(p, x0, y0);
  const Colour c10 = texel_rgba(p, x0 + 1, y0);
  const Colour c01 = texel_rgba(p, x0, y0 + 1);
  const Colour c11 = texel_rgba(p, x0 + 1, y0 + 1);
  for (int i = 0; i < 4; ++i) {
    const float top = c00[i] + (c10[i] - c00[i]) * ax;
    const float bottom = c01[i] + (c11[i] - c01[i]) * ax;
    out[i] = top + (bottom - top) * ay;
  }
  return out;
}

// The weights add up to 1, so black against white gives 1.
float df(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) * 0.299f + std::abs(a[1] - b[1]) * 0.587f +
         std::abs(a[2] - b[2]) * 0.114f;
}

// Two greys 15 levels of 255 apart count as equal (0.059), and 16 apart do not (0.063).
bool eq(const Rgb& a, const Rgb& b) { return df(a, b) < 0.06f; }

// Needs lo below hi; the callers' aa of at least 0.02 sees to that.
float smoothstep(float lo, float hi, float v) {
  const float t = std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Rgb mix(const Rgb& a, const Rgb& b, float w) {
  return {a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w};
}

// A colour to lay over the centre texel and its weight; w of 0 leaves the centre as it is.
struct Cover {
  Rgb colour;
  float w;
};

// One corner of the centre texel, in the corner's own frame.
Cover corner(const std::array<Rgb, 25>& n, int sx, int sy, Vec2 f, float aa) {
  // sx and sy mirror the 5 by 5 grid, so one set of rules serves all four corners. at(0, 0) is
  // index 12 for each, and at(1, 0) is index 13 for sx = 1 but 11 for sx = -1.
  auto at = [&](int x, int y) {
    return n[static_cast<std::size_t>((sy * y + 2) * 5 + sx * x + 2)];
  };
  const Rgb e = at(0, 0), ff = at(1, 0), h = at(0, 1), i = at(1, 1), cc = at(1, -1);
  const Rgb g = at(-1, 1), b = at(0, -1), d = at(-1, 0), f4 = at(2, 0), i4 = at(2, 1);
  const Rgb h5 = at(0, 2), i5 = at(1, 2);
  // Both sums carry a total weight of 8, so they compare directly. A smaller along means colours
  // change less in the direction from h to ff, the edge that cuts this corner off.
  const float along = df(e, cc) + df(e, g) + df(i, f4) + df(i, h5) + 4 * df(h, ff);
  const float across = df(h, d) + df(h, i5) + df(ff, i4) + df(ff, b) + 4 * df(e, i);
  const bool allowed = !eq(e, ff) && !eq(e, h) &&
                       ((!eq(ff, b) && !eq(h, d)) || (eq(e, i) && !eq(ff, i4) && !eq(h, i5)) ||
                        eq(e, g) || eq(e, cc));
  // The comparison is strict, so a flat area, where both sums are 0, keeps its own colour.
  if (!(along < across && allowed)) return {e, 0};
  // The basic edge runs from (1, 0.5) to (0.5, 1) in the texel. The next two tests add a shallower
  // edge from (0, 1) to (1, 0.5) and a steeper one from (1, 0) to (0.5, 1); taking the maximum
  // means they can only widen the cover.
  float cover = smoothstep(1.5f - aa, 1.5f + aa, f.x + f.y);
  if (2 * df(ff, g) <= df(h, cc) && !eq(e, g) && !eq(d, g)) {
    cover = std::max(cover, smoothstep(1.0f - aa, 1.0f + aa, f.y + 0.5f * f.x));
  }
  if (df(ff, g) >= 2 * df(h, cc) && !eq(e, cc) && !eq(b, cc)) {
    cover = std::max(cover, smoothstep(2.0f - aa, 2.0f + aa, f.y + 2 * f.x));
  }
  return {df(e, ff) <= df(e, h) ? ff : h, cover};
}

Rgb xbr(const Picture& p, Vec2 t, float k) {
  const float bx = std::floor(t.x);
  const float by = std::floor(t.y);
  const Vec2 f{t.x - bx, t.y - by};
  std::array<Rgb, 25> n{};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      n[static_cast<std::size_t>(y * 5 + x)] =
          texel(p, static_cast<long>(bx) + x - 2, static_cast<long>(by) + y - 2);
    }
  }
  // The blend reaches half a screen pixel to each side of the edge; the minimum keeps smoothstep
  // from dividing by zero.
  const float aa = std::max(0.5f * k, 0.02f);
  Cover best{n[12], 0};
  const int corners[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& s : corners) {
    // The fraction is mirrored like the grid, so the corner in question is at (1, 1) for the rules
    // above.
    const Vec2 fm{s[0] > 0 ? f.x : 1 - f.x, s[1] > 0 ? f.y : 1 - f.y};
    const Cover c = corner(n, s[0], s[1], fm, aa);
    if (c.w > best.w) best = c;
  }
  return mix(n[12], best.colour, best.w);
}

Rgb crt(const Picture& p, Vec2 t, Vec2 pos, float k) {
  const float row = std::floor(t.y);
  const float u = t.x - 0.5f;
  // Squeezes the blend between two columns into one screen pixel around their border. With k =
  // 0.25, a fraction of 0.3 becomes 0 and 0.4 becomes 0.1.
  const float x =
      std::floor(u) + 0.5f + std::clamp((u - std::floor(u) - 0.5f) / k + 0.5f, 0.0f, 1.0f);
  Rgb sum{};
  for (int r = -1; r <= 1; ++r) {
    const float y = row + static_cast<float>(r) + 0.5f;
    const Rgb col = rgb(sample(p, {x, y}));
    const float dist = t.y - y;
    // Brighter rows spread wider, from 0.24 of a texel for black to 0.36 for white.
    const float w = 0.24f + (0.36f - 0.24f) * (col[0] * 0.3f + col[1] * 0.59f + col[2] * 0.11f);
    const float weight = std::exp(-(dist * dist) / (2 * w * w));
    for (int i = 0; i < 3; ++i)
      sum[static_cast<std::size_t>(i)] += col[static_cast<std::size_t>(i)] * weight;
  }
  Rgb mask{0.85f, 0.85f, 0.85f};
  // One channel in turn stays at full strength in each screen column, repeating every three.
  mask[static_cast<std::size_t>(static_cast<long>(std::floor(pos.x)) % 3)] = 1.0f;
  // The effect fades out when texels get too small on screen: none at k = 1, half at 0.5, full
  // from 0.4 down.
  const float strength = std::clamp(1 / k - 1.5f, 0.0f, 1.0f);
  const Rgb plain = rgb(sample(p, {x, t.y}));
  Rgb lit{};
  for (std::size_t i = 0; i < 3; ++i) lit[i] = std::min(sum[i] * 1.6f, 1.0f) * mask[i];
  return mix(plain, lit, strength);
}

Colour filtered(const Picture& p, const LayerView& view, Vec2 t, Vec2 pos) {
  const float k = view.k;
  if (view.look == gpu::kLookCrt) {
    const Rgb c = crt(p, t, pos, k);
    return {c[0], c[1], c[2], 1};
  }
  if (view.look == gpu::kLookXbr) {
    const Rgb c = xbr(p, t, k);
    return {c[0], c[1], c[2], 1};
  }
  if (view.look == gpu::kLookSharp) {
    // The same squeeze as in crt, applied to both axes before the bilinear read.
    auto sharpen = [k](float v) {
      const float c = std::floor(v - 0.5f);
      return c + 0.5f + std::clamp((v - 0.5f - c - 0.5f) / k + 0.5f, 0.0f, 1.0f);
    };
    t = {sharpen(t.x), sharpen(t.y)};
  }
  return sample(p, t);
}

float decode_srgb(float v) {
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

// Rows form a ring, even ones going up and odd ones coming back, and the ring is turned by t
// steps. With 8 rows and inversion 16384, n is 4 and t is 2: row 0 goes to place 2, which is row
// 4, and row 1 goes from place 7 to place 1, which is row 2.
std::uint32_t inverted_row(std::uint32_t i, std::uint32_t rows, std::uint16_t inversion) {
  const std::uint32_t v = inversion;
  if (v == 0) return i;
  if (v == 32768) return rows - 1 - i;
  // At least 1, so that the remainder below never divides by zero.
  const std::uint32_t n = std::max(rows / 2, 1u);
  const std::uint32_t t = v * rows / 65536;
  const std::uint32_t index = i % 2 == 0 ? i / 2 : 2 * n - 1 - i / 2;
  const std::uint32_t j = (index + t) % (2 * n);
  return j < n ? 2 * j : 2 * n - 1 - 2 * (j - n);
}

Colour shade(const Picture& picture, const LayerView& view, const gpu::Grade& grade,
             std::uint32_t surface_height, std::uint32_t x, std::uint32_t y) {
  const Vec2 pos{static_cast<float>(x) + 0.5f,
                 static_cast<float>(inverted_row(y, surface_height, grade.inversion)) + 0.5f};
  const Vec2 t{pos.x * view.k + view.off[0], pos.y * view.k + view.off[1]};
  const Colour s = filtered(picture, view, t, pos);
  const float a = s[3];
  // The grade works on colour without its alpha, so that is divided out here and multiplied back
  // at the end. The small floor avoids dividing by zero where the picture is fully transparent.
  const Rgb c{s[0] / std::max(a, 0.0001f), s[1] / std::max(a, 0.0001f),
              s[2] / std::max(a, 0.0001f)};
  Colour out{0, 0, 0, a};
  for (std::size_t ch = 0; ch < 3; ++ch) {
    const float* m = &grade.matrix[ch * 4];
    // The clamp must come before the power, which has no real result for a negative base. The
    // fourth number of each matrix row is a constant offset.
    float v = std::clamp(m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3], 0.0f, 1.0f);
    if (grade.colour_fix) v = decode_srgb(v);
    out[ch] = std::pow(v, grade.gamma) * a;
  }
  return out;
}

Colour compose(const std::array<const Picture*, 2>& pictures, const std::array<LayerView, 2>& views,
               const gpu::Grade& grade, std::uint32_t surface_height, std::uint32_t x,
               std::uint32_t y) {
  Colour dst{0, 0, 0, 1};
  for (std::size_t i = 0; i < 2; ++i) {
    if (pictures[i] == nullptr || views[i].look == gpu::kLookHidden) continue;
    const Colour src = shade(*pictures[i], views[i], grade, surface_height, x, y);
    for (std::size_t ch = 0; ch < 4; ++ch) {
      // The source already carries its alpha, so only the destination is scaled. The destination's
      // alpha starts at 1 and stays there, as a + (1 - a) is 1.
      const float v = src[ch] + dst[ch] * (1 - src[3]);
      dst[ch] = std::round(std::clamp(v, 0.0f, 1.0f) * 255) / 255;
    }
  }
  return dst;
}

}  // namespace reference
