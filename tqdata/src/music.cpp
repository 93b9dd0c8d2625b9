#include "tqdata/src/music.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "tqdata/src/text.hpp"

namespace music {

namespace {

// The game's instrument numbers differ from General MIDI's; melodic channels
// go through this table.
constexpr std::array<std::uint8_t, 128> kProgramRemap = {
    0,  1,   0,   2,   4,   4,   5,   3,   16,  17,  18,  16,  16,  19,  20, 21,   //
    6,  6,   6,   7,   7,   7,   8,   112, 62,  62,  63,  63,  38,  38,  39, 39,   //
    88, 95,  52,  98,  97,  99,  14,  54,  102, 96,  53,  102, 81,  100, 14, 80,   //
    48, 48,  49,  45,  41,  40,  42,  42,  43,  46,  45,  24,  25,  28,  27, 104,  //
    32, 32,  34,  33,  36,  37,  35,  35,  79,  73,  72,  72,  74,  75,  64, 65,   //
    66, 67,  71,  71,  68,  69,  70,  22,  56,  59,  57,  57,  60,  60,  58, 61,   //
    61, 11,  11,  98,  14,  9,   14,  13,  12,  107, 107, 77,  78,  78,  76, 76,   //
    47, 117, 127, 118, 118, 116, 115, 119, 115, 112, 55,  124, 123, 0,   14, 117,  //
};

constexpr std::uint8_t kDrumChannel = 9;

std::optional<SongEntry> song_of_line(std::string_view line, const FlexArchive& archive) {
  if (line.starts_with('#')) return std::nullopt;
  const auto words = text::words(line);
  if (words.size() < 2) return std::nullopt;
  std::string_view name = words[0];
  while (name.ends_with(".xmi")) name.remove_suffix(4);
  const auto number = static_cast<std::uint8_t>(words[1][0]);
  if (!flex::entry(archive, number)) return std::nullopt;
  return SongEntry{std::string(name), number};
}

}  // namespace

std::vector<SongEntry> song_list(const FlexArchive& archive) {
  std::vector<SongEntry> songs;
  const auto list = flex::entry(archive, 0);
  if (!list) return songs;
  const std::string text = text::utf8_lossy(*list);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    if (auto song = song_of_line(line, archive)) songs.push_back(std::move(*song));
    start = end + 1;
  }
  return songs;
}

// XMIDI songs: IFF chunks with big-endian sizes.
//
//   "FORM"/"CAT " u32be size, 4-byte type, then chunks (walked flat)
//   "EVNT"        u32be size, then the event stream:
//     byte < 0x80                 delay in ticks, adding up
//     8x/Ax/Bx/Ex a b             two data bytes
//     Cx/Dx a                     one data byte
//     9x key vel <length vlq>     note-on with its length; no separate note-off
//     F0/F7 <vlq> bytes           system exclusive, dropped
//     FF type <vlq> bytes         meta event, dropped; type 0x2F ends the track
//   any other chunk is skipped, padded to an even size.

namespace {

enum class Step { More, End, Bad };

class EventParser {
 public:
  explicit EventParser(ByteView data) : d_(data) {}

  std::optional<std::vector<MusicEvent>> run() {
    while (j_ < d_.size()) {
      const Step step = next();
      if (step == Step::Bad) return std::nullopt;
      if (step == Step::End) break;
    }
    return std::move(events_);
  }

 private:
  bool has(std::size_t count) const { return count <= d_.size() - j_; }

  // Up to four bytes, most significant first; a fourth byte's high bit is ignored.
  std::optional<std::uint32_t> length() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (j_ >= d_.size()) return std::nullopt;
      const std::uint8_t b = d_[j_++];
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return value;
  }

  // A skip that leaves the data ends the song without failing it.
  Step skip(std::uint32_t count) {
    if (count >= d_.size() - j_) {
      j_ = d_.size();
      return Step::End;
    }
    j_ += count;
    return Step::More;
  }

  void keep(std::uint8_t status, std::uint8_t a, std::uint8_t b) {
    events_.push_back({t_, status, a, b});
  }

  Step note_on(std::uint8_t status) {
    if (!has(3)) return Step::Bad;
    const std::uint8_t key = d_[j_ + 1], velocity = d_[j_ + 2];
    j_ += 3;
    const auto len = length();
    if (!len) return Step::Bad;
    keep(status, key, velocity);
    events_.push_back({t_ + *len, static_cast<std::uint8_t>(0x80 | (status & 0x0F)), key, 0});
    return Step::More;
  }

