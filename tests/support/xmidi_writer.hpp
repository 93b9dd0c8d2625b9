#pragma once
// Builds XMIDI songs and song lists for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// The event stream of one EVNT chunk, written in the order of the calls.
class XmidiTrack {
 public:
  // Delay bytes adding up to `ticks` (127 a byte).
  XmidiTrack& delay(std::uint32_t ticks);
  // A note-on with its length as a variable-length number.
  XmidiTrack& note(std::uint8_t channel, std::uint8_t key, std::uint8_t velocity,
                   std::uint32_t length);
  XmidiTrack& event2(std::uint8_t status, std::uint8_t a, std::uint8_t b);
  XmidiTrack& event1(std::uint8_t status, std::uint8_t a);
  XmidiTrack& program(std::uint8_t channel, std::uint8_t number) {
    return event1(0xC0 | channel, number);
  }
  XmidiTrack& control(std::uint8_t channel, std::uint8_t cc, std::uint8_t value) {
    return event2(0xB0 | channel, cc, value);
  }
  XmidiTrack& sysex(std::uint8_t status, const Bytes& body);
  XmidiTrack& meta(std::uint8_t type, const Bytes& body);
  XmidiTrack& end() { return meta(0x2F, {}); }
  XmidiTrack& raw(const Bytes& b);

  const Bytes& bytes() const { return out_; }

 private:
  Bytes out_;
};

// A variable-length number, most significant 7 bits first.
Bytes vlq(std::uint32_t value);

// A chunk: 4-byte id, big-endian size, data, a pad byte when the size is odd.
Bytes iff_chunk(const char* id, const Bytes& data);
// "FORM" or "CAT " holding a type and chunks.
Bytes iff_group(const char* id, const char* type, const std::vector<Bytes>& chunks);

// A song file as the game stores it: FORM XDIR, then CAT XMID holding one
// FORM XMID with an EVNT per track.
Bytes xmidi_song(const std::vector<XmidiTrack>& tracks);

// Entry 0 of the music archive: one "name number" line per song, the number
// written as one raw byte.
struct SongLine {
  std::string name;
  std::uint8_t number;
};
Bytes song_list_text(const std::vector<SongLine>& songs);

// A synthetic song of `seconds` with a few channels of steady notes, drawn
// from a fixed seed.
XmidiTrack synthetic_song(std::uint32_t seconds, std::uint32_t seed);

}  // namespace support
