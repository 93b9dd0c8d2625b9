/*
 * Turns game snapshots into rich-presence activities and sends them from a loop of its own. run()
 * builds one ThreadState and calls pass() until the channel closes. Each pass takes the newest
 * snapshot, stops if it equals the one last sent or the update gap still runs, and otherwise
 * connects if needed and sends. activity_of() does the wording and decides between showing and
 * clearing. The state is local to run(), so snapshots reach it only through the channel.
 */
#include "tqview/src/platform/presence_thread.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace presence {

namespace {

struct Region {
  std::uint16_t map;
  const char* name;
};

constexpr std::array kRegions{
    Region{3, "the Docks"},      Region{5, "the East Road"},     Region{6, "the Cemetery"},
    Region{8, "the Plateau"},    Region{12, "Ashen Crag"},       Region{14, "Ashen Crag"},
    Region{16, "Mirrow Lake"},   Region{26, "Mirrow Lake"},      Region{28, "Mirrow Lake"},
    Region{31, "the Deep Hall"}, Region{37, "Silverstone Isle"}, Region{39, "Dozirazo"},
    Region{40, "Dozirazo"},      Region{41, "Dozirazo"},         Region{43, "the Star Circle"},
    Region{49, "the Catacombs"}, Region{50, "the Catacombs"},    Region{54, "the Shrine"},
};

// Indexed by the snapshot's kind, so the order matters: kind 1 reads "In combat". The array's size
// is also the limit activity_of() checks, which makes kind 7 and up nothing to show.
constexpr std::array<const char*, 7> kKindTexts{
    "Exploring", "In combat", "Talking", "Reading", "In the menu", "Watching a film", "Dead",
};

// Hit points and mana are the game's signed numbers; below 0 shows 0.
int shown(std::uint16_t bits) { return std::max(0, int{static_cast<std::int16_t>(bits)}); }

// Sets or clears the activity and waits for the application's word.
ErrorResult<Unit> show(presence_ipc::Client& client, const PresenceSnapshot& s,
                       std::uint64_t start_ms) {
  const auto activity = activity_of(s, start_ms);
  auto sent = activity ? client.set_activity(*activity) : client.clear_activity();
  if (!sent) return sent;
  return client.read_reply();
}

// A reply is awaited only if the clear went out; in either case the reset then closes the
// connection.
void say_goodbye(ThreadState& s) {
  if (!s.client) return;
  if (s.client->clear_activity()) (void)s.client->read_reply();
  s.client.reset();
}

}  // namespace

std::string region_name(std::uint16_t map) {
  const auto it =
      std::find_if(kRegions.begin(), kRegions.end(), [&](const Region& r) { return r.map == map; });
  return it != kRegions.end() ? it->name : "Kessa";
}

std::optional<presence_ipc::Activity> activity_of(const PresenceSnapshot& s,
                                                  std::uint64_t start_ms) {
  if (s.kind >= kKindTexts.size()) return std::nullopt;
  presence_ipc::Activity a;
  a.state = fmt::format("In {}", region_name(s.map));
  // The current values go through shown(): hit points of 65531 are -5 as a signed number and print
  // as 0.
  a.details = fmt::format("{} \u00b7 HP {}/{} \u00b7 Mana {}/{}", kKindTexts[s.kind],
                          shown(s.hit_points), s.hit_points_max, shown(s.mana), s.mana_max);
  a.large_image = "logo";
  a.large_text = "Talvex Q: Kessa";
  a.start_ms = start_ms;
  return a;
}

ThreadState thread_state(std::string application_id, std::uint64_t start_ms,
                         presence_ipc::Options ipc, shell::Instant now) {
  ThreadState s;
  s.application_id = std::move(application_id);
  s.start_ms = start_ms;
  s.ipc = std::move(ipc);
  s.next_update = now;
  return s;
}

bool pass(ThreadState& s, Channel& receiver, const shell::Clock& clock,
          std::chrono::milliseconds wait) {
  const Channel::Taken taken = receiver.take(wait);
  if (taken.closed) {
    say_goodbye(s);
    return false;
  }
  // An empty take keeps the earlier snapshot, so one held back by the gap is still sent by a later
  // pass.
  if (taken.newest) s.latest = *taken.newest;
  // Tested before the gap is restarted, so an unchanged snapshot doesn't delay the next real
  // change.
  if (s.sent && same(s.latest, *s.sent)) return true;
  const shell::Instant now = clock.now();
  if (now < s.next_update) return true;
  // A failed attempt waits its turn too, so a closed application is asked
  // once every 15 seconds at most.
  s.next_update = now + kUpdateGap;
  if (!s.client) {
    // Moved into the state only once connected; a client that failed closes itself on return and
    // leaves the state without one.
    presence_ipc::Client client(s.application_id, s.ipc);
    if (!client.connect()) return true;
    s.client.emplace(std::move(client));
  }
  if (show(*s.client, s.latest, s.start_ms)) {
    s.sent = s.latest;
  } else {
    s.client.reset();
  }
  return true;
}

void run(const std::shared_ptr<Channel>& receiver, std::string application_id,
         std::uint64_t start_ms, RunOptions options) {
  ThreadState s = thread_state(std::move(application_id), start_ms, std::move(options.ipc),
                               options.clock->now());
  while (pass(s, *receiver, *options.clock, options.wait)) {}
}

}  // namespace presence
