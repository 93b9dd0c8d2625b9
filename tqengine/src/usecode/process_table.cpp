/*
 * Keeps the slots, their append numbers and two indexes in step: the place of each pid's first
 * slot, and the unfinished slots by item and type. Places shift when slots are erased, so the pid
 * index is then rebuilt. The live index is keyed by append number, so slots that merely move need
 * no change there.
 */
#include "tqengine/src/usecode/process_table.hpp"

ProcessStack* Process::stack() const {
  const auto* s = std::get_if<std::unique_ptr<ProcessStack>>(&body);
  return s != nullptr ? s->get() : nullptr;
}

TimerBody* Process::timer() { return std::get_if<TimerBody>(&body); }

bool Process::runnable() const { return !finished && wait_kind == 0 && stack() != nullptr; }

namespace {

// One entry for every 16-bit value, so a pid can index the places without a range check.
constexpr std::size_t kPids = 0x10000;

}  // namespace

std::optional<std::size_t> ProcessTable::index_of(std::uint16_t pid) const {
  if (place_.empty() || place_[pid] == kNone) return std::nullopt;
  return place_[pid];
}

// The pointer leads into the slot vector; adding or erasing slots can invalidate it.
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
  const std::uint64_t seq = next_seq_++;
  if (!p.finished) live_.add(seq, p.pid, p.item, p.type);
  seqs_.push_back(seq);
  slots_.push_back(std::move(p));
}

void ProcessTable::mark_finished(std::size_t i) {
  Process& p = slots_[i];
  // A second call must stop here, or the live count would drop twice for one slot.
  if (p.finished) return;
  p.finished = true;
  live_.remove(seqs_[i], p.item, p.type);
}

void ProcessTable::retag(std::size_t i, std::uint16_t item, std::uint16_t type) {
  Process& p = slots_[i];
  if (!p.finished) {
    // Removal needs the old item and type, so the slot's fields change only afterwards. Reusing
    // the append number keeps its position in table order.
    live_.remove(seqs_[i], p.item, p.type);
    live_.add(seqs_[i], p.pid, item, type);
  }
  p.item = item;
  p.type = type;
}

void ProcessTable::clear() {
  // This walks the slots to find which pids to reset, so it must come before they are cleared.
  forget_all();
  slots_.clear();
  seqs_.clear();
  live_.clear();
}

std::size_t ProcessTable::erase(const std::vector<bool>& gone) {
  // Done while the slots to be erased still hold their pids; afterwards their entries could not be
  // found.
  forget_all();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (gone[i]) {
      if (!slots_[i].finished) live_.remove(seqs_[i], slots_[i].item, slots_[i].type);
      continue;
    }
    if (kept != i) {
      // Survivors close up in order: if only slot 1 of three goes, slot 2 moves to place 1 and
      // `kept` ends at 2.
      slots_[kept] = std::move(slots_[i]);
      seqs_[kept] = seqs_[i];
    }
    ++kept;
  }
  const std::size_t removed = slots_.size() - kept;
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(kept), slots_.end());
  seqs_.resize(kept);
  reindex();
  return removed;
}

void ProcessTable::forget_all() {
  if (place_.empty()) return;
  for (const Process& p : slots_) place_[p.pid] = kNone;
}

void ProcessTable::reindex() {
  if (place_.empty()) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    std::uint32_t& at = place_[slots_[i].pid];
    // The first slot with a pid wins. When it has been erased, the next one with the same pid
    // takes over.
    if (at == kNone) at = static_cast<std::uint32_t>(i);
  }
}
