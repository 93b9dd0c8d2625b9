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

}  // namespace requests
