#include "tqengine/src/world/scenery.hpp"

#include <vector>

#include "tqengine/src/world/data.hpp"

namespace scenery {

namespace {

struct Animation {
  std::uint8_t kind = 0;
  std::uint32_t p = 0;  // group size or chance divisor, by kind
  std::uint32_t n = 0;  // frames of the shape
  std::uint32_t e = 0;  // the current frame
};

bool odd_draw(World& w) { return (w.rng.next() & 1u) != 0; }

// The next frame of a cycling kind: p 0 every time, p 1 on odd draws, else
// within groups of p frames, back to the group's first frame `back` after
// its last.
std::optional<std::uint32_t> cycle(World& w, const Animation& a, std::uint32_t back) {
  if (a.p == 1 && !odd_draw(w)) return std::nullopt;
  if (a.p <= 1) return (a.e + 1) % a.n;
  return (a.e + 1) % a.p == 0 ? back : a.e + 1;
}

// Kind 6 lets frame 0 (and with groups, each group's first frame) rest.
std::optional<std::uint32_t> cycle_from_one(World& w, const Animation& a) {
  if (a.p >= 2 || a.e == 0) {
    if (a.p <= 1 || a.e % a.p == 0) return std::nullopt;
    return (a.e + 1) % a.p == 0 ? a.e + 1 - a.e % a.p : a.e + 1;
  }
  if (a.p == 1 && !odd_draw(w)) return std::nullopt;
  return a.e + 1 < a.n ? a.e + 1 : 1;
}

std::optional<std::uint32_t> next_frame(World& w, const Animation& a) {
  switch (a.kind) {
    case 1:
    case 3: return cycle(w, a, a.e - a.e % std::max(a.p, 1u));
    case 2:
      if (!odd_draw(w)) return std::nullopt;
      return (w.rng.next() >> 8) % a.n;
    case 4:
      if (a.e == 0 && (w.rng.next() >> 8) % (a.p + 2) != 0) return std::nullopt;
      return (a.e + 1) % a.n;
    case 6: return cycle_from_one(w, a);
    default: return std::nullopt;
  }
}

// How many records of the set are asked for ahead of the one stepped.
constexpr std::size_t kAhead = 8;

// One record of the set; its shape may have stopped animating.
void step_record(World& w, const WorldData& data, std::uint32_t index, std::uint32_t tick_count,
                 std::vector<ItemNumber>& scripted) {
  const Item& item = w.item(index);
  if (!data.animates(item.stored.shape)) {
    world::forget_animated(w, index);
    return;
  }
  const ShapeInfo& info = data.info(item.stored.shape);
  const std::uint32_t period = info.anim_period == 0 ? 1 : info.anim_period;
  if (item.removed || item.off_map || item.holder.kind != holder::kWorld ||
      tick_count % period != 0)
    return;
  if (info.anim_kind == 5) {
    scripted.push_back(w.numbers()[index]);
    return;
  }
  const Animation a{info.anim_kind, info.anim_param, data.frame_count(item.stored.shape),
                    item.stored.frame};
  // A shape without frames has nothing to cycle through.
  if (a.n == 0) return;
  const auto f = next_frame(w, a);
  if (!f || *f >= a.n || *f == a.e) return;
  world::set_frame(w, data, index, *f);
}

}  // namespace

std::vector<ItemNumber> tick(World& w, const WorldData& data, std::uint32_t tick_count) {
  std::vector<ItemNumber> scripted;
  // The step changes the set only by taking out the record it visits, and
  // the list stays as it is until it is read again, after the walk.
  const std::vector<std::uint32_t>& animated = w.animated();
  for (std::size_t k = 0; k < animated.size(); ++k) {
    if (k + kAhead < animated.size()) world::ask_for_record(w, animated[k + kAhead]);
    step_record(w, data, animated[k], tick_count, scripted);
  }
  return scripted;
}

}  // namespace scenery

namespace world {

std::optional<AnimEntry> anim_entry(const AnimTable& table, std::uint32_t shape,
                                    std::uint64_t action, std::uint64_t direction,
                                    std::uint64_t k) {
  const AnimFrame* f = anim::frame_at(table, shape, action, direction, k);
  if (!f) return std::nullopt;
  return AnimEntry{*f, anim::frames(table, shape, action, direction)->size()};
}

std::optional<AnimStep> anim_step(const AnimTable& table, std::uint32_t shape, std::uint64_t action,
                                  std::uint64_t direction, std::uint64_t k) {
  const auto e = anim_entry(table, shape, action, direction, k);
  if (!e) return std::nullopt;
  return AnimStep{e->frame.frame, (e->frame.frame_flags & anim::kMirroredFlag) != 0};
}

std::optional<std::uint8_t> anim_for_item(const AnimTable& table, const StoredItem& item,
                                          bool match_mirror) {
  const bool mirrored = (item.flags & itemflag::kMirrored) != 0;
  for (const std::uint32_t action : {2u, 0u, 1u, 15u, 53u}) {
    for (std::uint8_t dir = 0; dir < 8; ++dir) {
      const auto* frames = anim::frames(table, item.shape, action, dir);
      if (!frames) break;
      for (const AnimFrame& f : *frames) {
        if (f.frame != item.frame) continue;
        if (match_mirror && ((f.frame_flags & anim::kMirroredFlag) != 0) != mirrored) continue;
        return dir;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::uint8_t> frame_direction(const AnimTable& table, const StoredItem& item) {
  if (auto d = anim_for_item(table, item, true)) return d;
  return anim_for_item(table, item, false);
}

}  // namespace world
