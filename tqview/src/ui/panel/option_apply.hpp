#pragma once
// What a change to one option row does to the live values: a stepped value
// moves by the step (stopping at the ends, or going round with the wrap
// flag), a switch flips whatever the step's sign, and some rows act through
// the module that owns the value (audio, zoom, full screen, the text layer).

#include <cstdint>

#include "tqview/src/ui/app.hpp"

namespace book {

// The new index of a stepped value of `count` values.
std::int64_t stepped(std::int64_t index, std::int32_t step, std::int64_t count, bool wrap);

// Applies the row's change; a row that does not apply now changes nothing.
void apply_change(App& a, std::uint8_t row, std::int32_t step, bool wrap);

}  // namespace book
