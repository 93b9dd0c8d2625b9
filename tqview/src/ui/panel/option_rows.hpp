#pragma once
// The option rows' labels and value texts over the App's live values, and
// which rows each tab of the panel lists.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/records/panel.hpp"

namespace book {

inline constexpr std::uint8_t kOptionRows = 32;
inline constexpr std::uint8_t kOptionTabs = 5;

// The row with its label and value text; none for a row that does not apply
// now (the sound rows without audio, the speech rows without a text layer)
// or a number past the last row.
std::optional<OptionRow> row_text(const App& a, std::uint8_t row);

// The rows a tab lists, in their order; none for the Keys tab.
std::span<const std::uint8_t> tab_rows(std::uint8_t tab);

// "on" or "off".
std::string on_off_label(bool flag);
// round(x × 10) × 10 percent: 0.5 is "50%".
std::string percent_label(float x);

// The upscaler's name as the settings file and the Look row give it.
std::string_view upscaler_name(std::uint8_t index);
inline constexpr std::uint8_t kUpscalers = 5;

// The language the Language row shows: the saved choice when that language
// is installed, else the running one.
char shown_language(const App& a);

}  // namespace book
