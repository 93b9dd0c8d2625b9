#pragma once
// Item intrinsics called the way a script calls them, over any host: a
// caller process whose own stack holds the values its pointer arguments
// name, and assembled classes whose events report themselves. Every event
// body appends one probe request (a hit on its item whose amount is the
// event number and whose attacker and source are the event's first two
// argument words), so the request list shows which events ran, in which
// order, with which arguments, between the intrinsics' own requests.

#include <fmt/format.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/usecode_host.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/pointers.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace itemcalls {

// The request an event body appends: the event's item, its number and its
// first two argument words (0 where it has none).
inline ScriptRequest probe(std::uint16_t item, std::uint32_t event, std::uint16_t a = 0,
                           std::uint16_t b = 0) {
  return {ScriptRequest::Hit{item, a, b, static_cast<std::int32_t>(event), 0}};
}

// A class whose listed events each append their probe and end.
inline std::string probe_class(std::uint32_t number, std::initializer_list<std::uint32_t> events) {
  std::string s = fmt::format("class C{0} {0}\n", number);
  for (const std::uint32_t e : events) {
    const std::size_t words = (e == 5 || e == 6) ? 2 : e == 21 ? 1 : 0;
    s += fmt::format("event {}\n", e);
    s += words >= 2 ? " push.w bp 12\n" : " push.w 0\n";  // source: the second word
    s += fmt::format(" push.w {}\n push.w 0\n", e);       // amount, flags
    s += words >= 1 ? " push.w bp 10\n" : " push.w 0\n";  // attacker: the first word
    s += " push.d bp 6\n calli 12 0x53\n end\n";
  }
  return s;
}

// Argument bytes, little-endian, in the order added.
struct Args {
  Bytes bytes;
  Args& dword(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Args& word(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Args& byte(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
};

// Offsets in the caller's stack that the tests' pointers name.
inline constexpr std::uint16_t kItemSlot = 0x100;
inline constexpr std::uint16_t kPointSlot = 0x110;
inline constexpr std::uint16_t kOutSlot = 0x120;

struct Caller : uctest::AssembledVm {
  Caller(std::string_view classes, UsecodeHost& h) : AssembledVm(classes), host(h) {
    pid = procs::insert(vm, std::nullopt, NativeBody{}, 0, 0);
  }

  std::int32_t call(std::uint16_t number, const Args& args) {
    return intrinsics::call(vm, pid, stack, number, args.bytes, file, host);
  }
  UsecodePointer at(std::uint16_t offset) const { return pointer::make(pid, offset); }
  // The pointer to the item slot, after storing the item there.
  UsecodePointer item(std::uint16_t n) {
    set_word(kItemSlot, n);
    return at(kItemSlot);
  }
  // The pointer to a five-byte point.
  UsecodePointer point(std::uint16_t x, std::uint16_t y, std::uint8_t z) {
    set_word(kPointSlot, x);
    set_word(kPointSlot + 2, y);
    stack.buffer[kPointSlot + 4] = z;
    return at(kPointSlot);
  }
  void set_word(std::uint16_t offset, std::uint16_t v) {
    stack.buffer[offset] = static_cast<std::uint8_t>(v);
    stack.buffer[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::uint16_t word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(stack.buffer[offset] | (stack.buffer[offset + 1] << 8));
  }
  ScriptRequestList requests() { return requests::take(vm.requests); }

  UsecodeHost& host;
  ProcessStack stack;
  std::uint16_t pid = 0;
};

// A host of plain maps, recording what is destroyed.
class RecordingHost : public support::MapHost {
 public:
  std::vector<std::uint16_t> on_top;
  std::vector<std::uint16_t> below;
  RaiseReport raised;
  std::set<std::uint16_t> fighting;
  std::map<std::uint16_t, std::uint8_t> dead;
  std::map<std::uint16_t, std::uint8_t> marks;  // what event_item answers
  std::vector<std::uint16_t> destroyed;

  std::vector<std::uint16_t> items_touching(std::uint16_t, bool above, bool under) override {
    if (above == under) return {};
    return above ? on_top : below;
  }
  void destroy_item(std::uint16_t item) override {
    destroyed.push_back(item);
    items.erase(item);
  }
  std::vector<std::uint16_t> items_on_top(std::uint16_t) override { return on_top; }
  RaiseReport move_up(std::uint16_t, std::int32_t) override { return raised; }
  bool in_combat(std::uint16_t actor) override { return fighting.contains(actor); }
  std::uint8_t npc_dead(std::uint16_t n) override {
    const auto it = dead.find(n);
    return it == dead.end() ? 2 : it->second;
  }
  std::uint8_t event_item(std::uint16_t item) override {
    const auto it = marks.find(item);
    return it == marks.end() ? 2 : it->second;
  }
};

}  // namespace itemcalls
