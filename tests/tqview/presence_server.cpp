/*
 * Plays the listening peer of the presence protocol on a thread of its own. That thread polls for
 * connections and data, reads one whole frame at a time, records it, and sends what the current
 * answer function returns. Tests read copies of the record under the mutex, which guards the
 * answer function too; the counters and flags they poll are atomic. The client's descriptor
 * belongs to the thread alone until the destructor has joined it.
 */
#include "tests/tqview/presence_server.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tqview/src/platform/presence_ipc.hpp"

namespace presence_test {

namespace {

using json = nlohmann::json;

// A stream socket may deliver a frame in pieces, so this reads on until `n` bytes are there. The
// end of the stream and an error both give false; an `n` of 0 succeeds without reading, which an
// empty payload needs.
bool read_exact(int fd, std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::recv(fd, out + done, n - done, 0);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::vector<std::uint8_t> frame(std::uint32_t opcode, const json& body) {
  return presence_ipc::encode(static_cast<presence_ipc::Opcode>(opcode), body.dump());
}

std::vector<std::uint8_t> ready() {
  return frame(1, {{"cmd", "DISPATCH"}, {"evt", "READY"}, {"data", {{"v", 1}}}});
}

// The key is looked for before it is read, because operator[] on a const json requires it to
// exist. A body without one gives an empty nonce.
std::string nonce_of(const Received& r) {
  return r.body.is_object() && r.body.contains("nonce") ? r.body["nonce"].get<std::string>() : "";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> answer_all(const Received& r) {
  if (r.opcode == 0) return ready();
  // Pongs end here. An empty vector keeps the connection open, where nullopt would close it.
  if (r.opcode != 1) return std::vector<std::uint8_t>{};
  return frame(
      1, {{"cmd", "SET_ACTIVITY"}, {"evt", nullptr}, {"data", nullptr}, {"nonce", nonce_of(r)}});
}

std::optional<std::vector<std::uint8_t>> answer_nothing(const Received&) {
  return std::vector<std::uint8_t>{};
}

std::optional<std::vector<std::uint8_t>> refuse_requests(const Received& r) {
  if (r.opcode == 0) return ready();
  // The request's nonce goes back with the error, so that the client takes it as the answer to
  // that request and not as some other event.
  return frame(1, {{"cmd", "SET_ACTIVITY"},
                   {"evt", "ERROR"},
                   {"data", {{"code", 4000}, {"message", "refused"}}},
                   {"nonce", nonce_of(r)}});
}

std::optional<std::vector<std::uint8_t>> hang_up_on_requests(const Received& r) {
  if (r.opcode == 0) return ready();
  return std::nullopt;
}

bool sets_activity(const Received& r) {
  return r.body.is_object() && r.body.contains("args") && r.body["args"].contains("activity");
}

FakeServer::FakeServer(std::filesystem::path socket, Answer answer)
    : socket_(std::move(socket)), answer_(std::move(answer)) {
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = socket_.string();
  if (listen_fd_ < 0 || name.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket");
  // copy writes no terminator. The zeroed address supplies it, and the size check above has left
  // at least one byte for it.
  name.copy(address.sun_path, name.size());
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("cannot listen on " + name);
  }
  // Started last, when the socket already listens: a client can connect as soon as the constructor
  // returns.
  thread_ = std::thread([this] { serve(); });
}

// The thread is joined before the descriptors are closed, so it cannot poll or read one that is
// gone. While idle it sees the flag within one poll of 5 ms.
FakeServer::~FakeServer() {
  stop_ = true;
  thread_.join();
  if (client_fd_ >= 0) ::close(client_fd_);
  ::close(listen_fd_);
  // With an error code the removal does not throw out of the destructor when the file is missing.
  std::error_code ec;
  std::filesystem::remove(socket_, ec);
}

// Holds from the next frame on; a frame already recorded has taken its own copy of the old answer.
void FakeServer::set_answer(Answer answer) {
  const std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<Received> FakeServer::frames() const {
  const std::lock_guard lock(mutex_);
  return frames_;
}

std::vector<Received> FakeServer::requests() const {
  std::vector<Received> out;
  for (const Received& r : frames()) {
    if (r.opcode == 1) out.push_back(r);
  }
  return out;
}

bool FakeServer::wait_frames(std::size_t n, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The count is looked at before the clock, so frames that are already there succeed even with a
  // limit of zero.
  while (frames().size() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool FakeServer::wait_requests(std::size_t n, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (requests().size() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Waits for a read to fail on the client's side. A hang-up that the answer function asked for does
// not set the flag.
bool FakeServer::wait_gone(std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!gone_) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void FakeServer::serve() {
  while (!stop_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {client_fd_, POLLIN, 0}};
    // Without a client only the listening socket is polled. The short timeout is what lets the
    // loop notice that it should stop.
    if (::poll(fds, client_fd_ >= 0 ? 2 : 1, 5) <= 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (client_fd_ >= 0) ::close(client_fd_);
      client_fd_ = fd;
      // Cleared before the count goes up, so a test that sees the new connection does not see the
      // old one's flag.
      gone_ = false;
      ++accepted_;
      // The poll result for the second entry belongs to the replaced descriptor, so it must not be
      // used after this.
      continue;
    }
    // Any event counts, a hang-up too: the read then fails and the connection is closed there.
    if (client_fd_ >= 0 && fds[1].revents != 0) serve_frame(client_fd_);
  }
}

void FakeServer::serve_frame(int fd) {
  std::uint8_t header[8];
  Received r;
  bool whole = read_exact(fd, header, 8);
  std::uint32_t length = 0;
  if (whole) {
    // Lowest byte first. The top byte is made unsigned before the shift, since 0x80 << 24 would
    // not fit in an int.
    r.opcode =
        header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    length =
        header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
  }
  std::string payload(length, '\0');
  whole = whole && length <= 1 << 20 &&
          read_exact(fd, reinterpret_cast<std::uint8_t*>(payload.data()), length);
  if (!whole) {
    ::close(fd);
    client_fd_ = -1;
    gone_ = true;
    return;
  }
  // Parsing without exceptions gives a discarded value for bad JSON; it is stored as null, and the
  // frame is still recorded and answered.
  r.body = json::parse(payload, nullptr, false);
  if (r.body.is_discarded()) r.body = nullptr;
  r.connection = accepted_;
  Answer answer;
  {
    // Recorded before it is answered, so a client that has its reply can rely on the frame being
    // in the record. The answer is copied to be called without the lock, which leaves the tests
    // free to read frames meanwhile.
    const std::lock_guard lock(mutex_);
    frames_.push_back(r);
    answer = answer_;
  }
  const auto bytes = answer(r);
  if (!bytes) {
    ::close(fd);
    client_fd_ = -1;
    return;
  }
  // If the client has already closed, the flag turns the signal that would end the test program
  // into a plain error, which is ignored.
  if (!bytes->empty()) (void)::send(fd, bytes->data(), bytes->size(), MSG_NOSIGNAL);
}

}  // namespace presence_test
