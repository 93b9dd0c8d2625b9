#include "tqview/src/platform/message_box.hpp"

#include <SDL.h>

namespace dialogs {

namespace {

// The windowing layer falls back to a box of its own (through zenity) even
// under the headless drivers, where nobody could close it.
bool headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver == nullptr) return false;
  return SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0;
}

}  // namespace

void SdlMessageBoxes::show(Level level, const std::string& title, const std::string& text) {
  if (headless()) return;
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (level == Level::Error) flags = SDL_MESSAGEBOX_ERROR;
  if (level == Level::Warning) flags = SDL_MESSAGEBOX_WARNING;
  SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr);
}

}  // namespace dialogs
