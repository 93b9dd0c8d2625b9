#include "tqengine/src/usecode/heap.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace heap {

namespace {

// The first free id from `next` on, wrapping from 65535 to 1; with every
// id live the allocation is refused rather than replacing an object.
template <class T>
std::uint16_t allocate(UsecodeHeap& h, const IdMap<T>& map, std::uint16_t& next) {
  const auto id = map.first_free(next);
  if (!id) {
    ++h.refused;
    h.failure = HeapError::NoFreeId;
    return 0;
  }
  next = *id == 0xFFFF ? 1 : static_cast<std::uint16_t>(*id + 1);
  return *id;
}

// Whether the budget has room for `more` bytes; records the refusal when not.
bool room_for(UsecodeHeap& h, std::uint64_t more) {
  if (more <= h.budget && h.bytes_held <= h.budget - more) return true;
  h.failure = HeapError::OverBudget;
  return false;
}

// Objects stored past these operations (as tests do) are not counted, so
// the count never goes below 0.
void release(UsecodeHeap& h, std::uint64_t n) { h.bytes_held -= std::min(h.bytes_held, n); }

void erase_string(UsecodeHeap& h, std::uint16_t id) {
  h.work += kElementWork;
  if (const Bytes* s = h.strings.find(id)) {
    release(h, s->size());
    h.strings.erase(id);
  }
}

void erase_list(UsecodeHeap& h, std::uint16_t id) {
  h.work += kElementWork;
  if (const HeapList* l = h.lists.find(id)) {
    release(h, l->bytes.size());
    h.lists.erase(id);
  }
}

// Replaces a list's bytes, keeping the count of bytes held.
void set_bytes(UsecodeHeap& h, HeapList& list, Bytes bytes) {
  release(h, list.bytes.size());
  h.bytes_held += bytes.size();
  list.bytes = std::move(bytes);
}

ByteView element_at(const HeapList& list, std::size_t i) {
  const std::size_t size = list.element_size;
  return ByteView(list.bytes).subspan(i * size, size);
}

std::vector<ByteView> elements(const HeapList& list) {
  std::vector<ByteView> out;
  const std::size_t count = element_count(list);
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(element_at(list, i));
  return out;
}

// The text a string id names, empty when missing; valid while the strings
// stay as they are.
ByteView text_view(const UsecodeHeap& h, std::uint16_t id) {
  const Bytes* s = h.strings.find(id);
  return s != nullptr ? ByteView(*s) : ByteView{};
}

Bytes text_of(const UsecodeHeap& h, std::uint16_t id) {
  const ByteView v = text_view(h, id);
  return Bytes(v.begin(), v.end());
}

// Texts and elements ordered by their bytes, without copying them; each
// comparison adds what it may read to `work`, so that sets of long texts
// count what their lookups cost.
struct ViewLess {
  std::uint64_t* work;
  bool operator()(ByteView a, ByteView b) const {
    *work += std::min(a.size(), b.size()) + 1;
    return std::ranges::lexicographical_compare(a, b);
  }
};
using ViewSet = std::set<ByteView, ViewLess>;

HeapList* find_list(UsecodeHeap& h, std::uint16_t id) { return h.lists.find(id); }

// Takes a list out of the heap; a missing one comes out empty.
HeapList take_list(UsecodeHeap& h, std::uint16_t id) {
  HeapList* list = h.lists.find(id);
  if (list == nullptr) return {};
  HeapList out = std::move(*list);
  erase_list(h, id);
  return out;
}

// A search's list may pass the cap (it holds every item found), so a join
// may make an object as long as the longer of the two it joins: joining
// nothing to such a list, or it to nothing, must not fail.
std::size_t join_limit(std::size_t a, std::size_t b) { return std::max({kMaxObjectBytes, a, b}); }

bool too_long(std::size_t a, std::size_t b) { return a + b > join_limit(a, b); }

void write_id(MutableByteView element, std::uint16_t id) {
  if (!element.empty()) element[0] = static_cast<std::uint8_t>(id);
  if (element.size() > 1) element[1] = static_cast<std::uint8_t>(id >> 8);
}

struct Joined {
  Bytes bytes;
  std::vector<std::uint16_t> freed;  // strings of r whose texts l holds already
  std::uint64_t work = 0;
};

std::optional<Joined> join_bytes(const HeapList& l, const HeapList& r) {
  if (too_long(l.bytes.size(), r.bytes.size())) return std::nullopt;
  Joined out{l.bytes, {}, l.bytes.size() + r.bytes.size()};
  out.bytes.insert(out.bytes.end(), r.bytes.begin(), r.bytes.end());
  return out;
}

// The texts l's elements read while r is appended: how many elements read
// each text, kept current as r's strings are freed on the way (an element
// of l naming a freed string reads empty from then on). Frees are only
// recorded, so a refused append changes nothing, and the texts stay where
// the heap holds them. Each id's text is looked up once: a list may name
// one long text thousands of times.
class TextTally {
 public:
  explicit TextTally(const UsecodeHeap& h) : h_(h) {}

