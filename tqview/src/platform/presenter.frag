#version 330 core
// Draws one software layer over the window: maps the screen pixel to a texel,
// filters it by the layer's look (plain bilinear, sharp bilinear, xBR, CRT),
// un-premultiplies, then applies the colour matrix, the optional colour fix,
// gamma, and premultiplies again for blending over what is below.

layout(std140) uniform U {
  float k;          // texels per screen pixel
  float look;       // 0 plain, 1 sharp bilinear, 2 xBR, 3 CRT
  float gamma;
  float linearize;  // 1: decode the sRGB curve once more (the colour fix)
  vec2 off;         // sub-pixel offset in texels
  vec2 size;        // the layer texture's width and height
  vec4 m[3];        // colour matrix rows: r, g, b weights and a constant
  float inv;        // screen inversion, 0 to 65535
  float h;          // surface height in pixels
  vec2 pad;
};

uniform sampler2D layer;

// The presenter builds one program per look with LOOK defined as that look's
// number, so that the filters a layer does not use fold away (a software
// renderer would otherwise run every branch); without it the look comes
// from U alone.
#ifndef LOOK
#define LOOK -1
#endif

out vec4 colour;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

// The screen row that row i shows while the picture turns over: even rows
// run one way and odd rows the other.
uint inverted_row(uint i) {
  uint rows = uint(floor(h));
  uint v = uint(floor(inv));
  if (v == 0u) return i;
  if (v == 32768u) return rows - 1u - i;
  uint n = max(rows / 2u, 1u);
  uint t = (v * rows) / 65536u;
  uint index = (i % 2u == 0u) ? i / 2u : 2u * n - 1u - i / 2u;
  uint j = (index + t) % (2u * n);
  return j < n ? 2u * j : 2u * n - 1u - 2u * (j - n);
}

vec3 texel(ivec2 c) { return texelFetch(layer, clamp(c, ivec2(0), ivec2(size) - 1), 0).rgb; }

vec3 sampled(vec2 t) { return textureLod(layer, t / size, 0.0).rgb; }

// Brightness-weighted difference of two colours.
float df(vec3 a, vec3 b) { return dot(abs(a - b), kLuma); }

bool eq(vec3 a, vec3 b) { return df(a, b) < 0.06; }

// One corner of the centre texel in that corner's own frame (the corner is
// at +x, +y): the colour across an edge through it and how much of the
// pixel that colour covers.
vec4 corner(vec3 e, vec3 ff, vec3 hh, vec3 i, vec3 cc, vec3 g, vec3 b, vec3 d, vec3 f4, vec3 i4,
            vec3 h5, vec3 i5, vec2 f, float aa) {
  float along = df(e, cc) + df(e, g) + df(i, f4) + df(i, h5) + 4.0 * df(hh, ff);
  float across = df(hh, d) + df(hh, i5) + df(ff, i4) + df(ff, b) + 4.0 * df(e, i);
  bool allowed = !eq(e, ff) && !eq(e, hh) &&
                 ((!eq(ff, b) && !eq(hh, d)) || (eq(e, i) && !eq(ff, i4) && !eq(hh, i5)) ||
                  eq(e, g) || eq(e, cc));
  if (!(along < across && allowed)) return vec4(e, 0.0);
  float cover = smoothstep(1.5 - aa, 1.5 + aa, f.x + f.y);
  if (2.0 * df(ff, g) <= df(hh, cc) && !eq(e, g) && !eq(d, g)) {
    cover = max(cover, smoothstep(1.0 - aa, 1.0 + aa, f.y + 0.5 * f.x));
  }
  if (df(ff, g) >= 2.0 * df(hh, cc) && !eq(e, cc) && !eq(b, cc)) {
    cover = max(cover, smoothstep(2.0 - aa, 2.0 + aa, f.y + 2.0 * f.x));
  }
  return vec4(df(e, ff) <= df(e, hh) ? ff : hh, cover);
}

