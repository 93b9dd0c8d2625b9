#pragma once
// Script requests: work that an intrinsic body cannot do with the host it
// borrows (changing maps, launching projectiles, dealing damage, moving the
// camera, sprites, practice). Bodies append them to the machine's list; the
// game takes the whole list once a tick, after the script machine's step,
// and carries the requests out in order. The machine never removes, reorders or merges
// entries. The variant's index is the request's kind number; every kind's
// handler lives with the part of the game that owns it, and `dispatch`
// walks a list over a handler set.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tqdata/src/map.hpp"
#include "tqengine/src/world/collision.hpp"

struct ScriptRequest {
  struct MoveWithinMap {
    std::uint16_t actor = 0;
    std::uint16_t caller_item = 0;  // the calling process's item, 0 without its slot
    WorldPoint point;
    bool operator==(const MoveWithinMap&) const = default;
  };
  struct BringHere {
    std::uint16_t actor = 0;
    std::uint16_t pid = 0;  // finished when done
    WorldPoint point;
    bool operator==(const BringHere&) const = default;
  };
  struct Pathfind {
    std::uint16_t pid = 0;
    std::uint16_t walker = 0;
    WorldPoint target;
    std::int32_t extra = 0;
    bool operator==(const Pathfind&) const = default;
  };
  struct CameraFollow {
    std::uint16_t follow = 0;
    std::uint16_t item = 0;
    bool operator==(const CameraFollow&) const = default;
  };
  struct CameraScroll {
    std::uint16_t pid = 0;
    WorldPoint point;
    bool operator==(const CameraScroll&) const = default;
  };
  struct CameraMove {
    WorldPoint point;
    bool operator==(const CameraMove&) const = default;
  };
  struct Hit {
    std::uint16_t target = 0;
    std::uint16_t attacker = 0;
    std::uint16_t source = 0;
    std::int32_t amount = 0;
    std::uint32_t flags = 0;
    bool operator==(const Hit&) const = default;
  };
  struct StopAnimation {
    std::uint16_t item = 0;
    bool operator==(const StopAnimation&) const = default;
  };
  struct SetDead {
    std::uint8_t flag = 0;
    std::uint16_t npc = 0;
    bool operator==(const SetDead&) const = default;
  };
  struct Launch {
    std::uint16_t item = 0;
    std::uint16_t pid = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t vz = 0;
    std::int32_t gravity = 0;
    bool operator==(const Launch&) const = default;
  };
  struct Fall {
    std::uint16_t item = 0;
    bool operator==(const Fall&) const = default;
  };
  struct StopFlight {
    std::uint16_t item = 0;
    bool operator==(const StopFlight&) const = default;
  };
  struct Explode {
    std::uint8_t flag = 0;
    std::uint16_t item = 0;
    bool operator==(const Explode&) const = default;
  };
  struct IgniteChaos {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const IgniteChaos&) const = default;
  };
  struct ActorCreated {
    std::uint16_t npc = 0;
    bool operator==(const ActorCreated&) const = default;
  };
  struct TeleportToEgg {
    std::uint8_t egg = 0;
    std::uint16_t map = 0;
    bool operator==(const TeleportToEgg&) const = default;
  };
  struct ChangeMap {
    std::uint16_t map = 0;
    std::uint16_t caller_pid = 0;
    std::uint16_t pid = 0;  // finished when done
    WorldPoint point;
    bool operator==(const ChangeMap&) const = default;
  };
  struct Fireballs {
    std::uint16_t flags = 0;
    std::int32_t kind = 0;
    WorldPoint point;
    bool operator==(const Fireballs&) const = default;
  };
  struct GrantPeace {
    bool operator==(const GrantPeace&) const = default;
  };
  struct Moved {
    std::uint16_t item = 0;
    bool operator==(const Moved&) const = default;
  };
  struct Hatch {
    StoredItem egg;
    bool operator==(const Hatch&) const = default;
  };
  struct SetActivity {
    std::uint16_t npc = 0;
    bool operator==(const SetActivity&) const = default;
  };
  struct Practice {
    std::int32_t amount = 0;
    std::uint32_t stat = 0;  // 0 strength, 1 dexterity, 2 intelligence
    bool operator==(const Practice&) const = default;
  };
  struct Feed {
    std::int16_t food = 0;
    bool operator==(const Feed&) const = default;
  };
  struct SetHours {
    std::int16_t hours = 0;
    bool operator==(const SetHours&) const = default;
  };
  struct Sprite {
    std::uint16_t pid = 0;
    std::int32_t shape = 0;
    std::int32_t first_frame = 0;
    std::int32_t last_frame = 0;
    std::int32_t repeats = 1;
    std::int32_t delay = 1;
    WorldPoint point;
    bool operator==(const Sprite&) const = default;
  };

  using Body =
      std::variant<MoveWithinMap, BringHere, Pathfind, CameraFollow, CameraScroll, CameraMove, Hit,
                   StopAnimation, SetDead, Launch, Fall, StopFlight, Explode, IgniteChaos,
                   ActorCreated, TeleportToEgg, ChangeMap, Fireballs, GrantPeace, Moved, Hatch,
                   SetActivity, Practice, Feed, SetHours, Sprite>;
  Body body;

  std::uint8_t kind() const { return static_cast<std::uint8_t>(body.index()); }
  bool operator==(const ScriptRequest&) const = default;
};

