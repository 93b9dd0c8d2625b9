#pragma once
// The orders in which the World model hands out lists of items, so that the
// same World always gives the same list.
//
//   index order    record indices ascending, repeats cut: the order in which
//                  items entered the World
//   search order   512-unit row block (y >> 9), then column block (x >> 9),
//                  then sequence number, all ascending; stable, so equal
//                  keys keep index order

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tqengine/src/world/world.hpp"

namespace search {

// Sorts ascending and cuts runs of equal indices to one.
void unique_ascending(std::vector<std::uint32_t>& indices);
// The same for indices below `record_count`; a long list goes through a
// bitmap of the records instead of a sort, with the same result.
void unique_ascending(std::vector<std::uint32_t>& indices, std::size_t record_count);

// Whether the item at record index i sorts before the one at j in search order.
bool order_key(const World& w, std::uint32_t i, std::uint32_t j);

// What the search-order lists keep: items lying in the world, neither
// removed nor off the map.
inline bool lies_on_map(const Item& it) {
  return it.holder.kind == holder::kWorld && !it.removed && !it.off_map;
}

// Record indices collected by a cell walk, put in search order: those that
// lie on the map, each once. Answers how many it sorted (repeats included),
// for the callers that charge a walk for the sort.
std::size_t records_in_order(const World& w, std::vector<std::uint32_t>& indices);

// The keys a sort into search order makes, kept by a caller that sorts
// many short lists so that each does not make its own.
using OrderKeys = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
// The same for the indices from `from` on, those before left as they are.
std::size_t records_in_order(const World& w, std::vector<std::uint32_t>& indices, std::size_t from,
                             OrderKeys& keys);
// The same as a list of numbers.
std::vector<ItemNumber> numbers_in_order(const World& w, std::span<const std::uint32_t> indices);

// The number of each record index, in list order.
std::vector<ItemNumber> numbers_of(const World& w, std::span<const std::uint32_t> indices);

// (distance, item number) pairs, compared distance first.
using Candidate = std::pair<std::int32_t, ItemNumber>;
// The nearest candidate, and of equally near ones the lowest number.
std::optional<ItemNumber> nearest(std::span<const Candidate> candidates);

// Item numbers ascending.
void number_order(std::vector<ItemNumber>& numbers);

}  // namespace search
