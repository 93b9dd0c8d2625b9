/*
 * Starts one detached thread that runs the presence loop on a shared channel, and hands back a
 * Link whose Sender holds the sending end. send() filters out snapshots that show nothing new and
 * passes the rest through the Sender into the channel. Destroying or overwriting the Sender closes
 * that channel.
 */
#include "tqview/src/platform/presence.hpp"

#include <pthread.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace presence {

namespace {

std::uint64_t epoch_ms() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
  return since.count() > 0 ? static_cast<std::uint64_t>(since.count()) : 0;
}

}  // namespace

Sender::~Sender() {
  // A moved-from Sender holds null and closes nothing.
  if (channel_) channel_->close();
}

Sender& Sender::operator=(Sender&& other) noexcept {
  if (this != &other) {
    if (channel_) channel_->close();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

void Sender::push(const PresenceSnapshot& s) const {
  if (channel_) channel_->push(s);
}

std::optional<Link> start() {
  RunOptions options;
  options.ipc.sockets = presence_ipc::socket_paths();
  return start(std::move(options));
}

std::optional<Link> start(RunOptions options) {
  auto channel = std::make_shared<Channel>();
  const std::uint64_t since = epoch_ms();
  try {
    // The thread holds its own copy of the channel and everything else it
    // uses, so it outlives the App safely; it is never joined.
    std::thread thread([channel, since, options = std::move(options)]() mutable {
      pthread_setname_np(pthread_self(), "discord");
      run(channel, std::string(kApplicationId), since, std::move(options));
      channel->finish();
    });
    thread.detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return Link{Sender(std::move(channel)), std::nullopt};
}

void send(Link& link, const PresenceSnapshot& s) {
  // A fresh link has no last snapshot, so its first one is pushed even if it shows nothing.
  if (link.last && same(*link.last, s)) return;
  link.sender.push(s);
  link.last = s;
}

}  // namespace presence
