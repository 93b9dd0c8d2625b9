/*
 * Builds the chunks of a film and packs them, with a cue list, into one flex archive. Each chunk
 * function starts its bytes with a 16-bit kind, and the caller hands the result to the writer's
 * chunk method, whose returned number can then serve in a cue. Cues gather in one growing byte
 * string, and build puts that string ahead of the chunks.
 */
#include "tests/support/film_writer.hpp"

#include "tests/support/flex_writer.hpp"

namespace support {

Bytes film_palette_chunk(const std::vector<Rgb6>& colours) {
  bytes::Writer out;
  out.u16(1);
  // Writes 256 colours whatever the input's size: missing ones become black, and those past 256
  // are dropped.
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb6 c = i < colours.size() ? colours[i] : Rgb6{0, 0, 0};
    out.u8(c[0]).u8(c[1]).u8(c[2]);
  }
  return out.take();
}

Bytes film_frame_chunk(const FramePicture& picture, Compression compression) {
  bytes::Writer out;
  out.u16(2).bytes(encode_frame(picture, compression));
  return out.take();
}

Bytes film_spot_chunk(std::uint8_t value, std::int16_t x, std::int16_t y, std::uint32_t w,
                      std::uint32_t h) {
  // The offsets are negated: a spot at (10, 5) stores -10 and -5.
  FramePicture picture = FramePicture::solid(w, h, value);
  // The hotspot is the picture's corner seen from the frame.
  picture.x_offset = static_cast<std::int16_t>(-x);
  picture.y_offset = static_cast<std::int16_t>(-y);
  return film_frame_chunk(picture);
}

Bytes film_sound_chunk(std::uint16_t rate, bool stereo, const std::vector<std::int8_t>& samples) {
  bytes::Writer out;
  // Four zeros, the rate, the channel count and 25 zeros put 32 bytes between the kind and the
  // first sample.
  out.u16(13).fill(4, 0).u16(rate).u8(stereo ? 2 : 1).fill(25, 0);
  for (std::int8_t s : samples) out.u8(static_cast<std::uint8_t>(s));
  return out.take();
}

Bytes film_text_chunk(std::uint16_t value, const std::string& text) {
  bytes::Writer out;
  out.u16(17).u16(0).u16(value).text(text).u8(0);
  return out.take();
}

FilmWriter& FilmWriter::cue(std::uint16_t frame, std::uint16_t kind, std::uint16_t argument) {
  bytes::Writer out(std::move(cues_));
  out.u16(frame).u16(kind).u16(argument);
  cues_ = out.take();
  return *this;
}

std::size_t FilmWriter::chunk(Bytes data) {
  chunks_.push_back(std::move(data));
  // The cue list takes entry 0, so the size after the push is this chunk's entry number.
  return chunks_.size();
}

Bytes FilmWriter::build() const {
  // Works on a copy of the cues, so the closing record never enters cues_ and build can be called
  // again after more cues.
  bytes::Writer list(cues_);
  list.u16(0xFFFF).u16(0).u16(0);
  FlexWriter flex;
  flex.add(list.data());
  for (const auto& c : chunks_) flex.add(c);
  return flex.build();
}

}  // namespace support
