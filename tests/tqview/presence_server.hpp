#pragma once
// A stand-in for the chat application: listens on a Unix socket, records
// every frame it receives and answers as the test tells it. One connection
// at a time; a new one replaces the old.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace presence_test {

struct Received {
  std::uint32_t opcode = 0;
  nlohmann::json body;  // null when the payload was not JSON
  int connection = 0;   // 1 for the first accepted connection
};

// The bytes to answer a frame with: empty for silence, none to hang up.
using Answer = std::function<std::optional<std::vector<std::uint8_t>>(const Received&)>;

// READY to a handshake, an empty success with the request's nonce else.
std::optional<std::vector<std::uint8_t>> answer_all(const Received& r);
std::optional<std::vector<std::uint8_t>> answer_nothing(const Received& r);
// The handshake succeeds; requests are refused with an error event.
std::optional<std::vector<std::uint8_t>> refuse_requests(const Received& r);
// The handshake succeeds; a request makes the peer hang up.
std::optional<std::vector<std::uint8_t>> hang_up_on_requests(const Received& r);

class FakeServer {
 public:
  explicit FakeServer(std::filesystem::path socket, Answer answer = answer_all);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  void set_answer(Answer answer);
  std::vector<Received> frames() const;
  // The SET_ACTIVITY requests, in order.
  std::vector<Received> requests() const;
  int connections() const { return accepted_.load(); }
  // Whether the current connection was closed by the client.
  bool client_gone() const { return gone_.load(); }
  // Poll a few ms at a time until the frame or request count reaches `n`.
  bool wait_frames(std::size_t n, std::chrono::milliseconds limit) const;
  bool wait_requests(std::size_t n, std::chrono::milliseconds limit) const;
  bool wait_gone(std::chrono::milliseconds limit) const;

 private:
  void serve();
  void serve_frame(int fd);

  std::filesystem::path socket_;
  int listen_fd_ = -1;
  int client_fd_ = -1;
  mutable std::mutex mutex_;
  Answer answer_;
  std::vector<Received> frames_;
  std::atomic<int> accepted_{0};
  std::atomic<bool> gone_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Whether a request sets an activity (true) or clears it (false).
bool sets_activity(const Received& r);

}  // namespace presence_test
