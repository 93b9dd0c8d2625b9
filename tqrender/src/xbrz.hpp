#pragma once
// The xBRZ pixel-art scaler for factors 2 to 6 on RGBA pixels, written from
// the published algorithm with its alpha-aware colour distance and its
// reference settings.
//
// Outline: every 2x2 block of source pixels is judged first: when one of
// its diagonals holds clearly more similar colours than the other, the two
// corners on the far side of that edge are marked for blending (normal, or
// dominant when the difference is large). Each source pixel then becomes a
// factor x factor block of its own colour, and each marked corner of it is
// blended toward its most similar neighbour along a line of the right slope
// (shallow, steep, both, 45 degrees) or, for an isolated corner, rounded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace xbrz {

constexpr std::uint32_t kMinFactor = 2;
constexpr std::uint32_t kMaxFactor = 6;

// Leaves new elements uninitialised, so that a result is not zero-filled
// by one thread before the worker threads write it, and each worker is the
// first to touch the pages of its own rows.
template <class T>
struct UninitAllocator {
  using value_type = T;
  UninitAllocator() = default;
  template <class U>
  constexpr UninitAllocator(const UninitAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>{}.deallocate(p, n); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const UninitAllocator& /*a*/, const UninitAllocator& /*b*/) {
    return true;
  }
};

// RGBA bytes, every one of them written by the scaler.
using Scaled = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;

// Scales width x height RGBA pixels by a factor of 2 to 6. Rows are split
// among up to `max_threads` threads (0: as many as the machine has) when the
// picture is large enough for that to pay; the result does not depend on
// the split. Empty input, or a factor outside 2 to 6, gives an empty result.
Scaled scale(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor,
             unsigned max_threads = 0);

// The same into `out`, which must hold exactly the result; false, with
// `out` untouched, when it does not or the input is refused as above.
bool scale_into(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor,
                MutableByteView out, unsigned max_threads = 0);

}  // namespace xbrz
