/*
 * Checks an item's position, shape and frame against the saved form it is headed for, and words
 * the reason when one does not fit. The checks stop at the first field that fails, so each item
 * yields one reason. Callers gather the reasons in a Refusals, which turns them into a single
 * message.
 */
#include "tqengine/src/persist/limits.hpp"

#include <fmt/format.h>

namespace persist {

namespace {

constexpr std::int64_t kWordMax = 65535;
constexpr std::int64_t kByteMax = 255;

std::optional<std::string> outside(const char* field, std::int64_t value, std::int64_t top) {
  if (value >= 0 && value <= top) return std::nullopt;
  return fmt::format("{} {} does not fit a saved record (0 to {})", field, value, top);
}

}  // namespace

std::string describe(ItemNumber n, const StoredItem& s) {
  return fmt::format("item {} (shape {} at {}, {}, {})", n, s.shape, s.x, s.y, s.z);
}

std::optional<std::string> out_of_range(const StoredItem& s, RecordForm form) {
  // An x of 300 passes for an item lying in the world but is refused for a contained one, where
  // 255 is the top.
  const std::int64_t place = form == RecordForm::kContained ? kByteMax : kWordMax;
  const std::int64_t frame = form == RecordForm::kNpcWithRecord ? kWordMax : kByteMax;
  if (auto why = outside("x", s.x, place)) return why;
  if (auto why = outside("y", s.y, place)) return why;
  if (auto why = outside("z", s.z, kByteMax)) return why;
  if (auto why = outside("shape", s.shape, kWordMax)) return why;
  return outside("frame", s.frame, frame);
}

std::optional<std::string> cache_cannot_hold(const StoredItem& s, RecordForm form) {
  if (auto why = out_of_range(s, form)) return why;
  if (s.shape == 0) return std::string("shape 0 marks a free slot in the object cache");
  return std::nullopt;
}

void Refusals::add(std::string why) {
  // Later reasons are dropped and only raise the count, so three refusals read as the first reason
  // "(and 2 more items that cannot be saved)".
  if (!first_) first_ = std::move(why);
  ++count_;
}

void Refusals::add(ItemNumber n, const StoredItem& s, const std::string& why) {
  add(fmt::format("{}: {}", describe(n, s), why));
}

std::optional<std::string> Refusals::text() const {
  if (!first_) return std::nullopt;
  if (count_ == 1) return first_;
  return fmt::format("{} (and {} more {} that cannot be saved)", *first_, count_ - 1,
                     count_ == 2 ? "item" : "items");
}

}  // namespace persist
