/*
 * Starts and stops sounds by keeping two things in step: the machine's map of playing sounds,
 * keyed by sound and item, and the events that reach the player. Ended entries are cleared lazily
 * here, by a query for that sound or when the map is full.
 */
#include "tqengine/src/usecode/intrinsics/sound.hpp"

#include <iterator>

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"

namespace intrinsics::sound {

namespace {

constexpr std::uint8_t kTrackBits = 0x7F;

// Whether one more sound may start playing: ended sounds make room first,
// and past the bound the calling process fails.
bool room_for_sound(UsecodeVm& m) {
  if (m.playing_sounds.size() < kMaxPlayingSounds) return true;
  const std::uint32_t now = m.tick_counter;
  // An entry whose end equals the current tick counts as ended, the same rule is_playing applies.
  std::erase_if(m.playing_sounds, [now](const auto& entry) { return entry.second <= now; });
  if (m.playing_sounds.size() < kMaxPlayingSounds) return true;
  m.heap.failure = HeapError::TooManySounds;
  return false;
}

std::int32_t start(IntrinsicCall& call, std::uint16_t item, bool ambient) {
  UsecodeVm& m = call.machine;
  const PlayingSound key{arg_word(call, 0), item};
  if (!room_for_event(call)) return 0;
  // Restarting a key already in the map only overwrites its end, so it needs no room. Both checks
  // come before the map is written, or a refused start would be reported as playing.
  if (!m.playing_sounds.contains(key) && !room_for_sound(m)) return 0;
  const std::uint32_t length = key.sound < m.sound_lengths.size() ? m.sound_lengths[key.sound] : 0;
  std::uint32_t end = PlayingSound::kNever;
  // A start at tick 1000 with length 45 ends at 1045. A sound beyond the length list gets 0 and
  // has ended at once; a sum past kNever is left at kNever.
  if (!ambient && length <= PlayingSound::kNever - m.tick_counter) end = m.tick_counter + length;
  m.playing_sounds[key] = end;
  events::push(m.events,
               GameEvent::Sound{static_cast<std::uint8_t>(ambient ? 1 : 0), key.sound, item});
  return 0;
}

std::int32_t stop_sound(IntrinsicCall& call, std::uint16_t item) {
  const std::uint16_t sound = arg_word(call, 0);
  if (!room_for_event(call)) return 0;
  call.machine.playing_sounds.erase({sound, item});
  events::push(call.machine.events, GameEvent::StopSound{sound, 1, item});
  return 0;
}

}  // namespace

std::int32_t play(IntrinsicCall& call) { return start(call, 0, false); }

std::int32_t play_at_item(IntrinsicCall& call) { return start(call, arg_word(call, 4), false); }

std::int32_t play_ambient(IntrinsicCall& call) { return start(call, arg_word(call, 4), true); }

// Only the entries of the asked sound are looked at: those that ended go,
// and the first one still playing answers.
std::int32_t is_playing(IntrinsicCall& call) {
  PlayingSounds& playing = call.machine.playing_sounds;
  const std::uint32_t now = call.machine.tick_counter;
  const std::uint16_t sound = arg_word(call, 0);
  // Item 0 sorts before the others, so the walk begins at the sound's first entry. At tick 100,
  // entries ending at 90 and 200 lead to the first being erased and the second answering 1.
  auto it = playing.lower_bound({sound, 0});
  while (it != playing.end() && it->first.sound == sound) {
    if (it->second > now) return 1;
    it = playing.erase(it);
  }
  return 0;
}

std::int32_t set_volume(IntrinsicCall& call) {
  queue_event(call, GameEvent::SoundVolume{arg_byte(call, 2), arg_word(call, 0)});
  return 0;
}

std::int32_t stop(IntrinsicCall& call) { return stop_sound(call, 0); }

std::int32_t stop_at_item(IntrinsicCall& call) { return stop_sound(call, arg_word(call, 2)); }

std::int32_t play_music(IntrinsicCall& call) {
  // The top bit is dropped: 0x85 asks for track 5, and 0x80 queues the same event as stop_music.
  const auto track = static_cast<std::uint8_t>(arg_byte(call, 0) & kTrackBits);
  queue_event(call, GameEvent::Music{track});
  return 0;
}

std::int32_t stop_music(IntrinsicCall& call) {
  queue_event(call, GameEvent::Music{0});
  return 0;
}

}  // namespace intrinsics::sound
