#pragma once
// The synthetic fixture game: a small, deterministic data folder written by
// the project's own writers. Tests and the README's demo use the same one.
//
// The folder's names come in a mixture of cases on purpose, as copies of
// the game on disk do.

#include <filesystem>

namespace support {

// Writes the fixture game into `folder` (created when missing). The same
// call writes the same bytes every time.
void write_fixture_game(const std::filesystem::path& folder);

}  // namespace support
