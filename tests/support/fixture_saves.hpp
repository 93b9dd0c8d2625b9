#pragma once
// The fixture game's usecode archive and saved games.

#include <filesystem>

namespace support {

// USECODE/EUSECODE.FLX with a few small classes.
void write_fixture_usecode(const std::filesystem::path& folder);

// SAVEGAME/ with two saves and their descriptions: slot 1 written as the
// engine saves (with VMGATE.DAT), slot 2 as the original game does (without
// it). Their game entries are copies of the folder's GAMEDAT/ files, so this
// runs after every other writer.
void write_fixture_saves(const std::filesystem::path& folder);

}  // namespace support
