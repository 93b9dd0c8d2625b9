// Feeds arbitrary bytes to the sample decoder and the phrase-list reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqdata/src/sound.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView bytes(data, size);
  auto head = sound::sample_head(bytes);
  auto sound = sound::decode(bytes);
  if (sound) {
    // An accepted sound needs samples, a rate and a readable head. Testing the head here is what
    // allows the next line to dereference it.
    if (sound->samples.empty() || sound->rate == 0 || !head) std::abort();
    // The head's first value is an upper bound, so decoding to fewer samples is accepted.
    if (sound->samples.size() > head->first) std::abort();
    auto floats = sound::samples_to_f32(sound->samples);
    if (floats.size() != sound->samples.size()) std::abort();
  }
  if (auto archive = flex::parse(Bytes(bytes.begin(), bytes.end()))) {
    for (const auto& phrase : sound::speech_phrases(*archive)) {
      if (phrase.empty()) std::abort();
    }
  }
  return 0;
}
