/*
 * Checks the client's side of a framed JSON protocol over a Unix socket, from the bytes of one
 * frame through the choice of socket paths to whole exchanges. The exchanges run against a
 * FakeServer on its own thread, whose answer function decides how the peer behaves. The server
 * must be listening before connect, which sends the handshake and waits for its answer. A request
 * only sends; read_reply then waits for the outcome, so the two are checked one after the other.
 */
#include "tqview/src/platform/presence_ipc.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/presence_server.hpp"

namespace {

using namespace std::chrono_literals;
using presence_ipc::Client;
using presence_ipc::Opcode;
using presence_test::FakeServer;
using presence_test::Received;

constexpr const char* kId = "1234567890123456789";

// Gives the client a single path, so that no socket of the machine itself can be reached. Tests in
// which the client has to wait out a silent peer pass a shorter timeout.
Client client_for(const support::TempDir& dir, std::chrono::milliseconds timeout = 200ms) {
  return Client(kId, {{dir / "discord-ipc-0"}, timeout});
}

// The fields are given by position: state, details, image, image text and start time. The
// handshake test below looks for each under its JSON name, so a change of order shows there.
presence_ipc::Activity sample_activity() {
  return {"In the Docks", "Exploring \u00b7 HP 5/60 \u00b7 Mana 0/0", "logo", "Talvex Q: Kessa",
          1234};
}

TEST(PresenceFrames, EncodeWritesOpcodeAndLengthLittleEndianBeforeThePayload) {
  const auto bytes = presence_ipc::encode(Opcode::Frame, "{}");
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, '{', '}'}));
  // The length is 0x10 + 0x27 * 256 = 16 + 9984 = 10000. It counts the payload alone, without the
  // eight header bytes.
  const std::array<std::uint8_t, 8> header{3, 0, 0, 0, 0x10, 0x27, 0, 0};
  const auto h = presence_ipc::decode_header(header);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->opcode, 3u);
  EXPECT_EQ(h->length, 10000u);
}

