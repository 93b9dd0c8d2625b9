#include "tqengine/src/usecode/process_table.hpp"

ProcessStack* Process::stack() const {
  const auto* s = std::get_if<std::unique_ptr<ProcessStack>>(&body);
  return s != nullptr ? s->get() : nullptr;
}

TimerBody* Process::timer() { return std::get_if<TimerBody>(&body); }

bool Process::runnable() const { return !finished && wait_kind == 0 && stack() != nullptr; }

namespace {

constexpr std::size_t kPids = 0x10000;

}  // namespace

std::optional<std::size_t> ProcessTable::index_of(std::uint16_t pid) const {
  if (place_.empty() || place_[pid] == kNone) return std::nullopt;
  return place_[pid];
}

Process* ProcessTable::find(std::uint16_t pid) {
  const auto i = index_of(pid);
  return i ? &slots_[*i] : nullptr;
}

const Process* ProcessTable::find(std::uint16_t pid) const {
  const auto i = index_of(pid);
  return i ? &slots_[*i] : nullptr;
}

void ProcessTable::push_back(Process p) {
  if (place_.empty()) place_.assign(kPids, kNone);
  // A pid already present keeps pointing at its earlier slot.
  if (place_[p.pid] == kNone) place_[p.pid] = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(std::move(p));
}

void ProcessTable::clear() {
  forget_all();
  slots_.clear();
}

void ProcessTable::forget_all() {
  if (place_.empty()) return;
  for (const Process& p : slots_) place_[p.pid] = kNone;
}

void ProcessTable::reindex() {
  if (place_.empty()) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    std::uint32_t& at = place_[slots_[i].pid];
    if (at == kNone) at = static_cast<std::uint32_t>(i);
  }
}
