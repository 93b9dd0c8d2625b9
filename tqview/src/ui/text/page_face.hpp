#pragma once
// The parsed TrueType face behind a PageFont: character map, advances and
// pair kerning in font units, and the vertical metrics. FreeType and
// HarfBuzz stay inside the page-font modules.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "tqdata/src/error.hpp"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct hb_buffer_t;

struct PageFace {
  FT_LibraryRec_* library = nullptr;
  FT_FaceRec_* face = nullptr;
  hb_font_t* font = nullptr;
  hb_buffer_t* buffer = nullptr;  // reused for each kerning question
  std::int32_t ascender = 0;      // font units
  std::int32_t descender = 0;     // negative
  std::int32_t line_gap = 0;
  // Kerning of character pairs already asked about; emptied when it grows
  // past a bound, since scripts may bring any number of distinct pairs.
  std::map<std::pair<char32_t, char32_t>, std::int32_t> kerning;

  PageFace() = default;
  PageFace(const PageFace&) = delete;
  PageFace& operator=(const PageFace&) = delete;
  ~PageFace();
};

namespace pageface {

// Face index 0 of the bytes, which must outlive the face.
ErrorResult<std::unique_ptr<PageFace>> open(std::span<const std::uint8_t> bytes);

// Pixels per font unit at a pixel size: px / (ascender − descender).
double unit_scale(const PageFace& face, float px);

// The character's glyph, glyph 0 when the face lacks it.
std::uint32_t glyph(const PageFace& face, char32_t c);
std::int32_t advance(const PageFace& face, std::uint32_t glyph);
// How far the second character moves from where its predecessor's advance
// puts it.
std::int32_t kerning(PageFace& face, char32_t first, char32_t second);

// A running width in font units, one character at a time, so that a long
// word is measured once and a fit test can stop as soon as it fails.
struct Pen {
  std::int64_t units = 0;
  char32_t previous = 0;
  bool started = false;
};
void add(PageFace& face, Pen& pen, char32_t c);
void add(PageFace& face, Pen& pen, std::string_view text);

}  // namespace pageface
