#pragma once
// Holder chains: from an item up through what holds it. Every chain walk
// stops at the first number that is not found, at the first item whose holder
// kind does not continue it, or after 64 steps, whichever comes first; its
// answer is the last number reached.

#include <cstdint>
#include <optional>

#include "tqengine/src/world/world.hpp"

namespace world {

constexpr int kMaxChainSteps = 64;

// Kind 0 both for an item lying in the world and for an absent number.
ItemHolder holder_of(const World& w, ItemNumber item);
// The outermost holder of any kind; the item itself when it lies in the world.
ItemNumber root_holder(const World& w, ItemNumber item);
// The outermost container, following only "inside a container" links.
ItemNumber outermost_container(const World& w, ItemNumber item);
bool is_off_map(const World& w, ItemNumber item);
// The item's box moved to its outermost container's position.
std::optional<WorldBox> box_in_world(const World& w, ItemNumber n);

}  // namespace world
