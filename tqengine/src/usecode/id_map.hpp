#pragma once
// Objects under 16-bit ids, with a bitmap of the live ids beside the map so
// that the search for a free id passes 64 live ids a step: a script that
// fills an id space cannot make each allocation walk the whole of it.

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
    live_[id >> 6] |= std::uint64_t{1} << (id & 63);
    return items_[id];
  }
  bool contains(std::uint16_t id) const { return (live_[id >> 6] >> (id & 63)) & 1; }
  std::size_t count(std::uint16_t id) const { return contains(id) ? 1 : 0; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  void erase(std::uint16_t id) {
    live_[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
    items_.erase(id);
  }
  void clear() {
    items_.clear();
    live_.fill(0);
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
  // The first clear bit in [lo, hi].
  std::optional<std::uint16_t> first_clear(std::uint32_t lo, std::uint32_t hi) const {
    for (std::uint32_t id = lo; id <= hi; id = (id | 63) + 1) {
      const std::uint32_t rest = 64 - (id & 63);  // bits of this word from id up
      const auto ones = static_cast<std::uint32_t>(std::countr_one(live_[id >> 6] >> (id & 63)));
      if (ones < rest) {
        if (id + ones > hi) return std::nullopt;
        return static_cast<std::uint16_t>(id + ones);
      }
    }
    return std::nullopt;
  }

  std::unordered_map<std::uint16_t, T> items_;
  std::array<std::uint64_t, 1024> live_{};
};
