#include "tqview/src/platform/message_box.hpp"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace dialogs {

namespace {

// The windowing layer falls back to a box of its own (through zenity) even
// under the headless drivers, where nobody could close it.
bool headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver == nullptr) return false;
  return SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0;
}

// A box's font is about this many pixels wide a character, its frame and
// margins take a quarter of the screen, and longer lines read badly.
constexpr int kCharacterWidth = 8;
constexpr std::size_t kMinColumns = 40;
constexpr std::size_t kMaxColumns = 100;
constexpr std::size_t kUnknownScreenColumns = 72;

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t length(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return !continues(c); }));
}

// The byte length of the first `n` code points of s.
std::size_t prefix_bytes(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size(); ++i) {
    if (!continues(s[i]) && seen++ == n) break;
  }
  return i;
}

// One line of the text, without line ends, broken greedily at spaces.
void wrap_line(std::string_view line, std::size_t columns, std::string& out) {
  std::string current;
  std::size_t used = 0;
  const auto flush = [&] {
    out += current;
    out += '\n';
    current.clear();
    used = 0;
  };
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    std::string_view word = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    while (length(word) > columns) {
      if (used > 0) flush();
      const std::size_t cut = prefix_bytes(word, columns);
      current.assign(word.substr(0, cut));
      flush();
      word.remove_prefix(cut);
    }
    const std::size_t n = length(word);
    if (used > 0 && used + 1 + n > columns) flush();
    if (used > 0) {
      current += ' ';
      ++used;
    }
    current += word;
    used += n;
  }
  out += current;
}

// X11 and Wayland desktops draw a box only on a display. Without one the
// windowing layer still runs zenity, which can't open it either and exits
// with its "closed" status, so the box would pass for shown.
#if defined(__unix__) && !defined(__ANDROID__)
constexpr bool kNeedsDisplay = true;
#else
constexpr bool kNeedsDisplay = false;
#endif

bool set(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

// The desktop's width in pixels (0 when the windowing layer can't say: a
// fatal error may come before it was ever started), or why no box could be
// on it. Where boxes need a display, a video system that can't start on one
// means there is none.
ErrorResult<int> desktop_width() {
  if (kNeedsDisplay && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    return fail(Error("no display to show it on: neither DISPLAY nor WAYLAND_DISPLAY is set"));
  }
  const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (!kNeedsDisplay) return 0;
    const std::string why = SDL_GetError();
    return fail(
        Error(why.empty() ? "no reason given" : why).context("the video system couldn't start"));
  }
  // Unable to open a display, the video system falls back to its offscreen
  // driver rather than failing; a headless driver asked for was taken care
  // of before.
  if (kNeedsDisplay && !started && headless()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(
        Error("no display to show it on: the video system couldn't open the one that DISPLAY or "
              "WAYLAND_DISPLAY names"));
  }
  SDL_DisplayMode mode{};
  const int width = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
  if (!started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return width;
}

}  // namespace

std::string wrap_text(std::string_view text, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 1);
  std::string out;
  for (;;) {
    const std::size_t end = text.find('\n');
    wrap_line(text.substr(0, end), columns, out);
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

std::size_t columns_for_screen(int width) {
  if (width <= 0) return kUnknownScreenColumns;
  const auto fits = static_cast<std::size_t>(width) * 3 / 4 / kCharacterWidth;
  return std::clamp(fits, kMinColumns, kMaxColumns);
}

ErrorResult<Unit> SdlMessageBoxes::show(Level level, const std::string& title,
                                        const std::string& text) {
  if (headless()) return Unit{};
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (level == Level::Error) flags = SDL_MESSAGEBOX_ERROR;
  if (level == Level::Warning) flags = SDL_MESSAGEBOX_WARNING;
  auto width = desktop_width();
  if (!width) return fail(std::move(width).error());
  const std::string wrapped = wrap_text(text, columns_for_screen(*width));
  // A failure that sets no reason must not report an earlier call's.
  SDL_ClearError();
  if (SDL_ShowSimpleMessageBox(flags, title.c_str(), wrapped.c_str(), nullptr) != 0) {
    const std::string why = SDL_GetError();
    return fail(Error(why.empty() ? "no message system available" : why));
  }
  return Unit{};
}

}  // namespace dialogs