  Step system(std::uint8_t status) {
    if (status == 0xF0 || status == 0xF7) {
      ++j_;
      const auto len = length();
      return len ? skip(*len) : Step::Bad;
    }
    if (status != 0xFF) return Step::Bad;
    if (!has(2)) return Step::Bad;
    const std::uint8_t type = d_[j_ + 1];
    j_ += 2;
    const auto len = length();
    if (!len) return Step::Bad;
    const Step step = skip(*len);
    return type == 0x2F ? Step::End : step;
  }

  Step next() {
    const std::uint8_t b = d_[j_];
    if (b < 0x80) {
      t_ += b;
      ++j_;
      return Step::More;
    }
    switch (b & 0xF0) {
      case 0x80:
      case 0xA0:
      case 0xB0:
      case 0xE0:
        if (!has(3)) return Step::Bad;
        keep(b, d_[j_ + 1], d_[j_ + 2]);
        j_ += 3;
        return Step::More;
      case 0xC0:
      case 0xD0:
        if (!has(2)) return Step::Bad;
        keep(b, d_[j_ + 1], 0);
        j_ += 2;
        return Step::More;
      case 0x90: return note_on(b);
      default: return system(b);
    }
  }

  ByteView d_;
  std::size_t j_ = 0;
  std::uint32_t t_ = 0;  // wraps, as the song's clock does
  std::vector<MusicEvent> events_;
};

std::uint32_t load_u32_be(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

std::optional<ByteView> find_track(ByteView data, std::size_t track) {
  std::uint64_t p = 0;
  std::size_t seen = 0;
  while (p + 8 <= data.size()) {
    const std::string_view id(reinterpret_cast<const char*>(data.data() + p), 4);
    const std::uint64_t size = load_u32_be(data.data() + p + 4);
    if (id == "FORM" || id == "CAT ") {
      p += 12;
      continue;
    }
    if (id == "EVNT") {
      if (seen == track) return bytes::slice(data, p + 8, size);
      ++seen;
    }
    p += 8 + size + (size & 1);
  }
  return std::nullopt;
}

bool is_note_off(const MusicEvent& e) { return (e.status & 0xF0) == 0x80; }

}  // namespace

std::optional<std::vector<MusicEvent>> parse_xmidi(ByteView data, std::size_t track) {
  const auto chunk = find_track(data, track);
  if (!chunk) return std::nullopt;
  auto events = EventParser(*chunk).run();
  if (!events) return std::nullopt;
  std::stable_sort(events->begin(), events->end(), [](const MusicEvent& a, const MusicEvent& b) {
    if (a.time != b.time) return a.time < b.time;
    return is_note_off(a) && !is_note_off(b);
  });
  return events;
}

std::uint8_t remap_program(std::uint8_t program) { return kProgramRemap[program & 0x7F]; }

MusicPlayer make_player(std::shared_ptr<Synthesizer> synth, std::uint32_t rate) {
  MusicPlayer player;
  player.synth = std::move(synth);
  player.rate = rate;
  return player;
}

void set_events(MusicPlayer& player, std::vector<MusicEvent> events) {
  if (player.synth) player.synth->reset();
  player.events = std::move(events);
  player.position = 0;
  player.clock = 0.0;
}

namespace {

void send_due_events(MusicPlayer& player) {
  while (player.position < player.events.size() &&
         player.clock >= static_cast<double>(player.events[player.position].time)) {
    const MusicEvent& e = player.events[player.position++];
    const std::uint8_t channel = e.status & 0x0F;
    const std::uint8_t command = e.status & 0xF0;
    std::uint8_t data1 = e.data1;
    if (command == 0xC0 && channel != kDrumChannel) data1 = remap_program(data1);
    player.synth->send(channel, command, data1, e.data2);
  }
}

}  // namespace

void render(MusicPlayer& player, std::span<float> left, std::span<float> right) {
  // A right buffer shorter than the left bounds the frames rendered; the
  // left side past it is silence rather than stale samples.
  const std::size_t frames = std::min(left.size(), right.size());
  std::fill(left.begin() + static_cast<std::ptrdiff_t>(frames), left.end(), 0.0f);
  if (!player.synth) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(frames), 0.0f);
    return;
  }
  std::size_t done = 0;
  while (done < frames) {
    send_due_events(player);
    if (!player.events.empty() && player.position >= player.events.size() && player.looping) {
      player.synth->release_all();
      player.position = 0;
      player.clock = 0.0;
    }
    const std::size_t block = std::min(kBlockFrames, frames - done);
    player.synth->render(left.data() + done, right.data() + done, block);
    // A rate of 0 would divide by zero; such a player keeps its clock still.
    if (player.rate != 0)
      player.clock += static_cast<double>(block) * kTicksPerSecond / player.rate;
    done += block;
  }
}

void set_volume(MusicPlayer& player, float volume) {
  if (player.synth) player.synth->set_gain(volume);
}

}  // namespace music
