#pragma once
// The text layer: barks, questions, readables and toasts over the world,
// with the fonts they are drawn in. Elements are kept in the order they were
// made; only the first question takes answers and only the first readable is
// drawn and takes clicks and keys.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/font.hpp"
#include "tqdata/src/image.hpp"
#include "tqview/src/platform/shell.hpp"

struct PageFont;  // the TrueType text of the player (ui/text/page_font)

// A span of time kept exactly: whole seconds and the nanoseconds beyond.
struct UiDuration {
  std::uint64_t secs = 0;
  std::uint32_t nanos = 0;  // below 1e9
  bool operator==(const UiDuration&) const = default;
};

struct UiPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const UiPoint&) const = default;
};

struct UiRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool operator==(const UiRect&) const = default;
};

// One page of a bark. The picture is in screen pixels at `scale` for the
// speech font; a bitmap-font picture is at scale 1 and enlarged when drawn.
struct BarkPage {
  std::vector<std::string> lines;  // speech-font pages only: redrawn at a new scale
  RgbaImage picture;
  bool speech_font = false;
  std::uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
  std::int32_t scale = 1;
  UiDuration time;  // counts down while shown
};

struct UiBark {
  std::uint16_t speaker = 0;  // 666: no speaker in the world
  std::uint16_t pid = 0;
  BarkPage page;
  std::vector<BarkPage> queue;  // the pages still to come, in order
  bool placed = false;
  std::int32_t dx = 0;  // from the speaker's anchor
  std::int32_t dy = 0;
};

// A reply as drawn: its normal and highlighted pictures.
struct ReplyPicture {
  RgbaImage normal;
  RgbaImage highlighted;
  std::int32_t scale = 1;  // the screen scale of speech-font pictures
  bool speech_font = false;
  std::vector<std::string> lines;  // speech-font replies only: redrawn at a new scale
  std::uint32_t colour = 0xFFFFFF;
  std::uint32_t highlight_colour = 0xFFFFFF;
};

struct UiQuestion {
  std::uint16_t pid = 0;
  std::vector<Bytes> replies;
  std::vector<ReplyPicture> numbered;
  std::vector<ReplyPicture> bullets;
  bool hover = false;
  std::size_t hover_index = 0;
  std::vector<UiRect> reply_rects;  // of the last draw, interface pixels
  UiDuration age;
};

enum class ReadableKind : std::uint8_t { Book = 0, Scroll = 1, Grave = 2, Plaque = 3 };

struct UiReadable {
  ReadableKind kind = ReadableKind::Book;
  // Book font (book, scroll): each page's lines; the pictures are a cache
  // made at `cache_scale` (0: none yet). Game font (grave, plaque): the
  // pictures are the finished pages and `page_lines` is empty.
  std::vector<std::vector<std::string>> page_lines;
  std::vector<RgbaImage> pictures;
  std::int32_t cache_scale = 0;
  std::vector<UiPoint> origins;  // inside the gump, one a visible page
  std::uint64_t first_page = 0;
  std::vector<UiPoint> corners;  // page-turn corners, books only
  std::uint32_t box_w = 0;
  std::uint32_t box_h = 0;
  std::uint16_t gump_shape = 0;
  bool drawn = false;
  UiPoint gump_pos;  // the gump's screen position of the last draw
  std::uint16_t pid = 0;
  bool game_font = false;
  bool held = false;  // the death sequence's text: clicks neither turn nor close it
  std::optional<shell::Instant> last_click;
};

inline std::size_t readable_page_count(const UiReadable& r) {
  return r.game_font ? r.pictures.size() : r.page_lines.size();
}

struct UiToast {
  RgbaImage picture;
  shell::Instant until;
  // Made before anything was on screen: its time has not begun, and begins
  // with the first frame that shows the world or a menu.
  bool waiting = false;
};

struct UiElement {
  std::variant<UiBark, UiQuestion, UiReadable, UiToast> body;
  std::uint64_t bytes = 0;  // of its pictures and texts as made (ui::element_bytes)
};

// What the layer keeps of the game's texts. A real game shows a few barks,
// a question and a book at once, a few megabytes of pictures; a script
// could hand the player some 16,000 texts a frame, each up to hundreds of
// pictures. Past either bound a text from the game is not shown and its
// script is answered as if the player had put it away.
inline constexpr std::size_t kMaxTextElements = 256;
inline constexpr std::uint64_t kTextByteBudget = std::uint64_t{128} << 20;

// The rows of the text-size setting.
inline constexpr float kTextSizes[4] = {9.0F, 11.0F, 13.0F, 16.0F};

struct UiLayer {
  std::shared_ptr<const PageFont> book_font;    // serif, 9 px
  std::shared_ptr<const PageFont> speech_font;  // none: speech in the game's fonts
  std::uint32_t size_index = 1;
  FontSet fonts;
  std::vector<UiElement> elements;
  bool classic_replies = false;
  std::uint64_t byte_budget = kTextByteBudget;  // of the elements' bytes
};
