/*
 * Keeps the text layer's elements over time: it loads the fonts, counts elements down, turns bark
 * pages, and removes what is finished. Barks, questions and readables carry the id of a script
 * process, so the routines that end one normally finish that process just before the element is
 * erased; toasts have no process and follow the clock instead of the frame time. Durations are
 * pairs of seconds and nanoseconds, handled by saturating helpers that expect nanoseconds below
 * one second. Room is judged from the byte count stored in each element.
 */
#include "tqview/src/ui/text/text_layer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqview/src/ui/text/page_font.hpp"

namespace ui {

namespace {

constexpr std::uint32_t kToastFont = 8;
constexpr auto kToastLife = std::chrono::milliseconds(2500);
constexpr float kLongestFrame = 86400.0F;

template <class Kind>
std::size_t count_of(const UiLayer& layer) {
  return static_cast<std::size_t>(
      std::count_if(layer.elements.begin(), layer.elements.end(),
                    [](const UiElement& e) { return std::holds_alternative<Kind>(e.body); }));
}

template <class Kind>
Kind* first_of(UiLayer& layer) {
  for (UiElement& e : layer.elements) {
    if (auto* k = std::get_if<Kind>(&e.body)) return k;
  }
  return nullptr;
}

// Counts stored bytes, not pixels; a picture that failed to draw counts as 0.
std::uint64_t picture_bytes(const RgbaImage& picture) { return picture.pixels.size(); }

std::uint64_t lines_bytes(const std::vector<std::string>& lines) {
  std::uint64_t n = 0;
  for (const std::string& line : lines) n += line.size();
  return n;
}

std::uint64_t page_bytes(const BarkPage& page) {
  return picture_bytes(page.picture) + lines_bytes(page.lines);
}

// The visitor behind element_bytes, with one overload per element kind; std::visit will not
// compile if a new kind lacks one.
struct BytesOf {
  std::uint64_t operator()(const UiBark& b) const {
    std::uint64_t n = page_bytes(b.page);
    for (const BarkPage& p : b.queue) n += page_bytes(p);
    return n;
  }
  std::uint64_t operator()(const UiQuestion& q) const {
    std::uint64_t n = 0;
    for (const Bytes& reply : q.replies) n += reply.size();
    for (const ReplyPicture& r : q.numbered) n += reply_bytes(r);
    for (const ReplyPicture& r : q.bullets) n += reply_bytes(r);
    return n;
  }
  std::uint64_t operator()(const UiReadable& r) const {
    std::uint64_t n = 0;
    for (const auto& lines : r.page_lines) n += lines_bytes(lines);
    for (const RgbaImage& p : r.pictures) n += picture_bytes(p);
    return n;
  }
  std::uint64_t operator()(const UiToast& t) const { return picture_bytes(t.picture); }
};

bool is_zero(UiDuration d) { return d.secs == 0 && d.nanos == 0; }

// The next page becomes current and is placed afresh; false when none is left.
bool next_page(UiBark& bark) {
  // Placement is reset because the next page can have another size and so need another spot.
  if (bark.queue.empty()) return false;
  bark.page = std::move(bark.queue.front());
  bark.queue.erase(bark.queue.begin());
  bark.placed = false;
  return true;
}

bool toast_over(const UiToast& t, shell::Instant now) { return !t.waiting && now >= t.until; }

// Whether the element stays.
bool count_down(UiElement& e, UsecodeVm& vm, UiDuration dt, shell::Instant now) {
  if (auto* bark = std::get_if<UiBark>(&e.body)) {
    // Time left over from the frame is not carried on: with 0.1 seconds left and a frame of 0.5,
    // the page stops at 0 and the next one starts with its whole time.
    bark->page.time = minus(bark->page.time, dt);
    if (!is_zero(bark->page.time) || next_page(*bark)) return true;
    procs::finish(vm, bark->pid, 0);
    return false;
  }
  if (auto* question = std::get_if<UiQuestion>(&e.body)) {
    question->age = plus(question->age, dt);
    if (!at_least(question->age, kQuestionLife)) return true;
    // Running out of time counts as an empty string answer, where a bark's process gets 0.
    procs::finish_with_empty_string(vm, question->pid);
    return false;
  }
  if (const auto* t = std::get_if<UiToast>(&e.body)) return !toast_over(*t, now);
  // What reaches this line is a readable, which has no time limit.
  return true;
}

}  // namespace

// For example, 2900 ms become 2 seconds and 900,000,000 nanoseconds.
UiDuration from_millis(std::uint64_t ms) {
  return {ms / 1000, static_cast<std::uint32_t>((ms % 1000) * 1'000'000)};
}

UiDuration from_seconds(float seconds) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also gives
  // zero.
  if (!(seconds > 0.0F)) return {};
  const double s = std::min(seconds, kLongestFrame);
  const double whole = std::floor(s);
  const auto nanos = static_cast<std::uint64_t>(std::llround((s - whole) * 1e9));
  UiDuration d{static_cast<std::uint64_t>(whole), 0};
  // Adding through plus carries a full second of nanoseconds, should rounding yield one, and keeps
  // the field in range. 1.25 seconds become 1 second and 250,000,000 nanoseconds.
  return plus(d, {nanos / kNanosPerSecond, static_cast<std::uint32_t>(nanos % kNanosPerSecond)});
}

