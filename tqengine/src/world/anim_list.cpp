#include "tqengine/src/world/anim_list.hpp"

#include <utility>

ActorAnimation* AnimationList::find(ItemNumber actor) {
  const auto found = at_.find(actor);
  return found == at_.end() ? nullptr : &order_.at(found->second);
}

const ActorAnimation* AnimationList::find(ItemNumber actor) const {
  const auto found = at_.find(actor);
  return found == at_.end() ? nullptr : &order_.at(found->second);
}

void AnimationList::push_back(ActorAnimation record) {
  erase(record.actor);
  const std::uint64_t key = starts_++;
  at_.emplace(record.actor, key);
  order_.emplace_hint(order_.end(), key, std::move(record));
}

void AnimationList::erase(ItemNumber actor) {
  const auto found = at_.find(actor);
  if (found == at_.end()) return;
  order_.erase(found->second);
  at_.erase(found);
}

void AnimationList::clear() {
  order_.clear();
  at_.clear();
}

void AnimationList::append(AnimationList&& more) {
  for (ActorAnimation& record : more) push_back(std::move(record));
  more.clear();
}
