/*
 * Talks to the chat application over a Unix stream socket, in frames made of an 8-byte header
 * (opcode, then length) and JSON text. Client::connect() takes the first socket that accepts,
 * sends the handshake and waits for its answer. After that, set_activity() and clear_activity()
 * only send a request and keep its nonce in pending_; read_reply() is the separate step that waits
 * for the matching answer. Writes and reads poll against a deadline, so a silent peer ends in an
 * error and not in a hang.
 */
#include "tqview/src/platform/presence_ipc.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace presence_ipc {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Deadline = std::chrono::steady_clock::time_point;

// Pings and unrelated dispatches may come before a reply; past this many
// frames the peer is taken as broken.
constexpr int kFramesPerReply = 8;

// Low byte first whatever the host's own order: 258 goes out as the bytes 2, 1, 0, 0.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get_u32(std::span<const std::uint8_t> bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes[static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}

// Reads errno, so call it straight after the system call that failed, before anything else can
// change it.
Error os_error(std::string_view what) {
  return Error(
      fmt::format("{}: {}", what, std::error_code(errno, std::generic_category()).message()));
}

// Milliseconds left before the deadline, or none when it has passed.
std::optional<int> left_ms(Deadline deadline) {
  // Rounded up, so 0.3 ms left counts as 1 ms; rounded down it would be 0 and taken as already
  // past.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return std::nullopt;
  // The cap keeps the value within an int for poll(). A later deadline still holds, because
  // wait_ready() loops and asks again.
  return static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
}

// Waits until the socket is ready for `events`; false at the deadline.
ErrorResult<Unit> wait_ready(int fd, short events, Deadline deadline) {
  for (;;) {
    const auto ms = left_ms(deadline);
    if (!ms) return fail(Error("no answer in time"));
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, *ms);
    // poll() also returns above 0 for a hang-up or an error on the socket; the send or recv that
    // follows then reports it.
    if (n > 0) return Unit{};
    if (n < 0 && errno != EINTR) return fail(os_error("waiting on the socket"));
  }
}

ErrorResult<Unit> write_all(int fd, std::span<const std::uint8_t> bytes, Deadline deadline) {
  std::size_t done = 0;
  // send() may take only part of the bytes, so the loop goes on from `done`. If the socket turns
  // out not to be ready after all, MSG_DONTWAIT makes the call return and the loop goes back to
  // waiting under the same deadline.
  while (done < bytes.size()) {
    auto ready = wait_ready(fd, POLLOUT, deadline);
    if (!ready) return ready;
    // MSG_NOSIGNAL: a peer gone away is an error here, not a SIGPIPE.
    const ssize_t n =
        ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return fail(os_error("sending"));
    }
  }
  return Unit{};
}

// Fills the whole of `out` or fails. An empty span succeeds without touching the socket, which is
// what a frame with no text needs.
ErrorResult<Unit> read_exact(int fd, std::span<std::uint8_t> out, Deadline deadline) {
  std::size_t done = 0;
  while (done < out.size()) {
    auto ready = wait_ready(fd, POLLIN, deadline);
    if (!ready) return ready;
    const ssize_t n = ::recv(fd, out.data() + done, out.size() - done, MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return fail(Error("the application closed the connection"));
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return fail(os_error("receiving"));
    }
  }
  return Unit{};
}

timeval to_timeval(std::chrono::milliseconds ms) {
  const auto total = std::max<std::int64_t>(ms.count(), 1);  // 0 would mean never
  // 2500 ms becomes 2 s and 500000 µs.
  return timeval{static_cast<time_t>(total / 1000), static_cast<suseconds_t>(total % 1000 * 1000)};
}

