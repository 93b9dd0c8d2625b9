#include "tqengine/src/usecode/intrinsics/talk.hpp"

#include <algorithm>
#include <string_view>

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace intrinsics::talk {

namespace {

constexpr std::uint32_t kSpecialBookShape = 288;
constexpr std::uint16_t kSpecialBookQuality = 102;
constexpr std::string_view kSpecialBookTitle = "The Spell of Resurrection~";

enum Style : std::uint8_t { kBook = 0, kScroll = 1, kGrave = 2, kPlaque = 3 };

std::uint16_t native_pid(IntrinsicCall& call, std::uint16_t item) {
  return procs::insert(call.machine, std::nullopt, NativeBody{}, item, events::kTalkType);
}

// The string's text where the heap holds it; empty for a missing string.
ByteView string_text(const IntrinsicCall& call, std::uint16_t id) {
  return heap::string(call.machine.heap, id).value_or(ByteView{});
}

// The text of the book that the scripts do not hold as a string: it stands
// in the class code, from its title up to the next zero byte.
std::optional<Bytes> find_special_book_text(const UsecodeFile& file) {
  const auto title = std::span(reinterpret_cast<const std::uint8_t*>(kSpecialBookTitle.data()),
                               kSpecialBookTitle.size());
  const std::size_t entries = file.archive.count();
  for (std::size_t klass = 0; klass + 2 < entries; ++klass) {
    const auto bytes = flex::entry(file.archive, klass + 2);
    if (!bytes || bytes->size() < title.size()) continue;
    const auto at = std::search(bytes->begin(), bytes->end(), title.begin(), title.end());
    if (at == bytes->end()) continue;
    const auto zero = std::find(at, bytes->end(), std::uint8_t{0});
    if (zero == bytes->end()) continue;
    return Bytes(at, zero);
  }
  return std::nullopt;
}

// The archive does not change under the machine, so the search, which
// passes every class's bytes, is made once; a script may read the book in
// a loop.
const std::optional<Bytes>& special_book_text(UsecodeVm& m, const UsecodeFile& file) {
  SpecialBookText& kept = m.special_book;
  const Bytes& bytes = file.archive.bytes;
  if (kept.source != bytes.data() || kept.size != bytes.size()) {
    kept = {bytes.data(), bytes.size(), find_special_book_text(file)};
  }
  return kept.text;
}

// Whether the queue has room for one more event and this tick's events may
// carry `text_bytes` more; a refusal fails the asking process, and no event
// or process is made.
bool may_carry(IntrinsicCall& call, std::uint64_t text_bytes) {
  return room_for_event(call) &&
         heap::charge_event_texts(call.machine.heap, sizeof(GameEvent) + text_bytes);
}

// The text is copied only once the event may carry it.
std::int32_t readable(IntrinsicCall& call, Style style, std::uint16_t gump, ByteView text) {
  if (!may_carry(call, text.size())) return 0;
  const std::uint16_t item = arg_item(call);
  const std::uint16_t pid = native_pid(call, item);
  events::push(call.machine.events,
               GameEvent::Readable{style, pid, item, gump, Bytes(text.begin(), text.end())});
  return pid;
}

}  // namespace

std::int32_t bark(IntrinsicCall& call) {
  const ByteView text = string_text(call, arg_word(call, 4));
  if (!may_carry(call, text.size())) return 0;
  const std::uint16_t item = arg_item(call);
  const std::uint16_t pid = native_pid(call, item);
  events::push(call.machine.events, GameEvent::Bark{pid, item, Bytes(text.begin(), text.end())});
  return pid;
}

// The answers are measured before they are copied: their texts may be far
// larger than the heap that holds them once.
std::int32_t ask(IntrinsicCall& call) {
  UsecodeHeap& h = call.machine.heap;
  const std::uint16_t list = arg_word(call, 4);
  const std::uint64_t bytes = heap::string_list_bytes(h, list);
  const HeapList* answers = h.lists.find(list);
  h.work += (answers != nullptr ? heap::element_count(*answers) * heap::kElementWork : 0) + bytes;
  if (!may_carry(call, bytes)) return 0;
  h.work += bytes;
  const std::uint16_t item = arg_item(call);
  const std::uint16_t pid = native_pid(call, item);
  events::push(call.machine.events,
               GameEvent::Ask{pid, item, heap::string_list_texts(call.machine.heap, list)});
  return pid;
}

std::int32_t slider(IntrinsicCall& call) {
  const std::uint16_t minimum = arg_word(call, 4);
  if (!room_for_event(call)) return minimum;
  const std::uint16_t pid = native_pid(call, 0);
  // Without a process nobody could take the answer: the caller goes on
  // with the minimum and no slider is shown.
  if (pid == 0) return minimum;
  events::push(call.machine.events,
               GameEvent::Slider{pid, minimum, arg_word(call, 6), arg_word(call, 8)});
  procs::wait_on(call.machine, call.pid, pid, true);
  return minimum;
}

std::int32_t read_book(IntrinsicCall& call) {
  ByteView text = string_text(call, arg_word(call, 4));
  const auto record = call.host.item_record(arg_item(call));
  if (record && record->shape == kSpecialBookShape && record->quality == kSpecialBookQuality) {
    if (const auto& special = special_book_text(call.machine, call.archive)) text = *special;
  }
  return readable(call, kBook, 0, text);
}

std::int32_t read_scroll(IntrinsicCall& call) {
  return readable(call, kScroll, 0, string_text(call, arg_word(call, 4)));
}

std::int32_t read_grave(IntrinsicCall& call) {
  return readable(call, kGrave, arg_word(call, 4), string_text(call, arg_word(call, 6)));
}

std::int32_t read_plaque(IntrinsicCall& call) {
  return readable(call, kPlaque, arg_word(call, 4), string_text(call, arg_word(call, 6)));
}

}  // namespace intrinsics::talk
