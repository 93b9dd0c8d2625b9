#include "tqengine/src/usecode/intrinsics/creation.hpp"

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"

namespace intrinsics {

namespace {

enum class Pop : std::uint16_t { Back = 0, ToPoint = 1, ToContainer = 2 };

void write_number(IntrinsicCall& call, std::uint16_t n) {
  const std::array<std::uint8_t, 2> b = {static_cast<std::uint8_t>(n),
                                         static_cast<std::uint8_t>(n >> 8)};
  write_arg_bytes(call, arg_dword(call, 0), b);
}

StoredItem new_record(std::uint32_t shape, std::uint32_t frame, WorldPoint at = {}) {
  StoredItem s;
  s.x = at.x;
  s.y = at.y;
  s.z = at.z;
  s.shape = shape;
  s.frame = frame;
  return s;
}

// The pop intrinsics' first four argument bytes are not read: they act on
// the top of the stack, whatever item the script names.
std::uint16_t pop_to(IntrinsicCall& call, Pop kind, std::uint16_t container, WorldPoint at) {
  const auto popped = call.host.pop_ethereal({static_cast<std::uint16_t>(kind), container, at});
  return popped.value_or(0);
}

std::int32_t create_where_it_fits(IntrinsicCall& call, WorldPoint at) {
  const std::uint32_t shape = arg_word(call, 4);
  if (!call.host.fits_at(shape, at)) return 0;
  write_number(call, call.host.create_item(new_record(shape, arg_word(call, 6), at), true));
  return 1;
}

// One container being emptied: its contents as the host gave them, and
// how far the walk has gone through them.
struct Level {
  std::uint16_t container = 0;
  std::vector<std::uint16_t> items;
  std::size_t next = 0;
};

}  // namespace

void destroy_contents(IntrinsicCall& call, std::uint16_t container) {
  std::vector<std::uint16_t> contents = call.host.contents(container);
  // Scripts call this on emptied boxes over and over: nothing to make then.
  if (contents.empty()) return;
  // Each item is entered once, so contents that name their own holder
  // cannot loop the walk, and a deep tree costs heap, not call depth.
  std::set<std::uint16_t> entered{container};
  std::vector<Level> path;
  path.push_back({container, std::move(contents), 0});
  while (!path.empty()) {
    Level& top = path.back();
    if (top.next == top.items.size()) {
      const std::uint16_t emptied = top.container;
      path.pop_back();
      if (!path.empty()) call.host.destroy_item(emptied);
      continue;
    }
    const std::uint16_t item = top.items[top.next++];
    if (entered.insert(item).second) path.push_back({item, call.host.contents(item), 0});
  }
}

namespace creation {

std::int32_t create(IntrinsicCall& call) {
  const StoredItem s = new_record(arg_word(call, 4), arg_word(call, 6));
  write_number(call, call.host.create_item(s, false));
  return 1;
}

std::int32_t legal_create_at_coords(IntrinsicCall& call) {
  return create_where_it_fits(call, {arg_word(call, 8), arg_word(call, 10), arg_byte(call, 12)});
}

std::int32_t legal_create_at_point(IntrinsicCall& call) {
  return create_where_it_fits(call, arg_point(call, 8));
}

std::int32_t legal_create_in_cont(IntrinsicCall& call) {
  write_number(call, 0);
  const std::uint16_t n =
      call.host.create_item(new_record(arg_word(call, 4), arg_word(call, 6)), false);
  if (n == 0) return 0;
  if (!call.host.fits_in_container(n, arg_word(call, 8), false)) {
    call.host.destroy_item(n);
    return 0;
  }
  write_number(call, n);
  start_event_now(call, n, item_event::kJustMoved);
  return 1;
}

std::int32_t push(IntrinsicCall& call) {
  call.host.push_ethereal(arg_item(call));
  return 0;
}

std::int32_t pop(IntrinsicCall& call) {
  const std::uint16_t n = pop_to(call, Pop::Back, 0, {});
  if (n != 0) start_event_now(call, n, item_event::kJustMoved);
  return n;
}

std::int32_t pop_to_coords(IntrinsicCall& call) {
  const WorldPoint at{arg_word(call, 4), arg_word(call, 6), arg_byte(call, 8)};
  const std::uint16_t n = pop_to(call, Pop::ToPoint, 0, at);
  if (n != 0) start_event_now(call, n, item_event::kJustMoved);
  return n;
}

std::int32_t pop_to_container(IntrinsicCall& call) {
  const std::uint16_t n = pop_to(call, Pop::ToContainer, arg_word(call, 4), {});
  if (n != 0 && call.host.container_of(n).kind == holder::kContainer) {
    start_event_now(call, n, item_event::kJustMoved);
  }
  return n;
}

std::int32_t destroy(IntrinsicCall& call) {
  call.host.destroy_item(arg_item(call));
  return 0;
}

std::int32_t destroy_contents(IntrinsicCall& call) {
  intrinsics::destroy_contents(call, arg_item(call));
  return 0;
}

}  // namespace creation
}  // namespace intrinsics