UiDuration minus(UiDuration a, UiDuration b) {
  if (!at_least(a, b)) return {};
  if (a.nanos >= b.nanos) return {a.secs - b.secs, a.nanos - b.nanos};
  // Borrows one second: 2.1 s minus 0.9 s gives 2 - 0 - 1 = 1 second and 100 + 1000 - 900 = 200
  // million nanoseconds. The check at the top guarantees that there is a second to borrow.
  return {a.secs - b.secs - 1, static_cast<std::uint32_t>(a.nanos + kNanosPerSecond - b.nanos)};
}

UiDuration plus(UiDuration a, UiDuration b) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t nanos = std::uint64_t{a.nanos} + b.nanos;
  std::uint64_t carry = nanos / kNanosPerSecond;
  nanos %= kNanosPerSecond;
  // Both comparisons subtract from the maximum so that they cannot wrap; the second relies on the
  // first having shown that the two seconds fit together.
  if (a.secs > kMax - b.secs || a.secs + b.secs > kMax - carry) {
    return {kMax, static_cast<std::uint32_t>(kNanosPerSecond - 1)};
  }
  return {a.secs + b.secs + carry, static_cast<std::uint32_t>(nanos)};
}

bool at_least(UiDuration a, UiDuration b) {
  return a.secs != b.secs ? a.secs > b.secs : a.nanos >= b.nanos;
}

// The faces are the program's own data and always parse; were one ever
// broken, books would fall back to a game font and speech to the game's fonts.
std::shared_ptr<const PageFont> embedded_font(pagefont::FaceFile file, float size) {
  auto font = pagefont::make(file, size);
  if (!font) return nullptr;
  return std::make_shared<const PageFont>(std::move(*font));
}

UiLayer new_layer(FontSet fonts) {
  UiLayer layer;
  layer.fonts = std::move(fonts);
  layer.book_font = embedded_font(pagefont::FaceFile::Serif, pagefont::kBookSize);
  return layer;
}

std::optional<UiLayer> load_text_layer(const std::filesystem::path& data_folder,
                                       std::ostream& errors) {
  auto fail = [&errors](const DataError& error) {
    errors << fmt::format("no fonts, scripts can't talk: {}\n", error.to_string());
    return std::nullopt;
  };
  const auto path = gamedata::find_file(data_folder, "STATIC/TQFONTS.FLX");
  if (!path) return fail(path.error());
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return fail(bytes.error());
  auto archive = flex::parse(std::move(*bytes));
  if (!archive) return fail(archive.error());
  return new_layer(font::fonts_from_flex(*archive));
}

std::uint64_t reply_bytes(const ReplyPicture& r) {
  return picture_bytes(r.normal) + picture_bytes(r.highlighted) + lines_bytes(r.lines);
}

std::uint64_t element_bytes(const UiElement& e) { return std::visit(BytesOf{}, e.body); }

// Adds the sizes stored when the elements were made, so asking for room does not walk every
// picture and line again.
std::uint64_t kept_bytes(const UiLayer& layer) {
  std::uint64_t n = 0;
  for (const UiElement& e : layer.elements) n += e.bytes;
  return n;
}

bool has_room(const UiLayer& layer) {
  return layer.elements.size() < kMaxTextElements && kept_bytes(layer) < layer.byte_budget;
}

std::size_t question_count(const UiLayer& layer) { return count_of<UiQuestion>(layer); }
std::size_t readable_count(const UiLayer& layer) { return count_of<UiReadable>(layer); }
UiQuestion* first_question(UiLayer& layer) { return first_of<UiQuestion>(layer); }
UiReadable* first_readable(UiLayer& layer) { return first_of<UiReadable>(layer); }
const UiReadable* first_readable(const UiLayer& layer) {
  for (const UiElement& e : layer.elements) {
    if (const auto* r = std::get_if<UiReadable>(&e.body)) return r;
  }
  return nullptr;
}

