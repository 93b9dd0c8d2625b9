#pragma once
// The diary's twelve slots as read from the saves of the data folder.

#include <array>
#include <filesystem>

#include "tqview/src/ui/records/menu.hpp"

namespace diary {

// "The Beginning..." for slot 0, a listed save's description for the
// others, empty for an unused slot; a later listing of a slot replaces an
// earlier one.
std::array<SlotEntry, kDiarySlots> read_slots(const std::filesystem::path& data_folder);

}  // namespace diary
