#pragma once
// The text layer over the fixture's fonts and palette, with a script machine
// whose native processes stand for the scripts that wait on the texts.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixture_shapes.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/palette.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/usecode/vm/state.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/text/text_make.hpp"

namespace text_test {

inline FontSet fixture_fonts() {
  auto archive = flex::parse(support::fixture_font_archive());
  return archive ? font::fonts_from_flex(*archive) : FontSet{};
}

inline Palette fixture_palette() {
  const Bytes file = support::fixture_palette_file();
  auto p = palette::parse(file);
  return p ? *p : Palette{};
}

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct TextRig {
  TextRig() : layer(ui::new_layer(fixture_fonts())), colours(fixture_palette()) {
    scripts.machine = vm::make(scripts.archive, std::nullopt);
  }
  UsecodeVm& vm() { return scripts.machine; }
  // A native process standing for a script that waits on a text.
  std::uint16_t waiter() { return procs::insert(vm(), std::nullopt, NativeBody{}, 0, 0x100); }
  // The finished process's value; none while it waits.
  std::optional<std::int32_t> answer(std::uint16_t pid) {
    const Process* p = vm::find(vm(), pid);
    if (!p || !p->finished) return std::nullopt;
    return p->result;
  }
  std::optional<std::string> string_answer(std::uint16_t pid) {
    const auto id = answer(pid);
    if (!id) return std::nullopt;
    const auto s = heap::string(vm().heap, static_cast<std::uint16_t>(*id));
    return s ? std::string(s->begin(), s->end()) : std::string();
  }
  void bark(std::uint16_t pid, std::uint16_t speaker, std::string_view text,
            std::optional<float> speech = std::nullopt) {
    ui::take_event(layer, GameEvent{GameEvent::Bark{pid, speaker, bytes(text)}}, colours, speech,
                   nullptr);
  }
  void ask(std::uint16_t pid, const std::vector<std::string>& replies) {
    GameEvent::Ask a;
    a.pid = pid;
    for (const auto& r : replies) a.answers.push_back(bytes(r));
    ui::take_event(layer, GameEvent{a}, colours, std::nullopt, nullptr);
  }
  void read(std::uint16_t pid, std::uint8_t style, std::string_view text,
            const MenuArt* art = nullptr) {
    GameEvent::Readable r;
    r.style = style;
    r.pid = pid;
    r.text = bytes(text);
    ui::take_event(layer, GameEvent{r}, colours, std::nullopt, art);
  }
  // Counts the layer down by whole milliseconds, in frames of at most 100.
  void run_ms(int ms) {
    while (ms > 0) {
      const int step = std::min(ms, 100);
      now += std::chrono::milliseconds(step);
      ui::expire(layer, vm(), static_cast<float>(step) / 1000.0F, now);
      ms -= step;
    }
  }

  ScriptState scripts;
  UiLayer layer;
  Palette colours;
  shell::Instant now = shell::Instant{} + std::chrono::hours(1);
};

}  // namespace text_test
