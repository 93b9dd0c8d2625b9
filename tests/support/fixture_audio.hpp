#pragma once
// The fixture game's sound, music, speech, credits, quotes and intro film.

#include <filesystem>

namespace support {

// Writes Sound/sound.flx, Sound/MUSIC.FLX, the speech archive Sound/e44.Flx,
// Static/ECREDITS.DAT, Static/quotes.dat and the film Static/EINTRO.skf into
// `folder`.
void write_fixture_audio(const std::filesystem::path& folder);

}  // namespace support
