#include "tqengine/src/usecode/requests.hpp"

#include <utility>

ScriptRequestList::ScriptRequestList(std::initializer_list<ScriptRequest> requests) {
  for (const ScriptRequest& r : requests) push_back(r);
}

ScriptRequestList::ScriptRequestList(const std::vector<ScriptRequest>& requests) {
  for (const ScriptRequest& r : requests) push_back(r);
}

void ScriptRequestList::push_back(ScriptRequest request) {
  if (const auto* hit = std::get_if<ScriptRequest::Hit>(&request.body)) {
    hit_targets_.insert(hit->target);
  } else if (const auto* dead = std::get_if<ScriptRequest::SetDead>(&request.body)) {
    dead_flags_.insert(dead->npc);
  }
  entries_.push_back(std::move(request));
}

void ScriptRequestList::clear() {
  entries_.clear();
  hit_targets_.clear();
  dead_flags_.clear();
}

namespace requests {

ScriptRequestList take(ScriptRequestList& list) { return std::exchange(list, {}); }

void put_back(ScriptRequestList& list, const ScriptRequestList& taken, std::size_t from) {
  ScriptRequestList later = take(list);
  for (std::size_t i = from; i < taken.size(); ++i) list.push_back(taken[i]);
  for (const ScriptRequest& r : later) list.push_back(r);
}

}  // namespace requests
