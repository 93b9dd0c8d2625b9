/*
 * Keeps the block of slots, the places by actor and the count of holes in step with each other.
 * Taking a record out only empties its slot, so the other places hold until a close-up shifts the
 * records and rewrites them.
 */
#include "tqengine/src/world/anim_list.hpp"

#include <utility>

namespace {

// Below this many holes the block is not worth closing up.
constexpr std::size_t kFewHoles = 8;

}  // namespace

// The list must not be empty: only a filled slot stops the walk back.
const ActorAnimation& AnimationList::back() const {
  auto last = slots_.rbegin();
  while (!last->has_value()) ++last;
  return **last;
}

ActorAnimation* AnimationList::find(ItemNumber actor) {
  const auto found = at_.find(actor);
  return found == at_.end() ? nullptr : &*slots_[found->second];
}

const ActorAnimation* AnimationList::find(ItemNumber actor) const {
  const auto found = at_.find(actor);
  return found == at_.end() ? nullptr : &*slots_[found->second];
}

void AnimationList::push_back(ActorAnimation record) {
  // Goes first because emplace would leave an existing place unchanged, and because a close-up may
  // change slots_.size().
  erase(record.actor);
  at_.emplace(record.actor, slots_.size());
  slots_.emplace_back(std::move(record));
}

void AnimationList::erase(ItemNumber actor) {
  const auto found = at_.find(actor);
  if (found == at_.end()) return;
  slots_[found->second].reset();
  at_.erase(found);
  ++holes_;
  close_up_if_hollow();
}

void AnimationList::clear() {
  slots_.clear();
  at_.clear();
  holes_ = 0;
}

void AnimationList::append(AnimationList&& more) {
  for (ActorAnimation& record : more) push_back(std::move(record));
  more.clear();
}

void AnimationList::close_up_if_hollow() {
  // Of twelve records, the seventh erased still leaves the block alone; the eighth closes it up,
  // with 8 holes against 4 records.
  if (holes_ < kFewHoles || holes_ <= at_.size()) return;
  std::erase_if(slots_, [](const std::optional<ActorAnimation>& slot) { return !slot; });
  for (std::size_t place = 0; place < slots_.size(); ++place) at_[slots_[place]->actor] = place;
  holes_ = 0;
}
