/*
 * Builds the diary's slot table by numbering every entry first and then copying in the saves found
 * on disk.
 */
#include "tqview/src/ui/menus/menu_diary.hpp"

#include "tqdata/src/slots.hpp"

namespace diary {

std::array<SlotEntry, kDiarySlots> read_slots(const std::filesystem::path& data_folder) {
  std::array<SlotEntry, kDiarySlots> slots{};
  for (std::size_t s = 0; s < kDiarySlots; ++s) slots[s].slot = static_cast<std::uint32_t>(s);
  for (const SaveSlot& listed : save::list_slots(data_folder)) {
    // A number past the table would write outside the array.
    if (listed.number >= kDiarySlots) continue;
    SlotEntry& entry = slots[listed.number];
    entry.present = true;
    entry.label = listed.description;
  }
  // Set last, so a save listed as number 0 keeps its present mark but not its description.
  slots[0].label = "The Beginning...";
  return slots;
}

}  // namespace diary
