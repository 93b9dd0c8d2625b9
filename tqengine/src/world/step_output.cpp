/*
 * Files step results into the World's lists, each through a matching index in step_index that is
 * asked for the key before an append, so list and index must change together. Sounds, special
 * steps and deaths drop repeats, while unsupported entries sum them.
 */
#include "tqengine/src/world/step_output.hpp"

#include <cstdint>

namespace actors {

namespace {

// Sound starts at bit 0, actor at bit 16 and kind at bit 32: sound 5, actor 2, kind 1 gives
// 0x100020005.
std::uint64_t step_sound_key(const StepSound& s) {
  return std::uint64_t{s.sound} | std::uint64_t{s.actor} << 16 | std::uint64_t{s.kind} << 32;
}

}  // namespace

void file_step_sound(World& w, const StepSound& sound) {
  const std::uint64_t key = step_sound_key(sound);
  if (w.step_index.sounds.find(w.step_sounds, key, step_sound_key)) return;
  w.step_index.sounds.append(w.step_sounds, key, sound);
}

void file_special_step(World& w, const SpecialStep& step) {
  auto key = [](const SpecialStep& s) { return s; };
  if (w.step_index.specials.find(w.special_steps, step, key)) return;
  w.step_index.specials.append(w.special_steps, step, step);
}

void file_death(World& w, ItemNumber actor) {
  auto key = [](ItemNumber n) { return n; };
  if (w.step_index.deaths.find(w.death_queue, actor, key)) return;
  w.step_index.deaths.append(w.death_queue, actor, actor);
}

void file_unsupported(World& w, const Unsupported& u) {
  auto key = [](const Unsupported& e) { return e.actor; };
  if (Unsupported* e = w.step_index.unsupported.find(w.unsupported, u.actor, key)) {
    // Steps of 4 and -1 leave 3; a sum past the range wraps.
    e->dx = world::wrapping_add(e->dx, u.dx);
    e->dy = world::wrapping_add(e->dy, u.dy);
    e->dz = world::wrapping_add(e->dz, u.dz);
    return;
  }
  w.step_index.unsupported.append(w.unsupported, u.actor, u);
}

void drop_step_output(World& w) {
  w.step_sounds.clear();
  w.special_steps.clear();
  w.death_queue.clear();
  w.unsupported.clear();
  w.finished_pids.clear();
  w.step_index = {};
}

}  // namespace actors