// An edge-directed filter of the xBR level-2 family; each of the 25 texels
// around the centre is read once.
vec3 xbr(vec2 t) {
  vec2 base = floor(t);
  vec2 f = t - base;
  ivec2 c = ivec2(base);
  vec3 n[25];
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) n[y * 5 + x] = texel(c + ivec2(x - 2, y - 2));
  }
  float aa = max(0.5 * k, 0.02);
  vec3 centre = n[12];
  vec4 best = vec4(centre, 0.0);
  const ivec2 corners[4] = ivec2[4](ivec2(1, 1), ivec2(-1, 1), ivec2(1, -1), ivec2(-1, -1));
  for (int q = 0; q < 4; ++q) {
    ivec2 s = corners[q];
    vec2 fm = vec2(s.x > 0 ? f.x : 1.0 - f.x, s.y > 0 ? f.y : 1.0 - f.y);
#define AT(X, Y) n[(s.y * (Y) + 2) * 5 + (s.x * (X) + 2)]
    vec4 r = corner(AT(0, 0), AT(1, 0), AT(0, 1), AT(1, 1), AT(1, -1), AT(-1, 1), AT(0, -1),
                    AT(-1, 0), AT(2, 0), AT(2, 1), AT(0, 2), AT(1, 2), fm, aa);
#undef AT
    if (r.w > best.w) best = r;
  }
  return mix(centre, best.rgb, best.w);
}

// Scanlines with a shadow mask, sharp horizontally.
vec3 crt(vec2 t, vec2 pos) {
  float row = floor(t.y);
  float x = floor(t.x - 0.5) + 0.5 + clamp((fract(t.x - 0.5) - 0.5) / k + 0.5, 0.0, 1.0);
  vec3 sum = vec3(0.0);
  for (int r = -1; r <= 1; ++r) {
    float y = row + float(r) + 0.5;
    vec3 col = sampled(vec2(x, y));
    float dist = t.y - y;
    // Brighter colours give wider beams.
    float w = mix(0.24, 0.36, dot(col, vec3(0.3, 0.59, 0.11)));
    sum += col * exp(-(dist * dist) / (2.0 * w * w));
  }
  int lane = int(floor(pos.x)) % 3;
  vec3 mask = vec3(0.85);
  mask[lane] = 1.0;
  // No rows at all while a texel covers fewer than 1.5 screen pixels.
  float strength = clamp(1.0 / k - 1.5, 0.0, 1.0);
  vec3 plain = sampled(vec2(x, t.y));
  return mix(plain, min(sum * 1.6, vec3(1.0)) * mask, strength);
}

void main() {
  // OpenGL counts rows from the bottom; the layers and the inversion count
  // them from the top.
  vec2 frag = vec2(gl_FragCoord.x, h - gl_FragCoord.y);
  vec2 pos = vec2(frag.x, float(inverted_row(uint(floor(frag.y)))) + 0.5);
  vec2 t = pos * k + off;
  float chosen = LOOK < 0 ? look : float(LOOK);
  vec4 s;
  if (chosen > 2.5) {
    s = vec4(crt(t, pos), 1.0);
  } else if (chosen > 1.5) {
    s = vec4(xbr(t), 1.0);
  } else {
    if (chosen > 0.5) {
      // Sharp bilinear: whole texels stay crisp, blending only across a
      // one-screen-pixel band at their edges.
      vec2 c = floor(t - 0.5);
      vec2 f = clamp((t - 0.5 - c - 0.5) / k + 0.5, 0.0, 1.0);
      t = c + 0.5 + f;
    }
    s = textureLod(layer, t / size, 0.0);
  }
  vec3 c = s.rgb / max(s.a, 0.0001);
  c = clamp(vec3(dot(m[0].xyz, c) + m[0].w, dot(m[1].xyz, c) + m[1].w, dot(m[2].xyz, c) + m[2].w),
            0.0, 1.0);
  if (linearize > 0.5) {
    // The sRGB decoding curve, for displays that encode already encoded
    // pixels a second time.
    c = mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
  }
  colour = vec4(pow(c, vec3(gamma)) * s.a, s.a);
}