  void add(std::uint16_t id) {
    ++named_[id];
    ++entry(id)->second;
  }
  bool holds(std::uint16_t id) { return entry(id)->second > 0; }
  void free(std::uint16_t id) {
    if (freed_.count(id) != 0) return;
    const auto old = entry(id);
    freed_.insert(id);
    const auto empty = counts_.try_emplace(ByteView{}, 0).first;
    entries_.insert_or_assign(id, empty);
    const auto n = named_.find(id);
    if (n == named_.end()) return;
    old->second -= static_cast<std::int64_t>(n->second);
    empty->second += static_cast<std::int64_t>(n->second);
  }

  std::uint64_t work = 0;

 private:
  using Counts = std::map<ByteView, std::int64_t, ViewLess>;

  // The count of the id's text, made at 0 when no element read it yet.
  Counts::iterator entry(std::uint16_t id) {
    work += kElementWork;
    const auto known = entries_.find(id);
    if (known != entries_.end()) return known->second;
    const ByteView text = freed_.count(id) != 0 ? ByteView{} : text_view(h_, id);
    const auto it = counts_.try_emplace(text, 0).first;
    entries_.emplace(id, it);
    return it;
  }

  const UsecodeHeap& h_;
  Counts counts_{ViewLess{&work}};
  std::map<std::uint16_t, Counts::iterator> entries_;
  std::map<std::uint16_t, std::size_t> named_;
  std::set<std::uint16_t> freed_;
};

// Appends those of r's elements whose texts l does not read yet, counting
// the ones appended on the way; the others' strings go, even one that l
// names too.
std::optional<Joined> join_texts(const UsecodeHeap& h, const HeapList& l, const HeapList& r) {
  Joined out{l.bytes, {}};
  const std::size_t limit = join_limit(l.bytes.size(), r.bytes.size());
  TextTally tally(h);
  for (const ByteView e : elements(l)) tally.add(element_id(e));
  out.work = l.bytes.size() + r.bytes.size();
  for (const ByteView e : elements(r)) {
    const std::uint16_t id = element_id(e);
    if (tally.holds(id)) {
      tally.free(id);
      out.freed.push_back(id);
      continue;
    }
    if (out.bytes.size() + e.size() > limit) return std::nullopt;
    out.bytes.insert(out.bytes.end(), e.begin(), e.end());
    tally.add(id);
  }
  out.work += tally.work;
  return out;
}

}  // namespace

std::string_view message(HeapError error) {
  switch (error) {
    case HeapError::StringTooLong: return "string longer than 65536 bytes";
    case HeapError::ListTooLong: return "list longer than 65536 bytes";
    case HeapError::NoFreeId: return "script heap full: no free id";
    case HeapError::OverBudget: return "script heap over its byte budget";
    case HeapError::EventTextsOverBudget:
      return "game event texts over their byte budget this tick";
    case HeapError::EventQueueFull:
      return "game event queue full: 16384 events wait for the player";
    case HeapError::RequestListFull:
      return "script request list full: 16384 requests wait for the game";
    case HeapError::TooManySounds: return "too many sounds playing: 1024 at once";
  }
  return "heap error";
}

std::size_t element_count(const HeapList& list) {
  return list.bytes.size() / std::max<std::size_t>(list.element_size, 1);
}

std::uint16_t element_id(ByteView element) {
  if (element.empty()) return 0;
  if (element.size() == 1) return element[0];
  return bytes::load_u16(element.data());
}

std::uint16_t new_string(UsecodeHeap& h, Bytes bytes) {
  h.work += kElementWork + bytes.size();
  if (!room_for(h, bytes.size())) return 0;
  const std::uint16_t id = allocate(h, h.strings, h.next_string_id);
  if (id == 0) return 0;
  h.bytes_held += bytes.size();
  h.strings[id] = std::move(bytes);
  return id;
}

std::uint16_t new_list(UsecodeHeap& h, HeapList list) {
  h.work += kElementWork + list.bytes.size();
  if (!room_for(h, list.bytes.size())) return 0;
  const std::uint16_t id = allocate(h, h.lists, h.next_list_id);
  if (id == 0) return 0;
  h.bytes_held += list.bytes.size();
  h.lists[id] = std::move(list);
  return id;
}

std::uint16_t dup_string(UsecodeHeap& h, std::uint16_t id) { return new_string(h, text_of(h, id)); }

