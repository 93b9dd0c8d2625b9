#pragma once
// The window's pointer through SDL: custom cursors from RGBA pictures, the
// system arrow, and showing or hiding the pointer.

#include <cstdint>
#include <memory>

#include "tqview/src/platform/shell.hpp"

namespace sdl_cursor {

// None when SDL cannot make it; SDL's message goes to the error stream.
std::shared_ptr<shell::Cursor> make(const RgbaImage& picture, std::int32_t hot_x,
                                    std::int32_t hot_y);
// A cursor of make(), or the system arrow for none or any other cursor.
void set(const shell::Cursor* cursor);
void show(bool shown);

}  // namespace sdl_cursor
