/*
 * Passes snapshots between two threads through a queue and two flags, all guarded by one mutex.
 * One condition variable serves both waits: push() and close() wake take(), and finish() wakes
 * wait_finished().
 */
#include "tqview/src/platform/presence_channel.hpp"

namespace presence {

bool same(const PresenceSnapshot& a, const PresenceSnapshot& b) {
  if (a.kind == kNothing && b.kind == kNothing) return true;
  return a == b;
}

void Channel::push(const PresenceSnapshot& snapshot) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_ || finished_) return;
    queue_.push_back(snapshot);
  }
  changed_.notify_all();
}

void Channel::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

Channel::Taken Channel::take(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return !queue_.empty() || closed_; });
  Taken taken;
  // Snapshots queued before a close are still delivered, with closed left false; the following
  // take() then reports closed at once. A plain timeout returns neither.
  if (!queue_.empty()) {
    taken.newest = queue_.back();
    queue_.clear();
  } else {
    taken.closed = closed_;
  }
  return taken;
}

void Channel::finish() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    queue_.clear();
  }
  changed_.notify_all();
}

bool Channel::wait_finished(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, wait, [&] { return finished_; });
}

}  // namespace presence
