#pragma once
// Game events: what the machine asks of the player (item windows, barks,
// questions, sliders, readables, music and sound, target picks, the end of
// the game). Intrinsic bodies and game code push them at the back of the
// machine's queue; the player takes the whole queue once a frame. The
// variant's index is the event's kind number.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tqdata/src/bytes.hpp"

struct GameEvent {
  struct OpenGump {
    std::uint16_t item = 0;
    std::uint16_t gump_shape = 0;
    bool operator==(const OpenGump&) const = default;
  };
  struct CloseGump {
    std::uint16_t item = 0;
    bool operator==(const CloseGump&) const = default;
  };
  struct CloseAllGumps {
    bool operator==(const CloseAllGumps&) const = default;
  };
  // The slider starts at the minimum.
  struct Slider {
    std::uint16_t pid = 0;
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t step = 0;
    bool operator==(const Slider&) const = default;
  };
  // Speaker kNoSpeaker is shown and spoken without a position.
  struct Bark {
    std::uint16_t pid = 0;
    std::uint16_t speaker = 0;
    Bytes text;
    bool operator==(const Bark&) const = default;
  };
  struct Ask {
    std::uint16_t pid = 0;
    std::uint16_t item = 0;
    std::vector<Bytes> answers;
    bool operator==(const Ask&) const = default;
  };
  // Style 0 book, 1 scroll, 2 grave, 3 plaque; books and scrolls have gump 0.
  struct Readable {
    std::uint8_t style = 0;
    std::uint16_t pid = 0;
    std::uint16_t item = 0;
    std::uint16_t gump_shape = 0;
    Bytes text;
    bool operator==(const Readable&) const = default;
  };
  struct Music {
    std::uint8_t track = 0;  // 0 stops the music
    bool operator==(const Music&) const = default;
  };
  struct Sound {
    std::uint8_t ambient = 0;
    std::uint16_t sound = 0;
    std::uint16_t item = 0;  // 0: no position
    bool operator==(const Sound&) const = default;
  };
  // A footstep at the item, louder with the flag.
  struct ItemSound {
    std::uint8_t loud = 0;
    std::uint16_t sound = 0;
    std::uint16_t item = 0;
    bool operator==(const ItemSound&) const = default;
  };
  struct StopSound {
    std::uint16_t sound = 0;
    std::uint16_t item_marker = 1;
    std::uint16_t item = 0;  // 0: the sound without item
    bool operator==(const StopSound&) const = default;
  };
  struct SoundVolume {
    std::uint8_t volume = 0;
    std::uint16_t sound = 0;
    bool operator==(const SoundVolume&) const = default;
  };
  struct Target {
    std::uint16_t pid = 0;
    bool operator==(const Target&) const = default;
  };
  struct Endgame {
    bool operator==(const Endgame&) const = default;
  };
  // An actor hostile to the Avatar died while the Avatar was fighting.
  struct EnemyDefeated {
    bool operator==(const EnemyDefeated&) const = default;
  };

  using Body =
      std::variant<OpenGump, CloseGump, CloseAllGumps, Slider, Bark, Ask, Readable, Music, Sound,
                   ItemSound, StopSound, SoundVolume, Target, Endgame, EnemyDefeated>;
  Body body;

  std::uint8_t kind() const { return static_cast<std::uint8_t>(body.index()); }
  bool operator==(const GameEvent&) const = default;
};

using GameEventQueue = std::deque<GameEvent>;

namespace events {

inline constexpr std::uint16_t kNoSpeaker = 666;
// The process type of the native processes that barks, questions, sliders
// and readables hand out, and that of target picks.
inline constexpr std::uint16_t kTalkType = 0x100;
inline constexpr std::uint16_t kTargetType = 0x20F;

// What scripts may leave queued for the player: far above the few events
// that a real game's busiest tick queues, and some 40 bytes each, small
// beside the script heap's budget. The player takes the queue every frame
// and the tool every tick, so this bounds what one tick's (or frame's)
// scripts may queue; game code's own events (step sounds, combat) are
// bounded by the world and always go in.
inline constexpr std::size_t kMaxQueued = 16384;

inline bool has_room(const GameEventQueue& queue) { return queue.size() < kMaxQueued; }

// Appends at the back, whatever the queue holds: scripts ask `has_room`
// first.
template <class Kind>
void push(GameEventQueue& queue, Kind&& event) {
  using K = std::decay_t<Kind>;
  queue.push_back(GameEvent{GameEvent::Body(std::in_place_type<K>, std::forward<Kind>(event))});
}
// Every queued event, oldest first; the queue is left empty.
std::vector<GameEvent> take(GameEventQueue& queue);

}  // namespace events