void toast(UiLayer& layer, std::string_view message, const Palette& palette, shell::Instant now) {
  // Removing the old toast first keeps at most one in the layer, and the new one goes to the end
  // of the list.
  std::erase_if(layer.elements,
                [](const UiElement& e) { return std::holds_alternative<UiToast>(e.body); });
  const std::vector<std::string> lines{std::string(message)};
  auto picture = font::render_text_styled(layer.fonts, kToastFont, lines, palette, std::nullopt);
  UiToast t;
  // If the line cannot be rendered, the toast is still added with an empty picture and runs its
  // time.
  if (picture) t.picture = std::move(*picture);
  t.until = now + kToastLife;
  layer.elements.push_back(UiElement{std::move(t)});
}

// The result reports removals only: a bark that merely moved to its next page does not make it
// true. Barks and questions use dt, toasts use now.
bool expire(UiLayer& layer, UsecodeVm& vm, float dt, shell::Instant now) {
  const UiDuration step = from_seconds(dt);
  const std::size_t before = layer.elements.size();
  std::erase_if(layer.elements, [&](UiElement& e) { return !count_down(e, vm, step, now); });
  return layer.elements.size() != before;
}

void hold_toasts(UiLayer& layer) {
  for (UiElement& e : layer.elements) {
    if (auto* t = std::get_if<UiToast>(&e.body)) t->waiting = true;
  }
}

// Only toasts marked by hold_toasts are restarted; one already running keeps its end time.
void start_toasts(UiLayer& layer, shell::Instant now) {
  for (UiElement& e : layer.elements) {
    auto* t = std::get_if<UiToast>(&e.body);
    if (!t || !t->waiting) continue;
    t->waiting = false;
    t->until = now + kToastLife;
  }
}

// Needs no script machine because it touches only toasts, which have no process waiting on them.
void prune(UiLayer& layer, shell::Instant now) {
  std::erase_if(layer.elements, [now](const UiElement& e) {
    const auto* t = std::get_if<UiToast>(&e.body);
    return t && toast_over(*t, now);
  });
}

bool advance_barks(UiLayer& layer, UsecodeVm& vm) {
  bool changed = false;
  std::erase_if(layer.elements, [&](UiElement& e) {
    auto* bark = std::get_if<UiBark>(&e.body);
    if (!bark) return false;
    // Set for a turned page as well as for a removal, so the result says whether there was any
    // bark at all.
    changed = true;
    if (next_page(*bark)) return false;
    procs::finish(vm, bark->pid, 0);
    return true;
  });
  return changed;
}

// Toasts go too, without an answer, as no process waits for them.
bool put_away(UiLayer& layer, UsecodeVm& vm) {
  const std::size_t before = layer.elements.size();
  std::erase_if(layer.elements, [&](const UiElement& e) {
    if (std::holds_alternative<UiQuestion>(e.body)) return false;
    if (const auto* bark = std::get_if<UiBark>(&e.body)) procs::finish(vm, bark->pid, 0);
    if (const auto* r = std::get_if<UiReadable>(&e.body)) procs::finish(vm, r->pid, 0);
    return true;
  });
  return layer.elements.size() != before;
}

void remove_element(UiLayer& layer, std::size_t index, UsecodeVm& vm) {
  if (index >= layer.elements.size()) return;
  const auto at = layer.elements.begin() + static_cast<std::ptrdiff_t>(index);
  // The process id is read through a pointer into the element, so this has to come before the
  // erase.
  if (const auto* r = std::get_if<UiReadable>(&at->body)) procs::finish(vm, r->pid, 0);
  layer.elements.erase(at);
}

void hold_last_readable(UiLayer& layer) {
  // Elements are appended, so searching from the back finds the newest readable first.
  for (auto e = layer.elements.rbegin(); e != layer.elements.rend(); ++e) {
    if (auto* r = std::get_if<UiReadable>(&e->body)) {
      r->held = true;
      return;
    }
  }
}

void clear(UiLayer& layer) { layer.elements.clear(); }

}  // namespace ui

namespace pagefont {

void speech_font(UiLayer& layer, bool enhanced, std::uint64_t size_index) {
  // The index is limited before it is used on the size table, and is stored even when the speech
  // face is off.
  layer.size_index = static_cast<std::uint32_t>(std::min<std::uint64_t>(size_index, 3));
  layer.speech_font =
      enhanced ? ui::embedded_font(FaceFile::Sans, kTextSizes[layer.size_index]) : nullptr;
}

}  // namespace pagefont
