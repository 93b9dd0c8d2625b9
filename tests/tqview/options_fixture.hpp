#pragma once
// An App for the options' tests: a text layer over no fonts, an audio
// record without a device whose songs include the music key's default, and
// a data folder with the usecode archives of the languages asked for.

#include <string>
#include <string_view>
#include <variant>

#include "tests/support/temp_dir.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/panel/option_rows.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace options_test {

struct OptionsRig : support::ShellRig {
  explicit OptionsRig(std::string_view languages = "E") {
    for (const char letter : languages) {
      support::write_file(dir / (std::string("USECODE/") + letter + "USECODE.FLX"), "");
    }
    a.services.data_folder = dir.path();
    a.services.text = ui::new_layer(FontSet{});
    a.services.audio = std::move(support::audio_rig({{"calm", 1}, {"dozirazo", 3}}).audio);
  }
  // The row's value text, or "-" when the row does not apply.
  std::string value(std::uint8_t row) const {
    const auto r = book::row_text(a, row);
    return r ? r->value : "-";
  }
  // The row changed as the panel asks, then its value text.
  std::string change(std::uint8_t row, std::int32_t step, bool wrap = false) {
    book::change(a, OptionChange{true, false, row, step, wrap});
    return value(row);
  }
  std::size_t toasts() const {
    std::size_t n = 0;
    for (const UiElement& e : a.services.text->elements)
      n += std::holds_alternative<UiToast>(e.body);
    return n;
  }

  support::TempDir dir;
};

}  // namespace options_test
