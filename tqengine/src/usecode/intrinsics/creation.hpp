#pragma once
// Intrinsics that make and destroy items and move them through the
// ethereal stack, where an item waits off the map while a script decides
// where it goes. Every item that leaves the stack into the world or a
// container gets its justMoved event at once.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics {

// Destroys everything inside the container, each item's own contents
// before the item; the container stays. Walks with a list of its own, at
// most 64 containers deep, so a containment cycle cannot exhaust the stack.
void destroy_contents(IntrinsicCall& call, std::uint16_t container);

namespace creation {

std::int32_t create(IntrinsicCall& call);
std::int32_t legal_create_at_coords(IntrinsicCall& call);
std::int32_t legal_create_at_point(IntrinsicCall& call);
// Writes 0 through its output first; a refused item is destroyed again.
std::int32_t legal_create_in_cont(IntrinsicCall& call);
std::int32_t push(IntrinsicCall& call);
std::int32_t pop(IntrinsicCall& call);
std::int32_t pop_to_coords(IntrinsicCall& call);
std::int32_t pop_to_container(IntrinsicCall& call);
std::int32_t destroy(IntrinsicCall& call);
std::int32_t destroy_contents(IntrinsicCall& call);

}  // namespace creation
}  // namespace intrinsics
