/*
 * Routes the player's choices to the text layer's first question or, for clicks when no question
 * is open, to its first readable. A reply hands its string to the waiting script process and then
 * removes the question; a readable turns its pages until a click closes it. The hover state kept
 * in each question is shared by pointer and controller, so either can carry on from where the
 * other left it. Elements are found by index, and an index or reference is no longer good once its
 * element is erased.
 */
#include "tqview/src/ui/text/answers.hpp"

#include <algorithm>

#include "tqengine/src/usecode/procs.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace ui {

namespace {

// The right and bottom edges are outside, so two rectangles that touch never both hold a point.
bool holds(const UiRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

std::size_t index_of_first(const UiLayer& layer, std::size_t kind) {
  for (std::size_t i = 0; i < layer.elements.size(); ++i) {
    if (layer.elements[i].body.index() == kind) return i;
  }
  return layer.elements.size();
}

// These are positions in the body's variant; the assertions stop the build if its alternatives are
// reordered.
constexpr std::size_t kQuestionKind = 1;
constexpr std::size_t kReadableKind = 2;
static_assert(std::is_same_v<std::variant_alternative_t<kQuestionKind, decltype(UiElement::body)>,
                             UiQuestion>);
static_assert(std::is_same_v<std::variant_alternative_t<kReadableKind, decltype(UiElement::body)>,
                             UiReadable>);

// The reply must already be in range. The script is answered before the erase because q refers
// into the element being removed.
void answer(UiLayer& layer, std::size_t at, std::size_t reply, UsecodeVm& vm) {
  const auto& q = std::get<UiQuestion>(layer.elements[at].body);
  procs::finish_with_string(vm, q.pid, q.replies, reply);
  layer.elements.erase(layer.elements.begin() + static_cast<std::ptrdiff_t>(at));
}

// The back corner's 15 x 15 square, from its point 1 left and 13 up.
bool on_back_corner(const UiReadable& r, std::int32_t x, std::int32_t y) {
  // On the first page there is nothing to go back to, so the corner acts like the rest of the
  // readable.
  if (r.corners.empty() || !r.drawn || r.first_page == 0) return false;
  const std::int32_t cx = r.gump_pos.x + r.corners[0].x;
  const std::int32_t cy = r.gump_pos.y + r.corners[0].y;
  return x >= cx - 1 && x <= cx + 13 && y >= cy - 13 && y <= cy + 1;
}

bool click_readable(UiLayer& layer, std::size_t at, std::int32_t x, std::int32_t y, UsecodeVm& vm,
                    shell::Instant now) {
  auto& r = std::get<UiReadable>(layer.elements[at].body);
  // A held readable swallows the click without turning or closing.
  if (r.held) return true;
  bool close = r.last_click && now - *r.last_click < kDoubleClick;
  if (!close && r.kind == ReadableKind::Book && on_back_corner(r, x, y)) {
    back(r);
  } else if (!close) {
    // A single click closes anything but a book or scroll; those two turn forward and close only
    // when no spread is left.
    close = !is_book_font(r) || !forward(r);
  }
  if (close) {
    remove_element(layer, at, vm);
  } else {
    r.last_click = now;
  }
  return true;
}

}  // namespace

bool is_book_font(const UiReadable& r) {
  return r.kind == ReadableKind::Book || r.kind == ReadableKind::Scroll;
}

// One spread is as many pages as there are origins. With 10 pages and 2 origins, first_page 6
// moves to 8, and 8 stays since 8 + 2 reaches the count.
bool forward(UiReadable& r) {
  const std::uint64_t v = r.origins.size();
  if (v == 0 || r.first_page + v >= readable_page_count(r)) return false;
  r.first_page += v;
  return true;
}

void back(UiReadable& r) {
  // The page number is unsigned, so the step back is cut to what is left instead of wrapping below
  // 0.
  r.first_page -= std::min<std::uint64_t>(r.first_page, r.origins.size());
}

bool pick_reply(UiLayer& layer, std::size_t n, UsecodeVm& vm) {
  const std::size_t at = index_of_first(layer, kQuestionKind);
  if (at == layer.elements.size()) return false;
  if (n >= std::get<UiQuestion>(layer.elements[at].body).replies.size()) return false;
  answer(layer, at, n, vm);
  return true;
}

bool click_reply(UiLayer& layer, std::int32_t x, std::int32_t y, UsecodeVm& vm,
                 shell::Instant now) {
  const std::size_t q = index_of_first(layer, kQuestionKind);
  if (q < layer.elements.size()) {
    const auto& rects = std::get<UiQuestion>(layer.elements[q].body).reply_rects;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (holds(rects[i], x, y)) {
        answer(layer, q, i, vm);
        break;
      }
    }
    // An open question takes the click even when it misses every reply, so neither a readable nor
    // the world gets it.
    return true;
  }
  const std::size_t r = index_of_first(layer, kReadableKind);
  if (r == layer.elements.size()) return false;
  return click_readable(layer, r, x, y, vm, now);
}

std::optional<UiRect> step_reply(UiLayer& layer, std::int32_t step) {
  for (UiElement& e : layer.elements) {
    auto* q = std::get_if<UiQuestion>(&e.body);
    if (!q || q->reply_rects.empty()) continue;
    const auto n = static_cast<std::int64_t>(q->reply_rects.size());
    std::int64_t i = step <= 0 ? n - 1 : 0;
    // The added n keeps a negative remainder in range: with 3 replies, stepping -1 from reply 0
    // gives (-1 + 3) % 3 = 2. With nothing hovered, a forward step starts at the first reply and
    // any other at the last.
    if (q->hover) i = ((static_cast<std::int64_t>(q->hover_index) + step) % n + n) % n;
    q->hover = true;
    q->hover_index = static_cast<std::size_t>(i);
    return q->reply_rects[q->hover_index];
  }
  return std::nullopt;
}

bool hover_replies(UiLayer& layer, std::int32_t x, std::int32_t y) {
  bool changed = false;
  for (UiElement& e : layer.elements) {
    auto* q = std::get_if<UiQuestion>(&e.body);
    if (!q) continue;
    const auto& rects = q->reply_rects;
    const auto hit =
        std::find_if(rects.begin(), rects.end(), [&](const UiRect& r) { return holds(r, x, y); });
    const bool hover = hit != rects.end();
    const std::size_t index = hover ? static_cast<std::size_t>(hit - rects.begin()) : 0;
    // A different index counts as a change only while something is hovered.
    if (hover != q->hover || (hover && index != q->hover_index)) changed = true;
    q->hover = hover;
    q->hover_index = index;
  }
  return changed;
}

}  // namespace ui