// The limit itself is allowed: 65536 passes and 65537 does not. The largest 32-bit value is there
// because a signed length would turn it into -1, which is below any limit.
TEST(PresenceFrames, HeaderRefusesALengthPastTheLimit) {
  const std::array<std::uint8_t, 8> at_limit{1, 0, 0, 0, 0, 0, 1, 0};  // 64 KiB
  const std::array<std::uint8_t, 8> past{1, 0, 0, 0, 1, 0, 1, 0};
  const std::array<std::uint8_t, 8> huge{1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  EXPECT_TRUE(presence_ipc::decode_header(at_limit));
  EXPECT_FALSE(presence_ipc::decode_header(past));
  EXPECT_FALSE(presence_ipc::decode_header(huge));
}

TEST(PresenceFrames, NestingCountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    int limit;
    bool within;
  };
  // The depth is that of the brackets still open, and the text need not be complete JSON. The
  // first text opens an object, an array and an object, so 3 holds it and 2 does not. After the
  // escaped backslash the string ends, and the brace with the two brackets makes three, past the
  // limit of 2.
  const std::vector<Case> cases{
      {R"({"a":[1,{"b":2}]})", 3, true},
      {R"({"a":[1,{"b":2}]})", 2, false},
      {R"({"a":"[[[[[[{{{{"})", 1, true},
      {R"({"a":"\"[[[["})", 1, true},  // an escaped quote does not end the string
      {R"({"a":"\\"[[)", 2, false},    // an escaped backslash does
      {std::string(1000, '['), 32, false},
      {"", 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(presence_ipc::nesting_within(c.text, c.limit), c.within)
        << c.text << " limit " << c.limit;
  }
}

TEST(PresenceSockets, TheFirstSetFolderOfTheEnvironmentHoldsTheSockets) {
  struct Case {
    const char* xdg;
    const char* tmpdir;
    const char* tmp;
    const char* temp;
    const char* folder;
  };
  const std::vector<Case> cases{
      {"/run/user/7", "/a", "/b", "/c", "/run/user/7"},
      {nullptr, "/a", "/b", "/c", "/a"},
      {"", "/a", "/b", "/c", "/a"},  // an empty value counts as unset
      {nullptr, nullptr, "/b", "/c", "/b"},
      {nullptr, nullptr, nullptr, "/c", "/c"},
      {nullptr, nullptr, nullptr, nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    // All four variables are given for every case, null for unset, so that the environment the
    // tests run in cannot decide the folder.
    const support::ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg);
    const support::ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    const support::ScopedEnv tmp("TMP", c.tmp);
    const support::ScopedEnv temp("TEMP", c.temp);
    const auto paths = presence_ipc::socket_paths();
    // Three folders with ten sockets each: 0 to 9 directly in the folder, 10 to 19 and 20 to 29 in
    // its two subfolders. The count is asserted because the indexes below rely on it.
    ASSERT_EQ(paths.size(), 30u);
    const std::filesystem::path folder = c.folder;
    EXPECT_EQ(paths[0], folder / "discord-ipc-0");
    EXPECT_EQ(paths[9], folder / "discord-ipc-9");
    EXPECT_EQ(paths[10], folder / "app/com.discordapp.Discord/discord-ipc-0");
    EXPECT_EQ(paths[29], folder / "snap.discord/discord-ipc-9");
  }
}

TEST(PresenceClient, HandshakeNamesTheApplicationAndActivityCarriesEveryField) {
  support::TempDir dir;
  FakeServer server(dir / "discord-ipc-0");
  Client client = client_for(dir);
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.set_activity(sample_activity()));
  ASSERT_TRUE(client.read_reply());
  ASSERT_TRUE(client.clear_activity());
  ASSERT_TRUE(client.read_reply());

  // No wait is needed: the server records a frame before it answers, so once the second reply is
  // read all three frames are there.
  const auto frames = server.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(frames[0].body, (nlohmann::json{{"v", 1}, {"client_id", kId}}));
  const auto& set = frames[1].body;
  EXPECT_EQ(set["cmd"], "SET_ACTIVITY");
  EXPECT_TRUE(set["args"]["pid"].is_number_integer());
  const auto& activity = set["args"]["activity"];
  EXPECT_EQ(activity["state"], "In the Docks");
  EXPECT_EQ(activity["details"], "Exploring \u00b7 HP 5/60 \u00b7 Mana 0/0");
  EXPECT_EQ(activity["assets"]["large_image"], "logo");
  EXPECT_EQ(activity["assets"]["large_text"], "Talvex Q: Kessa");
  EXPECT_EQ(activity["timestamps"]["start"], 1234);
  // Clearing is the same command with the activity left out of its arguments.
  EXPECT_FALSE(frames[2].body["args"].contains("activity"));
  // Each request needs a nonce of its own, as the reply repeats it and is matched by it.
  EXPECT_NE(frames[1].body["nonce"], frames[2].body["nonce"]);
}

TEST(PresenceClient, NoApplicationMeansNoConnection) {
  support::TempDir dir;
  Client client = client_for(dir);
  EXPECT_FALSE(client.connect());
  EXPECT_FALSE(client.connected());
  // A request without a connection fails at once; it does not try to connect by itself.
  EXPECT_FALSE(client.set_activity(sample_activity()));
}

TEST(PresenceClient, TriesEachSocketInTurn) {
  support::TempDir dir;
  FakeServer server(dir / "discord-ipc-3");
  // Nothing listens at the first path, so that attempt has to fail and lead on to the second.
  Client client(kId, {{dir / "discord-ipc-0", dir / "discord-ipc-3"}, 200ms});
  EXPECT_TRUE(client.connect());
  EXPECT_EQ(server.connections(), 1);
}

// A peer that accepts and never answers costs one timeout, not the thread.
TEST(PresenceClient, SilentPeerFailsAfterTheTimeout) {
  support::TempDir dir;
  FakeServer server(dir / "discord-ipc-0", presence_test::answer_nothing);
  Client client = client_for(dir, 50ms);
  const auto t0 = std::chrono::steady_clock::now();
  // The socket accepts the connection, yet connect fails: it counts as connected only after the
  // handshake is answered.
  EXPECT_FALSE(client.connect());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_FALSE(client.connected());

  // The same client and server go on, which shows that a timeout leaves the client able to connect
  // again.
  server.set_answer(presence_test::answer_all);
  ASSERT_TRUE(client.connect());
  // Changed only after connect has returned, when the handshake has had its answer; any sooner and
  // the handshake could be the one left in silence.
  server.set_answer(presence_test::answer_nothing);
  ASSERT_TRUE(client.set_activity(sample_activity()));
  const auto t1 = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.read_reply());
  EXPECT_LT(std::chrono::steady_clock::now() - t1, 1s);
}

// Both answers let the handshake pass, so the failure can only come from the reply: once an error
// event with the right nonce, once the end of the stream.
TEST(PresenceClient, RefusalsAndHangUpsFailTheReply) {
  for (const presence_test::Answer& answer :
       {presence_test::Answer(presence_test::refuse_requests),
        presence_test::Answer(presence_test::hang_up_on_requests)}) {
    support::TempDir dir;
    FakeServer server(dir / "discord-ipc-0", answer);
    Client client = client_for(dir);
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.clear_activity());
    EXPECT_FALSE(client.read_reply());
  }
}

// Replies the client must refuse without reading past them or parsing them
// whole: each arrives as the answer to a request after a good handshake.
TEST(PresenceClient, HostileRepliesFailWithoutHarm) {
  // Builds a frame and then writes `length` over bytes 4 to 7, lowest byte first, so that the
  // header can claim a size the payload does not have. With 100 the header promises 100 bytes and
  // two follow.
  const auto raw = [](std::uint32_t opcode, std::string payload, std::uint32_t length) {
    std::vector<std::uint8_t> out = presence_ipc::encode(static_cast<Opcode>(opcode), payload);
    for (int i = 0; i < 4; ++i)
      out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return out;
  };
  // The first two lengths are false. The other five are true and within the limit, 10000 for the
  // nested brackets for instance, so those replies get past the length check and must be refused
  // for what they hold.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> replies{
      {"length past the limit", raw(1, "{}", 0x7fffffff)},
      {"length past the bytes sent", raw(1, "{}", 100)},
      {"deep nesting", raw(1, std::string(5000, '[') + std::string(5000, ']'), 10000)},
      {"not JSON", raw(1, "nonce", 5)},
      {"an array", raw(1, "[1]", 3)},
      {"close", raw(2, R"({"code":1000})", 13)},
      {"unknown opcode", raw(9, "{}", 2)},
  };
  for (const auto& reply : replies) {
    const char* what = reply.first;
    const std::vector<std::uint8_t>& bytes = reply.second;
    support::TempDir dir;
    // The answer keeps a reference to the bytes, which is good for as long as the server runs:
    // they belong to `replies`, declared outside the loop.
    FakeServer server(dir / "discord-ipc-0",
                      [&bytes](const Received& r) -> std::optional<std::vector<std::uint8_t>> {
                        if (r.opcode == 0) return presence_test::answer_all(r);
                        return bytes;
                      });
    Client client = client_for(dir, 100ms);
    ASSERT_TRUE(client.connect()) << what;
    ASSERT_TRUE(client.clear_activity()) << what;
    EXPECT_FALSE(client.read_reply()) << what;
  }
}

TEST(PresenceClient, PingsAreAnsweredAndOtherFramesSkippedOnTheWayToTheReply) {
  support::TempDir dir;
  FakeServer server(
      dir / "discord-ipc-0", [](const Received& r) -> std::optional<std::vector<std::uint8_t>> {
        if (r.opcode != 1) return presence_test::answer_all(r);
        // Ping, a frame with a foreign nonce and the true reply go out in one send, so the client
        // has to part them by their lengths and keep reading until its own nonce comes.
        auto out = presence_ipc::encode(Opcode::Ping, R"({"p":7})");
        const auto other =
            presence_ipc::encode(Opcode::Frame, R"({"evt":"ACTIVITY_JOIN","nonce":"x"})");
        const auto reply = *presence_test::answer_all(r);
        out.insert(out.end(), other.begin(), other.end());
        out.insert(out.end(), reply.begin(), reply.end());
        return out;
      });
  Client client = client_for(dir);
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.clear_activity());
  EXPECT_TRUE(client.read_reply());
  // Here a wait is needed: the client's pong gets no answer, so read_reply can return before the
  // server thread has recorded it.
  ASSERT_TRUE(server.wait_frames(3, 2s));
  const auto frames = server.frames();
  ASSERT_EQ(frames.size(), 3u);
  // A pong has opcode 4 and carries the body of the ping back unchanged.
  EXPECT_EQ(frames[2].opcode, 4u);
  EXPECT_EQ(frames[2].body, (nlohmann::json{{"p", 7}}));
}

}  // namespace