// The requests in append order, with the items that its hits and its
// dead-flag changes name: two producers ask for those before they decide,
// and a script may ask millions of times a tick, so they are looked up, not
// walked to. The game may hold the requests at its front for a later tick;
// those it carried out ahead of them leave the front without the rest
// moving, until the storage would grow.
class ScriptRequestList {
 public:
  using value_type = ScriptRequest;
  using const_iterator = std::vector<ScriptRequest>::const_iterator;
  using iterator = const_iterator;

  ScriptRequestList() = default;
  ScriptRequestList(std::initializer_list<ScriptRequest> requests);
  // Not explicit: a list is its requests, and reads as them.
  ScriptRequestList(const std::vector<ScriptRequest>& requests);

  void push_back(ScriptRequest request);
  void clear();

  std::size_t size() const { return entries_.size() - first_; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return entries_.begin() + static_cast<std::ptrdiff_t>(first_); }
  const_iterator end() const { return entries_.end(); }
  const ScriptRequest& operator[](std::size_t i) const { return entries_[first_ + i]; }
  const ScriptRequest& back() const { return entries_.back(); }
  std::vector<ScriptRequest> entries() const { return {begin(), end()}; }

  // How many requests at the front the game holds for a later tick: those
  // its request step stopped before (`requests::put_back`). What lies
  // behind them came after the step.
  std::size_t held() const { return held_; }

  // Whether a hit on the item waits in the list.
  bool hit_pending(std::uint16_t item) const { return hit_targets_.contains(item); }
  // Whether a change of the NPC's dead flag waits in the list.
  bool dead_flag_pending(std::uint16_t npc) const { return dead_flags_.contains(npc); }

  friend bool operator==(const ScriptRequestList& a, const ScriptRequestList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const ScriptRequestList& a, const std::vector<ScriptRequest>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  // The first `done` requests, carried out, leave; the rest are held.
  void hold_after(std::size_t done);
  // `later`'s requests go behind, in their order.
  void append_all(ScriptRequestList later);
  // Takes out the requests behind the held ones; the held ones stay.
  ScriptRequestList take_unheld();

 private:
  // Item or NPC -> how many of the list's requests name it.
  using Counts = std::map<std::uint16_t, std::uint32_t>;

  void count(const ScriptRequest& request, bool in);

  std::vector<ScriptRequest> entries_;
  std::size_t first_ = 0;  // the entries before it were carried out
  std::size_t held_ = 0;
  Counts hit_targets_;
  Counts dead_flags_;
};

namespace requests {

// What scripts may leave in the list for the game: far above the few
// requests a real game's busiest tick makes, and a bound on the work the
// request step does for them. The game takes the list every tick.
inline constexpr std::size_t kMaxQueued = 16384;

inline bool has_room(const ScriptRequestList& list, std::size_t count = 1) {
  return list.size() <= kMaxQueued && count <= kMaxQueued - list.size();
}

// Appends at the end, whatever the list holds: scripts ask `has_room` first.
template <class Kind>
void append(ScriptRequestList& list, Kind&& request) {
  using K = std::decay_t<Kind>;
  list.push_back(
      ScriptRequest{ScriptRequest::Body(std::in_place_type<K>, std::forward<Kind>(request))});
}
// The whole list in append order; the list is left empty, nothing held.
ScriptRequestList take(ScriptRequestList& list);
// What a tick left that the game does not hold for a later tick, in append
// order: the requests behind the held ones. Those stay, and a headless run
// answers or drops only these.
ScriptRequestList take_left_over(ScriptRequestList& list);

// The process a request of this kind keeps waiting until it is carried
// out; none for kinds that hold no process.
template <class Kind>
std::optional<std::uint16_t> waiting_pid(const Kind& request) {
  if constexpr (requires { request.pid; }) {
    return request.pid != 0 ? std::optional<std::uint16_t>(request.pid) : std::nullopt;
  } else {
    return std::nullopt;
  }
}

// What a handler tells the dispatcher: go on with the next request; end
// the tick here and drop the requests behind this one; or stop here and
// leave this request and those behind it for the next tick.
enum class Outcome { next, end_tick, wait };

// Where a walk of the list stopped: at the end (Outcome::next, `at` the
// list's size), or at the request whose handler answered otherwise.
struct Stop {
  Outcome outcome = Outcome::next;
  std::size_t at = 0;
};

// Hands each request to the handler of its kind, in list order, until one
// answers other than Outcome::next. A handler set holds one handler for
// every kind: with a kind left out the visit does not compile. Handlers may
// answer void, which means Outcome::next.
template <class Handlers>
Stop dispatch_until(const ScriptRequestList& list, Handlers&& handlers) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Outcome outcome = std::visit(
        [&](const auto& kind) {
          if constexpr (std::is_void_v<decltype(handlers(kind))>) {
            handlers(kind);
            return Outcome::next;
          } else {
            return Outcome{handlers(kind)};
          }
        },
        list[i].body);
    if (outcome != Outcome::next) return {outcome, i};
  }
  return {Outcome::next, list.size()};
}

template <class Handlers>
Outcome dispatch(const ScriptRequestList& list, Handlers&& handlers) {
  return dispatch_until(list, std::forward<Handlers>(handlers)).outcome;
}

// Puts the taken list's requests from `from` on back in front of those
// appended to `list` since it was taken, in their order, held for a later
// tick.
void put_back(ScriptRequestList& list, ScriptRequestList taken, std::size_t from);

}  // namespace requests