std::optional<ByteView> string(const UsecodeHeap& h, std::uint16_t id) {
  const Bytes* s = h.strings.find(id);
  if (s == nullptr) return std::nullopt;
  return ByteView(*s);
}

void free_string(UsecodeHeap& h, std::uint16_t id) { erase_string(h, id); }

Result<Unit, HeapError> concat_strings(UsecodeHeap& h, std::uint16_t l, std::uint16_t r) {
  // A copy of r first: with l equal to r the string is doubled.
  const Bytes tail = text_of(h, r);
  const auto head = string(h, l);
  h.work += 2 * tail.size();
  if (too_long(head ? head->size() : 0, tail.size())) return fail(HeapError::StringTooLong);
  // r's bytes move into l, so only a string joined to itself grows the heap.
  if (r == l && !room_for(h, tail.size())) return fail(HeapError::OverBudget);
  Bytes& left = h.strings[l];
  left.insert(left.end(), tail.begin(), tail.end());
  h.bytes_held += tail.size();
  if (r != l) erase_string(h, r);
  return Unit{};
}

bool strings_equal(UsecodeHeap& h, std::uint16_t a, std::uint16_t b) {
  h.work += std::min(text_view(h, a).size(), text_view(h, b).size());
  const bool equal = std::ranges::equal(text_view(h, a), text_view(h, b));
  erase_string(h, a);
  erase_string(h, b);
  return equal;
}

std::optional<Bytes> list_element(const UsecodeHeap& h, std::uint16_t id, std::uint64_t index) {
  const HeapList* list = h.lists.find(id);
  if (list == nullptr || index >= element_count(*list)) return std::nullopt;
  const ByteView e = element_at(*list, static_cast<std::size_t>(index));
  return Bytes(e.begin(), e.end());
}

void set_list_element(UsecodeHeap& h, std::uint16_t id, std::uint64_t index, ByteView bytes) {
  HeapList* list = find_list(h, id);
  if (list == nullptr || index >= element_count(*list)) return;
  const std::size_t n = std::min<std::size_t>(list->element_size, bytes.size());
  std::copy_n(bytes.begin(), n, list->bytes.begin() + index * list->element_size);
}

std::uint16_t copy_list(UsecodeHeap& h, std::uint16_t id, bool strings) {
  const HeapList* source = find_list(h, id);
  HeapList copy = source != nullptr ? *source : HeapList{{}, 2};
  h.work += copy.bytes.size();
  std::vector<std::uint16_t> made;
  if (strings) {
    h.work += element_count(copy) * kElementWork;
    const std::size_t size = copy.element_size;
    for (std::size_t i = 0; i < element_count(copy); ++i) {
      const MutableByteView element(copy.bytes.data() + i * size, size);
      const std::uint16_t dup = dup_string(h, element_id(element));
      made.push_back(dup);
      write_id(element, dup);
    }
  }
  const std::uint16_t copied = new_list(h, std::move(copy));
  if (copied == 0) {
    for (const std::uint16_t s : made) free_string(h, s);
  }
  return copied;
}

void free_list(UsecodeHeap& h, std::uint16_t id, bool strings) {
  const HeapList* list = h.lists.find(id);
  if (list == nullptr) return;
  if (strings) {
    h.work += element_count(*list) * kElementWork;
    for (const ByteView e : elements(*list)) free_string(h, element_id(e));
  }
  erase_list(h, id);
}

Result<Unit, HeapError> append_list(UsecodeHeap& h, std::uint16_t l, std::uint16_t r,
                                    bool strings) {
  // r is taken out first, so a list appended to itself is gone; its
  // strings stay, as those of any element appended to a missing list.
  if (l == r) {
    erase_list(h, r);
    return Unit{};
  }
  const HeapList* right = find_list(h, r);
  HeapList* left = find_list(h, l);
  if (right != nullptr && left != nullptr) {
    auto joined = strings ? join_texts(h, *left, *right) : join_bytes(*left, *right);
    if (!joined) {
      h.work += left->bytes.size() + right->bytes.size();
      return fail(HeapError::ListTooLong);
    }
    h.work += joined->work;
    set_bytes(h, *left, std::move(joined->bytes));
    for (const std::uint16_t s : joined->freed) free_string(h, s);
  }
  erase_list(h, r);
  return Unit{};
}

