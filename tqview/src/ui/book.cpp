/*
 * Closes the panel if a used change asks for it, and marks the frame for drawing.
 */
#include "tqview/src/ui/book.hpp"

namespace book {

void change(App& a, const OptionChange& c) {
  if (!c.used) return;
  if (c.close) a.screens.panel.reset();
  a.frame.dirty = true;
  save_if_changed(a);
}

void save_if_changed(App&) {}

}  // namespace book