// A connected socket, or -1. The timeouts also bound a connect to a
// listener whose backlog is full.
int open_socket(const fs::path& path, std::chrono::milliseconds timeout) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  // The name must leave room for a terminating zero: copy() writes none, and the zeroed address
  // supplies it.
  if (name.size() >= sizeof(address.sun_path)) return -1;
  name.copy(address.sun_path, name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const timeval tv = to_timeval(timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<json> parse_object(std::string_view text) {
  // Checked before parsing, so text nested too deeply never becomes a tree. The parse itself is
  // told not to throw and marks bad text as discarded.
  if (!nesting_within(text, kMaxNesting)) return std::nullopt;
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A field that is missing or not a string, such as a null evt, reads as empty, so judge() can
// compare without special cases.
std::string text_field(const json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

enum class Verdict { Other, Answered, Refused, Ping };

// What a frame says about the awaited answer: the handshake's (no nonce)
// or a request's.
Verdict judge(const Frame& frame, const std::optional<std::string>& nonce) {
  switch (static_cast<Opcode>(frame.opcode)) {
    case Opcode::Ping: return Verdict::Ping;
    case Opcode::Pong: return Verdict::Other;
    case Opcode::Frame: break;
    default: return Verdict::Refused;  // a close, or what no peer should send
  }
  const auto j = parse_object(frame.json);
  if (!j) return Verdict::Refused;
  const std::string evt = text_field(*j, "evt");
  // While nonce 3 is awaited, a frame with nonce 2 or none is Other and gets skipped, even if its
  // evt is ERROR. The handshake has no nonce, so there the event name alone decides.
  const bool ours = nonce ? text_field(*j, "nonce") == *nonce : evt == "READY" || evt == "ERROR";
  if (!ours) return Verdict::Other;
  return evt == "ERROR" ? Verdict::Refused : Verdict::Answered;
}

// Compact output; invalid UTF-8 in a string is replaced, where the default handler would throw.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// The length counts the bytes of the text without the header: "{}" gives a length of 2 and a frame
// of 10 bytes.
std::vector<std::uint8_t> encode(Opcode opcode, std::string_view json_text) {
  std::vector<std::uint8_t> out;
  out.reserve(8 + json_text.size());
  put_u32(out, static_cast<std::uint32_t>(opcode));
  put_u32(out, static_cast<std::uint32_t>(json_text.size()));
  out.insert(out.end(), json_text.begin(), json_text.end());
  return out;
}

ErrorResult<Header> decode_header(std::span<const std::uint8_t, 8> bytes) {
  const Header h{get_u32(bytes.first<4>()), get_u32(bytes.last<4>())};
  // The length comes from the peer and read_reply() allocates that many bytes, so it is bounded
  // here first.
  if (h.length > kMaxFrame)
    return fail(Error(fmt::format("frame of {} bytes is too long", h.length)));
  return h;
}

// Counts open brackets outside strings only: [{"a":"]"}] has depth 2, since the quoted bracket is
// skipped. Whether brackets match is left to the parser.
bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::vector<fs::path> socket_paths() {
  fs::path base = "/tmp";
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty is passed over like an unset one; the first with a value
    // wins.
    if (value != nullptr && *value != '\0') {
      base = value;
      break;
    }
  }
  std::vector<fs::path> out;
  for (const fs::path& folder :
       {base, base / "app/com.discordapp.Discord", base / "snap.discord"}) {
    // Ten numbers in each of three folders make 30 paths, and connect() tries them in this order,
    // the base folder first.
    for (int i = 0; i < 10; ++i) out.push_back(folder / fmt::format("discord-ipc-{}", i));
  }
  return out;
}

Client::Client(std::string application_id, Options options)
    : application_id_(std::move(application_id)), options_(std::move(options)) {}

Client::~Client() { close(); }

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
Client::Client(Client&& other) noexcept
    : application_id_(std::move(other.application_id_)),
      options_(std::move(other.options_)),
      fd_(std::exchange(other.fd_, -1)),
      nonce_(other.nonce_),
      pending_(std::move(other.pending_)) {}

Client& Client::operator=(Client&& other) noexcept {
  if (this != &other) {
    close();
    application_id_ = std::move(other.application_id_);
    options_ = std::move(other.options_);
    fd_ = std::exchange(other.fd_, -1);
    nonce_ = other.nonce_;
    pending_ = std::move(other.pending_);
  }
  return *this;
}

// Can be called repeatedly. Clearing pending_ matters to connect(): with no nonce stored, its
// read_reply() waits for the handshake's answer and not for one to an old request.
void Client::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.reset();
}

ErrorResult<Unit> Client::connect() {
  close();
  for (const fs::path& path : options_.sockets) {
    fd_ = open_socket(path, options_.timeout);
    if (fd_ >= 0) break;
  }
  if (fd_ < 0) return fail(Error("the application is not running"));
  auto sent = write_frame(Opcode::Handshake, dump({{"v", 1}, {"client_id", application_id_}}));
  if (sent) sent = read_reply();
  if (!sent) {
    // After a failed handshake the descriptor is -1 again, so later requests answer "not
    // connected".
    close();
    return fail(std::move(sent).error().context("handshake"));
  }
  return Unit{};
}

ErrorResult<Unit> Client::set_activity(const Activity& a) {
  const json activity = {
      {"state", a.state},
      {"details", a.details},
      {"timestamps", {{"start", a.start_ms}}},
      {"assets", {{"large_image", a.large_image}, {"large_text", a.large_text}}},
  };
  // The nonce is raised while the text is built, before request() runs, so request() stores the
  // same number that was sent.
  return request(dump({{"cmd", "SET_ACTIVITY"},
                       {"args", {{"pid", ::getpid()}, {"activity", activity}}},
                       {"nonce", std::to_string(++nonce_)}}));
}

ErrorResult<Unit> Client::clear_activity() {
  // Leaving "activity" out of the arguments is what clears it.
  return request(dump({{"cmd", "SET_ACTIVITY"},
                       {"args", {{"pid", ::getpid()}}},
                       {"nonce", std::to_string(++nonce_)}}));
}

ErrorResult<Unit> Client::request(const std::string& text) {
  if (fd_ < 0) return fail(Error("not connected"));
  auto sent = write_frame(Opcode::Frame, text);
  if (!sent) return sent;
  // Set only once the whole frame is sent. There is room for one nonce: a second request before
  // read_reply() replaces it, and the first one's answer is then skipped as Other.
  pending_ = std::to_string(nonce_);
  return Unit{};
}

ErrorResult<Unit> Client::read_reply() {
  if (fd_ < 0) return fail(Error("not connected"));
  // Taking the nonce out means one call per request; another call without a new request would wait
  // for a handshake answer.
  const std::optional<std::string> nonce = std::exchange(pending_, std::nullopt);
  // One deadline covers reading all the frames, so a stream of unrelated ones cannot keep
  // extending the wait.
  const Deadline deadline = std::chrono::steady_clock::now() + options_.timeout;
  for (int i = 0; i < kFramesPerReply; ++i) {
    std::uint8_t header[8];
    auto got = read_exact(fd_, header, deadline);
    if (!got) return got;
    auto h = decode_header(header);
    if (!h) return fail(std::move(h).error());
    Frame frame{h->opcode, std::string(h->length, '\0')};
    // The text is read even when the frame will be skipped, so that the next read starts at a
    // header.
    got =
        read_exact(fd_, {reinterpret_cast<std::uint8_t*>(frame.json.data()), h->length}, deadline);
    if (!got) return got;
    switch (judge(frame, nonce)) {
      case Verdict::Answered: return Unit{};
      case Verdict::Refused: return fail(Error("the application refused the request"));
      // The pong returns the ping's own text. A ping uses up one of the frames allowed per reply,
      // and a failed pong ends the wait below.
      case Verdict::Ping: got = write_frame(Opcode::Pong, frame.json); break;
      case Verdict::Other: break;
    }
    if (!got) return got;
  }
  return fail(Error("no reply among the application's frames"));
}

ErrorResult<Unit> Client::write_frame(Opcode opcode, std::string_view text) {
  const Deadline deadline = std::chrono::steady_clock::now() + options_.timeout;
  return write_all(fd_, encode(opcode, text), deadline);
}

}  // namespace presence_ipc
