#pragma once
// Rich presence as the main thread sees it: start the presence thread once,
// then hand it each changed snapshot. The main thread never waits on it.

#include <memory>
#include <optional>
#include <string_view>

#include "tqview/src/platform/presence_channel.hpp"
#include "tqview/src/platform/presence_thread.hpp"

namespace presence {

// The player's client identifier with the chat application: public, it
// only names the application whose title and logo the presence shows.
constexpr std::string_view kApplicationId = "1000000000000000000";

// The sending end of the channel; the channel closes when it goes, which
// ends the thread.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  ~Sender();
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender&& other) noexcept;
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  void push(const PresenceSnapshot& s) const;
  // For the tests that watch the thread end.
  const std::shared_ptr<Channel>& channel() const { return channel_; }

 private:
  std::shared_ptr<Channel> channel_;
};

struct Link {
  Sender sender;
  std::optional<PresenceSnapshot> last;  // none matches every snapshot
};

// Starts the detached thread "discord" over the sockets of the environment;
// none when the thread cannot be started.
std::optional<Link> start();
std::optional<Link> start(RunOptions options);
// Hands the snapshot over unless it shows what the last one did.
void send(Link& link, const PresenceSnapshot& s);

}  // namespace presence
