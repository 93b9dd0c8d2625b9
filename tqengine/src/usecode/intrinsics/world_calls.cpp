/*
 * Turns script calls into requests for the game, reading each call's raw argument bytes by offset.
 * Nothing here does the requested work itself. The sprite and teleport bodies also insert a
 * process and answer its pid for the script to wait on. They do so only once the request has its
 * place in the queue, so a refused request leaves no process behind.
 */
#include "tqengine/src/usecode/intrinsics/world_calls.hpp"

#include <algorithm>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics::world_calls {

namespace {

constexpr std::size_t kLongSpriteBlock = 18;
constexpr std::size_t kTeleportWithMap = 6;

// Zero and negative values become 1: -3 gives 1, 5 stays 5.
std::int32_t at_least_one(std::int16_t v) { return std::max<std::int32_t>(v, 1); }

}  // namespace

std::int32_t hatch(IntrinsicCall& call) {
  if (const auto egg = call.host.item_record(arg_item(call))) {
    queue_request(call, ScriptRequest::Hatch{*egg});
  }
  return 0;
}

std::int32_t create_sprite(IntrinsicCall& call) {
  // Room is checked before the process is inserted, because the request carries the pid and can
  // only be appended afterwards.
  if (!room_for_request(call)) return 0;
  // The long form puts the repeats before the delay and moves the point
  // four bytes on; its bytes 6 and 7 are unused.
  const bool long_form = call.arguments.size() >= kLongSpriteBlock;
  // The point takes five bytes, two words and a byte: 8 to 12 in the short form, 12 to 16 in the
  // long.
  const std::size_t at = long_form ? 12 : 8;
  ScriptRequest::Sprite sprite;
  sprite.shape = arg_sword(call, 0);
  sprite.first_frame = arg_sword(call, 2);
  sprite.last_frame = arg_sword(call, 4);
  sprite.repeats = long_form ? at_least_one(arg_sword(call, 8)) : 1;
  sprite.delay = at_least_one(arg_sword(call, long_form ? 10 : 6));
  sprite.point = {arg_word(call, at), arg_word(call, at + 2), arg_byte(call, at + 4)};
  sprite.pid = procs::insert(call.machine, std::nullopt, NativeBody{}, 0, kSpriteType);
  requests::append(call.machine.requests, sprite);
  return sprite.pid;
}

std::int32_t feed_avatar(IntrinsicCall& call) {
  queue_request(call, ScriptRequest::Feed{arg_sword(call, 0)});
  return 0;
}

std::int32_t grant_peace(IntrinsicCall& call) {
  queue_request(call, ScriptRequest::GrantPeace{});
  return 0;
}

std::int32_t fireballs(IntrinsicCall& call) {
  const WorldPoint from{arg_word(call, 4), arg_word(call, 6), arg_word(call, 8)};
  queue_request(call, ScriptRequest::Fireballs{arg_word(call, 2), arg_word(call, 0), from});
  return 0;
}

std::int32_t teleport_to_egg(IntrinsicCall& call) {
  // From six bytes on, the block starts with a map word and the egg is the byte at 2; a shorter
  // block has the egg at 0 and means the current map.
  const bool with_map = call.arguments.size() >= kTeleportWithMap;
  const std::uint16_t map = with_map ? arg_word(call, 0) : call.host.current_map();
  const std::uint8_t egg = arg_byte(call, with_map ? 2 : 0);
  if (!queue_request(call, ScriptRequest::TeleportToEgg{egg, map})) return 0;
  return procs::insert(call.machine, std::nullopt, TimerBody{1}, 0, kTeleportTimerType);
}

std::int32_t set_game_hours(IntrinsicCall& call) {
  queue_request(call, ScriptRequest::SetHours{arg_sword(call, 0)});
  return 0;
}

}  // namespace intrinsics::world_calls
