#pragma once
// The options book: the 32 option rows over the App's live values, what a
// change to one does, opening and closing the panel, and keeping the
// settings file in step with the live options.

#include <cstdint>

#include "tqview/src/platform/settings.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/records/panel.hpp"

namespace book {

// Applies what the panel asked: a row's change (then the settings file
// when a value changed), closing the panel, or only fresh value texts.
void change(App& a, const OptionChange& c);

// Opens the panel on the tab it last showed, or closes it when it is open.
// `from_menu`: closing it brings the main menu back.
void open_settings(App& a, bool from_menu);
void close_settings(App& a);

// The rows of the open panel's tab, those that apply now, in the tab's order.
void build_rows(App& a);

// The settings file as the live values would write it.
settings::Settings snapshot(const App& a);

// Writes the settings file when the live options differ from the copy last
// written; the snapshot becomes the copy even when the write failed.
void save_if_changed(App& a);

}  // namespace book
