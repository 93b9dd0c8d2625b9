/*
 * Carries out the instructions that work on heap strings and lists, which scripts hold as 16-bit
 * ids on the stack or in locals. Each handler takes its ids and values from the stack or from a
 * local named by a signed byte operand, lets the heap do the work, and pushes an id, a truth word,
 * a pointer or element bytes where there is a result. Stack errors and refused joins end in a
 * failed step. Handlers templated on `Strings` pass that flag to the heap to tell lists of strings
 * from plain lists, and the table at the end picks the variant by opcode.
 */
#include "tqengine/src/usecode/vm/exec_heap.hpp"

#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/intrinsics/pointers.hpp"

namespace exec {

namespace {

using std::uint16_t;
using std::uint32_t;

uint16_t local_id(const Exec& x) { return stack::local_word(x.s, x.i8(0)); }

// Element 0 is the value pushed first, the deepest bytes.
Step create_list(Exec& x) {
  const uint32_t size = x.b8(0);
  const uint32_t count = x.b8(1);
  auto popped = stack::pop(x.s, size * count);
  if (!popped) return x.fail(popped.error());
  HeapList list{{}, size};
  list.bytes.reserve(popped->size());
  // The last value pushed sits at the lowest address, so the elements are copied from the far end
  // back. With size 2 and count 3, the offsets taken are 4, 2, then 0.
  for (uint32_t i = count; i-- > 0;) {
    const auto from = popped->begin() + static_cast<std::ptrdiff_t>(i * size);
    list.bytes.insert(list.bytes.end(), from, from + size);
  }
  return x.pushed_word(heap::new_list(x.vm.heap, std::move(list)));
}

// Index 0 names no element.
Step assign_element(Exec& x) {
  uint16_t index = 0;
  if (!x.pop_word(index)) return x.underflow();
  auto value = stack::pop(x.s, x.b8(1));
  if (!value) return x.fail(value.error());
  // Tested only after the value is popped, so an ignored assignment still takes both operands off
  // the stack.
  if (index == 0) return Step::Next;
  // A nonzero third operand marks the value as a string id: the list gets the id of a duplicate,
  // low byte first, so 0x0123 is stored as 0x23, 0x01.
  if (x.b8(2) != 0) {
    const uint16_t copy = heap::dup_string(x.vm.heap, heap::element_id(*value));
    *value = {static_cast<uint8_t>(copy), static_cast<uint8_t>(copy >> 8)};
  }
  // Scripts count elements from 1 and the heap from 0, so index 1 reaches element 0.
  heap::set_list_element(x.vm.heap, local_id(x), index - 1u, *value);
  return Step::Next;
}

// A found element pushes its own bytes, whatever `size` says; only a
// missing one pushes `size` zero bytes.
Step push_element(Exec& x) {
  uint16_t index = 0;
  uint16_t list = 0;
  if (!x.pop_word(index) || !x.pop_word(list)) return x.underflow();
  const auto element = index == 0 ? std::nullopt : heap::list_element(x.vm.heap, list, index - 1u);
  // For string elements the script gets a duplicate, not the list's own id; a missing element
  // duplicates id 0.
  if (x.b8(1) != 0) {
    return x.pushed_word(heap::dup_string(x.vm.heap, element ? heap::element_id(*element) : 0));
  }
  const Bytes value = element ? *element : Bytes(x.b8(0), 0);
  const auto pushed = stack::push(x.s, value);
  return pushed ? Step::Next : x.fail(pushed.error());
}

// The right operand is on top, so it is popped first.
bool pop_pair(Exec& x, uint16_t& l, uint16_t& r) { return x.pop_word(r) && x.pop_word(l); }

// A join the heap refuses (an object past its cap, or the heap past its
// budget) fails the process, as every other refusal of the heap does.
Step joined(Exec& x, const Result<Unit, HeapError>& done, uint16_t l) {
  if (!done) return x.fail(std::string(heap::message(done.error())));
  return x.pushed_word(l);
}

Step concat(Exec& x) {
  uint16_t l = 0;
  uint16_t r = 0;
  if (!pop_pair(x, l, r)) return x.underflow();
  return joined(x, heap::concat_strings(x.vm.heap, l, r), l);
}

// The left list's id goes back on the stack as the result, so chained appends keep extending the
// same list.
template <bool Strings>
Step append(Exec& x) {
  uint16_t l = 0;
  uint16_t r = 0;
  if (!pop_pair(x, l, r)) return x.underflow();
  return joined(x, heap::append_list(x.vm.heap, l, r, Strings), l);
}

template <bool Strings>
Step remove(Exec& x) {
  uint16_t l = 0;
  uint16_t r = 0;
  if (!pop_pair(x, l, r)) return x.underflow();
  heap::remove_list_elements(x.vm.heap, l, r, Strings);
  return x.pushed_word(l);
}

Step strings_equal(Exec& x) {
  uint16_t l = 0;
  uint16_t r = 0;
  if (!pop_pair(x, l, r)) return x.underflow();
  return x.pushed_word(heap::strings_equal(x.vm.heap, l, r) ? 1 : 0);
}

// The list id is on top with the probe's bytes below it; the first operand gives the probe's
// length.
Step in_list(Exec& x) {
  uint16_t list = 0;
  if (!x.pop_word(list)) return x.underflow();
  const auto probe = stack::pop(x.s, x.b8(0));
  if (!probe) return x.fail(probe.error());
  return x.pushed_word(heap::list_contains(x.vm.heap, list, *probe, x.b8(1) != 0) ? 1 : 0);
}

Step push_string_copy(Exec& x) { return x.pushed_word(heap::dup_string(x.vm.heap, local_id(x))); }

template <bool Strings>
Step push_list_copy(Exec& x) {
  return x.pushed_word(heap::copy_list(x.vm.heap, local_id(x), Strings));
}

Step free_local_string(Exec& x) {
  heap::free_string(x.vm.heap, local_id(x));
  return Step::Next;
}

template <bool Strings>
Step free_local_list(Exec& x) {
  heap::free_list(x.vm.heap, local_id(x), Strings);
  return Step::Next;
}

// The id at sp + offset, not popped; outside the stack it reads 0.
uint16_t id_above_sp(const Exec& x) { return stack::word_at(x.s, std::int64_t{x.s.sp} + x.b8(0)); }

// Only the heap object is released: the id's word stays on the stack and sp does not move.
Step free_string_above_sp(Exec& x) {
  heap::free_string(x.vm.heap, id_above_sp(x));
  return Step::Next;
}

template <bool Strings>
Step free_list_above_sp(Exec& x) {
  heap::free_list(x.vm.heap, id_above_sp(x), Strings);
  return Step::Next;
}

Step push_string_pointer(Exec& x) {
  return x.pushed_dword(pointer::make(pointer::kHeapString, local_id(x)));
}

// Replaces a 2-byte id with a 4-byte pointer, so the stack grows by 2 bytes; the string itself is
// not copied.
Step string_to_pointer(Exec& x) {
  uint16_t id = 0;
  if (!x.pop_word(id)) return x.underflow();
  return x.pushed_dword(pointer::make(pointer::kHeapString, id));
}

// An argument the callee owns: the local is replaced by a copy of its object.
Step copy_parameter(Exec& x) {
  const uint16_t id = local_id(x);
  uint16_t copy = 0;
  // Kind 1 is a string and 2 a list of strings; any other value is copied as a plain list.
  switch (x.b8(1)) {
    case 1: copy = heap::dup_string(x.vm.heap, id); break;
    case 2: copy = heap::copy_list(x.vm.heap, id, true); break;
    default: copy = heap::copy_list(x.vm.heap, id, false); break;
  }
  stack::set_local_word(x.s, x.i8(0), copy);
  return Step::Next;
}

// The two variants of a pair do not come in a fixed order: 0x63 is the string form of its pair,
// but 0x66 is the plain one.
constexpr OpEntry kHeapOps[] = {
    {0x09, assign_element},
    {0x0E, create_list},
    {0x16, concat},
    {0x17, append<false>},
    {0x19, append<true>},
    {0x1A, remove<true>},
    {0x1B, remove<false>},
    {0x26, strings_equal},
    {0x38, in_list},
    {0x41, push_string_copy},
    {0x42, push_list_copy<false>},
    {0x43, push_list_copy<true>},
    {0x44, push_element},
    {0x62, free_local_string},
    {0x63, free_local_list<true>},
    {0x64, free_local_list<false>},
    {0x65, free_string_above_sp},
    {0x66, free_list_above_sp<false>},
    {0x67, free_list_above_sp<true>},
    {0x69, push_string_pointer},
    {0x6B, string_to_pointer},
    {0x6C, copy_parameter},
};

}  // namespace

std::span<const OpEntry> heap_ops() { return kHeapOps; }

}  // namespace exec
