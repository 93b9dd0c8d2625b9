#pragma once
// Objects under 16-bit ids, with a bitmap of the live ids beside the map and
// a second one of its full words, so that the search for a free id passes
// 64 live ids a step and 4,096 a step where they are all live: a script
// that fills an id space but one cannot make each allocation walk the
// whole of it.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>

template <class T>
class IdMap {
 public:
  T* find(std::uint16_t id) {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
  }
  const T* find(std::uint16_t id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
  }
  T& at(std::uint16_t id) { return items_.at(id); }
  const T& at(std::uint16_t id) const { return items_.at(id); }
  // Made empty when missing.
  T& operator[](std::uint16_t id) {
    std::uint64_t& word = live_[id >> 6];
    word |= std::uint64_t{1} << (id & 63);
    if (word == kAllLive) full_[id >> 12] |= std::uint64_t{1} << ((id >> 6) & 63);
    return items_[id];
  }
  bool contains(std::uint16_t id) const { return (live_[id >> 6] >> (id & 63)) & 1; }
  std::size_t count(std::uint16_t id) const { return contains(id) ? 1 : 0; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  void erase(std::uint16_t id) {
    live_[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
    full_[id >> 12] &= ~(std::uint64_t{1} << ((id >> 6) & 63));
    items_.erase(id);
  }
  void clear() {
    items_.clear();
    live_.fill(0);
    full_.fill(0);
  }

  // The first id from `from` on, wrapping from 65535 to 1, that holds
  // nothing; none when every id from 1 to 65535 is live. 0 is never given.
  std::optional<std::uint16_t> first_free(std::uint16_t from) const {
    if (from == 0) from = 1;
    if (const auto id = first_clear(from, 0xFFFF)) return id;
    if (from > 1) return first_clear(1, from - 1);
    return std::nullopt;
  }

 private:
  static constexpr std::uint64_t kAllLive = ~std::uint64_t{0};
  static constexpr std::uint32_t kWords = 1024;

  // The first clear bit in [lo, hi].
  std::optional<std::uint16_t> first_clear(std::uint32_t lo, std::uint32_t hi) const {
    std::uint32_t id = lo;
    while (id <= hi) {
      const std::uint64_t clear_from_id = ~live_[id >> 6] >> (id & 63);
      if (clear_from_id != 0) {
        const std::uint32_t found =
            id + static_cast<std::uint32_t>(std::countr_zero(clear_from_id));
        if (found > hi) return std::nullopt;
        return static_cast<std::uint16_t>(found);
      }
      const auto word = first_open_word((id >> 6) + 1);
      if (!word) return std::nullopt;
      id = *word << 6;
    }
    return std::nullopt;
  }

  // The first word from `from` on that has a clear bit.
  std::optional<std::uint32_t> first_open_word(std::uint32_t from) const {
    for (std::uint32_t group = from >> 6; group < kWords / 64; ++group) {
      std::uint64_t open = ~full_[group];
      if (group == from >> 6) open &= kAllLive << (from & 63);
      if (open != 0) return group * 64 + static_cast<std::uint32_t>(std::countr_zero(open));
    }
    return std::nullopt;
  }

  std::unordered_map<std::uint16_t, T> items_;
  std::array<std::uint64_t, kWords> live_{};
  std::array<std::uint64_t, kWords / 64> full_{};  // bit w: live_[w] is all live
};
