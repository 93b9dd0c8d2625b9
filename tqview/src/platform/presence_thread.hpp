#pragma once
// The presence thread: keeps the newest snapshot, shows it through the
// chat application at most once every 15 seconds, connects lazily and
// again after every failure, and clears the activity before it ends. It
// owns everything it touches but the channel, so the player may leave it
// running at exit.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tqview/src/platform/presence_channel.hpp"
#include "tqview/src/platform/presence_ipc.hpp"
#include "tqview/src/platform/shell.hpp"

namespace presence {

constexpr std::chrono::seconds kUpdateGap{15};

struct RunOptions {
  presence_ipc::Options ipc;
  std::shared_ptr<const shell::Clock> clock = std::make_shared<shell::SteadyClock>();
  std::chrono::milliseconds wait{1000};  // the longest sleep between passes
};

struct ThreadState {
  std::string application_id;
  std::uint64_t start_ms = 0;
  presence_ipc::Options ipc;
  std::optional<presence_ipc::Client> client;
  PresenceSnapshot latest;  // nothing at first
  std::optional<PresenceSnapshot> sent;
  shell::Instant next_update;  // the thread's start at first, so the first pass clears
};

// The region the map lies in: "Kessa" for every map the table does not name.
std::string region_name(std::uint16_t map);
// What a snapshot shows; none for nothing (or a kind no one sends).
std::optional<presence_ipc::Activity> activity_of(const PresenceSnapshot& s,
                                                  std::uint64_t start_ms);

ThreadState thread_state(std::string application_id, std::uint64_t start_ms,
                         presence_ipc::Options ipc, shell::Instant now);
// One turn of the thread's loop; false once the channel is closed, after
// the activity was cleared and the connection closed.
bool pass(ThreadState& s, Channel& receiver, const shell::Clock& clock,
          std::chrono::milliseconds wait);
// The thread's body: passes until the channel closes.
void run(const std::shared_ptr<Channel>& receiver, std::string application_id,
         std::uint64_t start_ms, RunOptions options);

}  // namespace presence
