#pragma once
// Releasing the script processes that wait on given process ids. The world
// model knows nothing of the script machine: the table is any range of slots
// with the fields read here (pid, finished, result, wait_kind, awaited_pid,
// copy_result, return_register), and the machine instantiates it with its own
// process slots.

#include <cstdint>
#include <span>

namespace world {

constexpr std::uint16_t kWaitsOnProcess = 1;

// For each id in order: the first slot with that pid is finished with result
// 0, and every slot waiting on that id stops waiting with result 0 (and a
// return register of 0 when it was waiting for the value).
template <class Slots>
void release_waiters(std::span<const std::uint16_t> pids, Slots& table) {
  for (const std::uint16_t pid : pids) {
    for (auto& slot : table) {
      if (slot.pid != pid) continue;
      slot.finished = true;
      slot.result = 0;
      break;
    }
    for (auto& slot : table) {
      if (slot.wait_kind != kWaitsOnProcess || slot.awaited_pid != pid) continue;
      slot.wait_kind = 0;
      slot.result = 0;
      if (slot.copy_result) {
        slot.copy_result = false;
        slot.return_register = 0;
      }
    }
  }
}

}  // namespace world
