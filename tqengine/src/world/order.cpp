/*
 * Puts lists of record indices, item numbers and distance candidates into fixed orders, so equal
 * input gives equal output. Index order is made by a sort or a bitmap, whichever should cost less.
 * Search order packs position block, sequence and record index into integer pairs, sorts those,
 * and reads the indices back out of them. Turning indices into item numbers comes last, because
 * the sort needs the records.
 */
#include "tqengine/src/world/order.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace search {

void unique_ascending(std::vector<std::uint32_t>& indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

// Every index must be below `record_count`, as the marks are written unchecked. With 65536 records
// there are 1024 words, so 100 indices are sorted and 128 go through the bitmap.
void unique_ascending(std::vector<std::uint32_t>& indices, std::size_t record_count) {
  // Sorting n indices costs about n log n; marking them costs n plus a scan
  // of record_count / 64 words.
  if (indices.size() < 64 || indices.size() * 8 < record_count / 64) {
    unique_ascending(indices);
    return;
  }
  std::vector<std::uint64_t> marks((record_count + 63) / 64);
  for (const std::uint32_t i : indices) marks[i >> 6] |= std::uint64_t{1} << (i & 63);
  indices.clear();
  for (std::size_t word = 0; word < marks.size(); ++word) {
    // Takes the lowest set bit and then clears it. Index 130 was marked as bit 2 of word 2 and
    // comes back as 2 * 64 + 2.
    for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
      indices.push_back(
          static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
  }
}

bool order_key(const World& w, std::uint32_t i, std::uint32_t j) {
  const Item& p = w.item(i);
  const Item& q = w.item(j);
  // The shift rounds down, so y = -1 falls in row -1 and not in row 0 with 0 to 511.
  const std::int32_t py = p.stored.y >> 9, qy = q.stored.y >> 9;
  if (py != qy) return py < qy;
  const std::int32_t px = p.stored.x >> 9, qx = q.stored.x >> 9;
  if (px != qx) return px < qx;
  return p.sequence < q.sequence;
}

std::size_t records_in_order(const World& w, std::vector<std::uint32_t>& indices) {
  OrderKeys keys;
  return records_in_order(w, indices, 0, keys);
}

std::size_t records_in_order(const World& w, std::vector<std::uint32_t>& indices, std::size_t from,
                             OrderKeys& keys) {
  // `from` must not exceed the list's size, or the unsigned difference wraps. A lone index needs
  // no sort but must still lie on the map.
  if (indices.size() - from < 2) {
    if (indices.size() > from && !lies_on_map(w.item(indices[from]))) indices.resize(from);
    return 0;
  }
  // Sorted on keys made once, the search order's then the record's, where
  // a comparison would read the items' fields again each time.
  auto biased = [](std::int32_t v) {
    return std::uint64_t{static_cast<std::uint32_t>(v) ^ 0x80000000u};
  };
  keys.clear();
  keys.reserve(indices.size() - from);
  for (std::size_t k = from; k < indices.size(); ++k) {
    const std::uint32_t i = indices[k];
    const Item& it = w.item(i);
    if (!lies_on_map(it)) continue;
    // Row sits above column and sequence above record index, so comparing the pairs compares all
    // four in turn. The index in the low half breaks ties and is read back after the sort.
    keys.emplace_back(biased(it.stored.y >> 9) << 32 | biased(it.stored.x >> 9),
                      biased(it.sequence) << 32 | i);
  }
  std::sort(keys.begin(), keys.end());
  indices.resize(from);
  for (const auto& key : keys) {
    const auto i = static_cast<std::uint32_t>(key.second);
    // Repeats of an index have identical keys and so stand side by side; comparing with the last
    // one kept removes them.
    if (indices.size() == from || indices.back() != i) indices.push_back(i);
  }
  return keys.size();
}

std::vector<ItemNumber> numbers_in_order(const World& w, std::span<const std::uint32_t> indices) {
  std::vector<std::uint32_t> kept(indices.begin(), indices.end());
  records_in_order(w, kept);
  return numbers_of(w, kept);
}

std::vector<ItemNumber> numbers_of(const World& w, std::span<const std::uint32_t> indices) {
  std::vector<ItemNumber> out;
  out.reserve(indices.size());
  for (const std::uint32_t i : indices) out.push_back(w.numbers()[i]);
  return out;
}

// Pairs compare by distance and then number, so (5, 280) wins over (5, 300).
std::optional<ItemNumber> nearest(std::span<const Candidate> candidates) {
  if (candidates.empty()) return std::nullopt;
  return std::min_element(candidates.begin(), candidates.end())->second;
}

void number_order(std::vector<ItemNumber>& numbers) { std::sort(numbers.begin(), numbers.end()); }

}  // namespace search
