/*
 * Shows the text in SDL's simple message box without a parent window; levels other than Error and
 * Warning get the information style.
 */
#include "tqview/src/message_box.hpp"

#include <SDL.h>

namespace dialogs {

void SdlMessageBoxes::show(Level level, const std::string& title, const std::string& text) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (level == Level::Error) flags = SDL_MESSAGEBOX_ERROR;
  if (level == Level::Warning) flags = SDL_MESSAGEBOX_WARNING;
  SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr);
}

}  // namespace dialogs
