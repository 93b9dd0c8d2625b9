#pragma once
// The rich-presence client: the desktop chat application's local channel, a
// Unix stream socket in the user's runtime folder, spoken in frames.
//
//   frame:   u32 opcode | u32 length | length bytes of JSON text (UTF-8)
//            (both numbers little-endian; a reply over kMaxFrame is refused)
//   opcodes: 0 handshake, 1 frame, 2 close, 3 ping, 4 pong
//
// The handshake sends {"v":1,"client_id":id} and waits for a frame whose
// "evt" is "READY". Requests are frames {"cmd","args","nonce"}; their reply
// carries the same nonce, and an "evt" of "ERROR" when refused. Every read
// and write has a timeout, so a peer that accepts and never answers costs
// the caller one timeout, not the thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"

namespace presence_ipc {

enum class Opcode : std::uint32_t { Handshake = 0, Frame = 1, Close = 2, Ping = 3, Pong = 4 };

constexpr std::uint32_t kMaxFrame = 64 * 1024;
// Deeper JSON than this in a reply is refused before it is parsed.
constexpr int kMaxNesting = 32;

struct Frame {
  std::uint32_t opcode = 0;
  std::string json;
};

struct Header {
  std::uint32_t opcode = 0;
  std::uint32_t length = 0;
};

// The bytes of one frame.
std::vector<std::uint8_t> encode(Opcode opcode, std::string_view json);
// An 8-byte header; refused when the length is over kMaxFrame.
ErrorResult<Header> decode_header(std::span<const std::uint8_t, 8> bytes);
// Whether brackets outside strings nest no deeper than `limit`.
bool nesting_within(std::string_view json, int limit);

// The sockets the application may listen on, in the order they are tried:
// "discord-ipc-0" to "-9" in the first of XDG_RUNTIME_DIR, TMPDIR, TMP and
// TEMP that is set (else /tmp), and in the sandboxed packages' folders
// there. Read once on the main thread, so the presence thread never reads
// the environment while the main thread might change it.
std::vector<std::filesystem::path> socket_paths();

struct Options {
  std::vector<std::filesystem::path> sockets;
  std::chrono::milliseconds timeout{3000};  // each read, write and connect
};

struct Activity {
  std::string state;
  std::string details;
  std::string large_image;
  std::string large_text;
  std::uint64_t start_ms = 0;  // since 1970
};

// One connection to the application. Moving it moves the socket; the
// destructor closes it.
class Client {
 public:
  Client(std::string application_id, Options options);
  ~Client();
  Client(Client&& other) noexcept;
  Client& operator=(Client&& other) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Tries each socket in turn, then the handshake on the first that takes.
  ErrorResult<Unit> connect();
  ErrorResult<Unit> set_activity(const Activity& activity);
  ErrorResult<Unit> clear_activity();
  // The reply to the last request; a refusal, a close or silence fails.
  ErrorResult<Unit> read_reply();
  void close();
  bool connected() const { return fd_ >= 0; }

 private:
  ErrorResult<Unit> request(const std::string& json);
  ErrorResult<Unit> write_frame(Opcode opcode, std::string_view json);

  std::string application_id_;
  Options options_;
  int fd_ = -1;
  std::uint64_t nonce_ = 0;
  std::optional<std::string> pending_;  // the nonce awaiting its reply
};

}  // namespace presence_ipc
