#include "tqengine/src/usecode/intrinsics/sound.hpp"

#include <algorithm>
#include <limits>

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"

namespace intrinsics::sound {

namespace {

constexpr std::uint8_t kTrackBits = 0x7F;

void forget(UsecodeVm& m, std::uint16_t sound, std::uint16_t item) {
  std::erase_if(m.playing_sounds,
                [&](const PlayingSound& p) { return p.sound == sound && p.item == item; });
}

std::int32_t start(IntrinsicCall& call, std::uint16_t item, bool ambient) {
  UsecodeVm& m = call.machine;
  const std::uint16_t sound = arg_word(call, 0);
  const std::uint32_t length = sound < m.sound_lengths.size() ? m.sound_lengths[sound] : 0;
  std::uint32_t end = PlayingSound::kNever;
  if (!ambient && length <= PlayingSound::kNever - m.tick_counter) end = m.tick_counter + length;
  forget(m, sound, item);
  m.playing_sounds.push_back(PlayingSound{sound, item, end});
  events::push(m.events, GameEvent::Sound{static_cast<std::uint8_t>(ambient ? 1 : 0), sound, item});
  return 0;
}

std::int32_t stop_sound(IntrinsicCall& call, std::uint16_t item) {
  const std::uint16_t sound = arg_word(call, 0);
  forget(call.machine, sound, item);
  events::push(call.machine.events, GameEvent::StopSound{sound, 1, item});
  return 0;
}

}  // namespace

std::int32_t play(IntrinsicCall& call) { return start(call, 0, false); }

std::int32_t play_at_item(IntrinsicCall& call) { return start(call, arg_word(call, 4), false); }

std::int32_t play_ambient(IntrinsicCall& call) { return start(call, arg_word(call, 4), true); }

std::int32_t is_playing(IntrinsicCall& call) {
  UsecodeVm& m = call.machine;
  const std::uint32_t now = m.tick_counter;
  std::erase_if(m.playing_sounds, [now](const PlayingSound& p) { return p.end_tick <= now; });
  const std::uint16_t sound = arg_word(call, 0);
  return std::any_of(m.playing_sounds.begin(), m.playing_sounds.end(),
                     [sound](const PlayingSound& p) { return p.sound == sound; })
             ? 1
             : 0;
}

std::int32_t set_volume(IntrinsicCall& call) {
  events::push(call.machine.events, GameEvent::SoundVolume{arg_byte(call, 2), arg_word(call, 0)});
  return 0;
}

std::int32_t stop(IntrinsicCall& call) { return stop_sound(call, 0); }

std::int32_t stop_at_item(IntrinsicCall& call) { return stop_sound(call, arg_word(call, 2)); }

std::int32_t play_music(IntrinsicCall& call) {
  const auto track = static_cast<std::uint8_t>(arg_byte(call, 0) & kTrackBits);
  events::push(call.machine.events, GameEvent::Music{track});
  return 0;
}

std::int32_t stop_music(IntrinsicCall& call) {
  events::push(call.machine.events, GameEvent::Music{0});
  return 0;
}

}  // namespace intrinsics::sound
