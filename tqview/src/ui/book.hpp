#pragma once
// The options book: carries out what the panel asks and keeps the settings
// file in step with the live options.

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/records/panel.hpp"

namespace book {

// Applies a change of the panel; one that changes nothing does nothing.
void change(App& a, const OptionChange& c);

// Writes the settings file when the live options differ from the copy last
// written. The live options' mapping to the file comes with the options
// book; until then this is where the callers ask for it.
void save_if_changed(App& a);

}  // namespace book
