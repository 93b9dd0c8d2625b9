/*
 * Keeps the request queue as a vector with a moving front, beside two tallies of the targets named
 * by its hits and dead-flag changes. Every entry is counted in when it is added and out when it
 * leaves, so the lookups agree with the queue. A tick takes the list, walks it, and may hand the
 * rest back through put_back.
 */
#include "tqengine/src/usecode/requests.hpp"

#include <utility>

namespace {

void tally(std::map<std::uint16_t, std::uint32_t>& counts, std::uint16_t key, bool in) {
  if (in) {
    ++counts[key];
    return;
  }
  // An entry goes when its count reaches zero, because the pending queries ask only whether the
  // key exists. Two hits on item 9 need two removals before it stops being pending.
  const auto it = counts.find(key);
  if (it != counts.end() && --it->second == 0) counts.erase(it);
}

}  // namespace

ScriptRequestList::ScriptRequestList(std::initializer_list<ScriptRequest> requests) {
  for (const ScriptRequest& r : requests) push_back(r);
}

ScriptRequestList::ScriptRequestList(const std::vector<ScriptRequest>& requests) {
  for (const ScriptRequest& r : requests) push_back(r);
}

void ScriptRequestList::push_back(ScriptRequest request) {
  count(request, true);
  // Storage that would grow drops the carried-out front first: a list the
  // game keeps holding stores at most twice the most requests it held.
  if (first_ != 0 && entries_.size() == entries_.capacity()) {
    // begin() depends on first_, so first_ is reset only after the erase.
    entries_.erase(entries_.begin(), begin());
    first_ = 0;
  }
  entries_.push_back(std::move(request));
}

void ScriptRequestList::clear() {
  entries_.clear();
  first_ = 0;
  held_ = 0;
  hit_targets_.clear();
  dead_flags_.clear();
}

void ScriptRequestList::count(const ScriptRequest& request, bool in) {
  if (const auto* hit = std::get_if<ScriptRequest::Hit>(&request.body)) {
    tally(hit_targets_, hit->target, in);
  } else if (const auto* dead = std::get_if<ScriptRequest::SetDead>(&request.body)) {
    tally(dead_flags_, dead->npc, in);
  }
}

void ScriptRequestList::hold_after(std::size_t done) {
  const std::size_t out = std::min(done, size());
  for (std::size_t i = first_; i < first_ + out; ++i) count(entries_[i], false);
  first_ += out;
  if (first_ == entries_.size()) {
    entries_.clear();
    first_ = 0;
  }
  held_ = size();
}

void ScriptRequestList::append_all(ScriptRequestList later) {
  for (std::size_t i = later.first_; i < later.entries_.size(); ++i)
    push_back(std::move(later.entries_[i]));
}

ScriptRequestList ScriptRequestList::take_unheld() {
  if (held_ == 0) return std::exchange(*this, {});
  ScriptRequestList out;
  const std::size_t keep = first_ + held_;
  for (std::size_t i = keep; i < entries_.size(); ++i) {
    // Counted out before the move, while the body is still whole; push_back counts it into the
    // other list.
    count(entries_[i], false);
    out.push_back(std::move(entries_[i]));
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(keep), entries_.end());
  return out;
}

namespace requests {

ScriptRequestList take(ScriptRequestList& list) { return std::exchange(list, {}); }

ScriptRequestList take_left_over(ScriptRequestList& list) { return list.take_unheld(); }

// If four requests were taken, the walk stopped at index 2 and three more arrived since, the list
// ends with five, the first two held.
void put_back(ScriptRequestList& list, ScriptRequestList taken, std::size_t from) {
  ScriptRequestList later = take(list);
  taken.hold_after(from);
  taken.append_all(std::move(later));
  list = std::move(taken);
}

}  // namespace requests
