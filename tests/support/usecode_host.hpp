#pragma once
// Script hosts for tests and benchmarks that drive the usecode machine
// without a game: one that answers nothing, and one over plain maps that a
// test fills. Tests derive from them to record or answer what they check.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "tqengine/src/usecode/host.hpp"

namespace support {

// No items, no flags, no neighbours.
class EmptyHost : public UsecodeHost {
 public:
  std::optional<StoredItem> item_record(std::uint16_t) override { return std::nullopt; }
  void set_item_record(std::uint16_t, const StoredItem&) override {}
  std::uint64_t type_flags(std::uint32_t) override { return 0; }
  std::vector<std::uint16_t> actor_search(std::int32_t, std::int32_t, std::int32_t, bool) override {
    return {};
  }
  std::vector<std::uint16_t> items_touching(std::uint16_t, bool, bool) override { return {}; }
  std::vector<std::uint16_t> contents(std::uint16_t) override { return {}; }
  ItemHolder container_of(std::uint16_t) override { return {}; }
};

// Records, type flags, contents and holders from maps; writing a record
// changes only an item already there.
class MapHost : public EmptyHost {
 public:
  std::map<std::uint16_t, StoredItem> items;
  std::map<std::uint32_t, std::uint64_t> flags;                // type-flag word by shape
  std::map<std::uint16_t, std::vector<std::uint16_t>> inside;  // container -> contents
  std::map<std::uint16_t, ItemHolder> holders;

  std::optional<StoredItem> item_record(std::uint16_t item) override {
    const auto it = items.find(item);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  void set_item_record(std::uint16_t item, const StoredItem& record) override {
    const auto it = items.find(item);
    if (it != items.end()) it->second = record;
  }
  std::uint64_t type_flags(std::uint32_t shape) override {
    const auto it = flags.find(shape);
    return it == flags.end() ? 0 : it->second;
  }
  std::vector<std::uint16_t> contents(std::uint16_t container) override {
    const auto it = inside.find(container);
    return it == inside.end() ? std::vector<std::uint16_t>{} : it->second;
  }
  ItemHolder container_of(std::uint16_t item) override {
    const auto it = holders.find(item);
    return it == holders.end() ? ItemHolder{} : it->second;
  }
};

}  // namespace support
