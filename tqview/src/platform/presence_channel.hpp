#pragma once
// What the main thread tells the presence thread: a snapshot of the
// player's state, carried by an unbounded channel that never blocks the
// sender. The channel is shared by the two threads and nothing else is.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

struct PresenceSnapshot {
  std::uint16_t map = 0;
  std::uint16_t hit_points = 0;      // the game's signed value, as its 16 bits
  std::uint16_t hit_points_max = 0;  // 2 × strength
  std::uint16_t mana = 0;            // the game's signed value, as its 16 bits
  std::uint16_t mana_max = 0;        // 2 × intelligence
  std::uint8_t kind = 255;           // 0 exploring to 6 dead; 255 shows nothing

  bool operator==(const PresenceSnapshot&) const = default;
};

namespace presence {

constexpr std::uint8_t kNothing = 255;

// Two snapshots that show the same: both nothing, or the same kind and
// numbers (what a snapshot of nothing carries besides does not matter).
bool same(const PresenceSnapshot& a, const PresenceSnapshot& b);

class Channel {
 public:
  struct Taken {
    std::optional<PresenceSnapshot> newest;
    bool closed = false;  // set only once nothing is left to take
  };

  // Dropped once the channel is closed or its reader has finished.
  void push(const PresenceSnapshot& snapshot);
  void close();
  // Waits up to `wait` for a snapshot, then takes every one queued and
  // keeps the newest.
  Taken take(std::chrono::milliseconds wait);
  // The reader's last word; pushes are dropped from then on.
  void finish();
  bool wait_finished(std::chrono::milliseconds wait);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PresenceSnapshot> queue_;
  bool closed_ = false;
  bool finished_ = false;
};

}  // namespace presence