void remove_list_elements(UsecodeHeap& h, std::uint16_t l, std::uint16_t r, bool strings) {
  // r is taken out first, so a list removed from itself is gone, and its
  // strings with it.
  if (l == r) {
    free_list(h, r, strings);
    return;
  }
  const HeapList right = take_list(h, r);
  std::set<std::uint16_t> right_ids;
  ViewSet removed{ViewLess{&h.work}};
  for (const ByteView e : elements(right)) {
    h.work += kElementWork;
    // Each string's text once: r may name one long text thousands of times.
    const bool first = right_ids.insert(element_id(e)).second;
    if (!strings) {
      removed.insert(e);
    } else if (first) {
      removed.insert(text_view(h, element_id(e)));
    }
  }
  HeapList* left = find_list(h, l);
  Bytes kept;
  std::vector<std::uint16_t> dropped;
  std::map<std::uint16_t, bool> goes;  // by string id, looked up once each
  for (const ByteView e : left != nullptr ? elements(*left) : std::vector<ByteView>{}) {
    h.work += kElementWork + e.size();
    // r's strings go first, so an element of l naming one of them reads empty.
    const std::uint16_t id = element_id(e);
    bool removes = false;
    if (!strings) {
      removes = removed.count(e) != 0;
    } else if (const auto known = goes.find(id); known != goes.end()) {
      removes = known->second;
    } else {
      const ByteView key = right_ids.count(id) != 0 ? ByteView{} : text_view(h, id);
      removes = goes.emplace(id, removed.count(key) != 0).first->second;
    }
    if (!removes) {
      kept.insert(kept.end(), e.begin(), e.end());
    } else if (strings) {
      dropped.push_back(id);
    }
  }
  if (strings) {
    for (const std::uint16_t id : right_ids) free_string(h, id);
    for (const std::uint16_t id : dropped) free_string(h, id);
  }
  if (left != nullptr) set_bytes(h, *left, std::move(kept));
}

bool list_contains(UsecodeHeap& h, std::uint16_t id, ByteView probe, bool strings) {
  bool found = false;
  if (const HeapList* list = find_list(h, id)) {
    if (strings) {
      const ByteView wanted = text_view(h, element_id(probe));
      // Each string's text is compared once: a list may name one long
      // text thousands of times.
      std::set<std::uint16_t> compared;
      for (const ByteView e : elements(*list)) {
        h.work += kElementWork;
        const std::uint16_t named = element_id(e);
        if (!compared.insert(named).second) continue;
        const ByteView text = text_view(h, named);
        h.work += std::min(text.size(), wanted.size());
        if (std::ranges::equal(text, wanted)) {
          found = true;
          break;
        }
      }
    } else if (probe.size() == list->element_size) {
      h.work += list->bytes.size();
      for (const ByteView e : elements(*list)) found = found || std::ranges::equal(e, probe);
    }
  }
  if (strings) free_string(h, element_id(probe));
  free_list(h, id, strings);
  return found;
}

std::vector<Bytes> string_list_texts(const UsecodeHeap& h, std::uint16_t id) {
  std::vector<Bytes> texts;
  const HeapList* list = h.lists.find(id);
  if (list == nullptr) return texts;
  for (const ByteView e : elements(*list)) texts.push_back(text_of(h, element_id(e)));
  return texts;
}

std::uint64_t string_list_bytes(const UsecodeHeap& h, std::uint16_t id) {
  const HeapList* list = h.lists.find(id);
  if (list == nullptr) return 0;
  std::uint64_t total = 0;
  for (const ByteView e : elements(*list))
    total += sizeof(Bytes) + text_view(h, element_id(e)).size();
  return total;
}

bool charge_event_texts(UsecodeHeap& h, std::uint64_t bytes) {
  if (bytes <= h.event_budget && h.event_bytes <= h.event_budget - bytes) {
    h.event_bytes += bytes;
    return true;
  }
  h.failure = HeapError::EventTextsOverBudget;
  return false;
}

void clear(UsecodeHeap& h) {
  h.strings.clear();
  h.lists.clear();
  h.bytes_held = 0;
}

std::optional<HeapError> take_failure(UsecodeHeap& h) {
  return std::exchange(h.failure, std::nullopt);
}

std::vector<Bytes> list_elements(ByteView bytes, std::uint32_t element_size, std::uint64_t first,
                                 std::uint64_t last) {
  const std::uint64_t count = bytes.size() / std::max<std::uint64_t>(element_size, 1);
  first = std::min(first, count);
  last = std::min(last, count);
  std::vector<Bytes> out;
  for (std::uint64_t i = first; i < last; ++i) {
    const ByteView e = bytes.subspan(i * element_size, element_size);
    out.emplace_back(e.begin(), e.end());
  }
  return out;
}

std::vector<Bytes> strings_of_ids(std::span<const std::uint16_t> ids, const IdMap<Bytes>& strings) {
  std::vector<Bytes> out;
  out.reserve(ids.size());
  for (const std::uint16_t id : ids) {
    const Bytes* s = strings.find(id);
    out.push_back(s != nullptr ? *s : Bytes{});
  }
  return out;
}

}  // namespace heap
