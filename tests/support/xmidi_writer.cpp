/*
 * Writes XMIDI test data from the inside out. XmidiTrack appends raw events to one byte stream in
 * call order; iff_chunk and iff_group wrap finished bytes in sized chunks, and xmidi_song nests
 * the tracks in them. Sizes are taken from complete data, so a track has to be finished, end()
 * included, before it is wrapped. synthetic_song makes a longer track out of the same calls.
 */
#include "tests/support/xmidi_writer.hpp"

#include <algorithm>
#include <cstring>
#include <random>

namespace support {

Bytes vlq(std::uint32_t value) {
  // Groups of seven bits, lowest first, then turned to the stored order.
  Bytes groups;
  // The test comes last so that 0 still yields one byte. 200 gives the groups 0x48 and 0x01; every
  // group but the lowest gets the continuation bit, and the reversal makes it 0x81 0x48.
  do {
    groups.push_back(static_cast<std::uint8_t>(value & 0x7F));
    value >>= 7;
  } while (value != 0);
  for (std::size_t i = 1; i < groups.size(); ++i) groups[i] |= 0x80;
  std::reverse(groups.begin(), groups.end());
  return groups;
}

// XMIDI delays are summed plain bytes, not a variable-length number: 300 becomes 127, 127, 46.
// Each stays below 0x80, where status bytes begin, and a delay of 0 writes nothing.
XmidiTrack& XmidiTrack::delay(std::uint32_t ticks) {
  while (ticks > 0) {
    const std::uint32_t step = ticks > 127 ? 127 : ticks;
    out_.push_back(static_cast<std::uint8_t>(step));
    ticks -= step;
  }
  return *this;
}

// The length travels with the note-on, so no note-off follows. The channel is or-ed into the
// status byte and must be 0 to 15.
XmidiTrack& XmidiTrack::note(std::uint8_t channel, std::uint8_t key, std::uint8_t velocity,
                             std::uint32_t length) {
  out_.insert(out_.end(), {static_cast<std::uint8_t>(0x90 | channel), key, velocity});
  return raw(vlq(length));
}

XmidiTrack& XmidiTrack::event2(std::uint8_t status, std::uint8_t a, std::uint8_t b) {
  out_.insert(out_.end(), {status, a, b});
  return *this;
}

XmidiTrack& XmidiTrack::event1(std::uint8_t status, std::uint8_t a) {
  out_.insert(out_.end(), {status, a});
  return *this;
}

XmidiTrack& XmidiTrack::sysex(std::uint8_t status, const Bytes& body) {
  out_.push_back(status);
  raw(vlq(static_cast<std::uint32_t>(body.size())));
  return raw(body);
}

XmidiTrack& XmidiTrack::meta(std::uint8_t type, const Bytes& body) {
  out_.insert(out_.end(), {std::uint8_t{0xFF}, type});
  raw(vlq(static_cast<std::uint32_t>(body.size())));
  return raw(body);
}

XmidiTrack& XmidiTrack::raw(const Bytes& b) {
  out_.insert(out_.end(), b.begin(), b.end());
  return *this;
}

// The size leaves out the pad byte: 5 bytes of data store size 5 but make a chunk of 14 bytes.
// `id` must have at least four characters.
Bytes iff_chunk(const char* id, const Bytes& data) {
  Bytes out(id, id + 4);
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(size >> shift));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 == 1) out.push_back(0);
  return out;
}

// The group's size covers the 4-byte type and each chunk with its header and pad.
Bytes iff_group(const char* id, const char* type, const std::vector<Bytes>& chunks) {
  Bytes body(type, type + 4);
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return iff_chunk(id, body);
}

Bytes xmidi_song(const std::vector<XmidiTrack>& tracks) {
  // The track count is a low-byte-first word whose high byte is fixed at 0, so it holds up to 255
  // tracks.
  const std::uint8_t count[2] = {static_cast<std::uint8_t>(tracks.size()), 0};
  Bytes out = iff_group("FORM", "XDIR", {iff_chunk("INFO", Bytes(count, count + 2))});
  std::vector<Bytes> forms;
  for (const auto& t : tracks) {
    Bytes timbre = {1, 0, 0, 0, 0};  // an unread chunk that needs its pad byte
    forms.push_back(
        iff_group("FORM", "XMID", {iff_chunk("TIMB", timbre), iff_chunk("EVNT", t.bytes())}));
  }
  const Bytes cat = iff_group("CAT ", "XMID", forms);
  out.insert(out.end(), cat.begin(), cat.end());
  return out;
}

Bytes song_list_text(const std::vector<SongLine>& songs) {
  Bytes out;
  for (const auto& s : songs) {
    out.insert(out.end(), s.name.begin(), s.name.end());
    out.push_back(' ');
    out.push_back(s.number);
    out.insert(out.end(), {'\r', '\n'});
  }
  return out;
}

// The notes depend on the order of the draws from `rng`, so adding or moving a draw changes the
// song for every seed. Ten seconds make 40 steps, or 1200 ticks.
XmidiTrack synthetic_song(std::uint32_t seconds, std::uint32_t seed) {
  std::mt19937 rng(seed);
  XmidiTrack track;
  // Melody, chords and bass on instruments of the game's numbering (piano,
  // harpsichord, bass after the remap), and a drum channel.
  const std::uint8_t programs[3] = {0, 16, 64};
  for (std::uint8_t ch = 0; ch < 3; ++ch) track.program(ch, programs[ch]).control(ch, 7, 100);
  track.program(9, 0);
  const std::uint32_t steps = seconds * 4;  // a step is 30 ticks, a quarter second
  std::uniform_int_distribution<int> key(60, 76), root(48, 55), len(15, 45);
  for (std::uint32_t step = 0; step < steps; ++step) {
    track.note(0, static_cast<std::uint8_t>(key(rng)), 90, static_cast<std::uint32_t>(len(rng)));
    // Every eighth step, 240 ticks apart, starts a triad held for 200, so one chord ends before
    // the next.
    if (step % 8 == 0) {
      const auto r = static_cast<std::uint8_t>(root(rng));
      for (std::uint8_t interval : {0, 4, 7})
        track.note(1, static_cast<std::uint8_t>(r + interval), 70, 200);
    }
    // The bass draws its own root, independent of the chord's, an octave down: keys 36 to 43.
    if (step % 2 == 0) track.note(2, static_cast<std::uint8_t>(root(rng) - 12), 100, 50);
    track.note(9, step % 4 == 0 ? 36 : 42, 100, 10);
    track.delay(30);
  }
  return track.end();
}

}  // namespace support
