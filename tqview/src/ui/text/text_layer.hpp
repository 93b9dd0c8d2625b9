#pragma once
// The text layer's life: elements counted down and taken away, and the
// script processes that wait on them finished with their answers. Elements
// are made from the game's events in ui/text/text_make.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "tqdata/src/palette.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/records/text_layer.hpp"
#include "tqview/src/ui/text/font_files.hpp"

namespace ui {

inline constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
// An unanswered question goes after this long.
inline constexpr UiDuration kQuestionLife{30, 800'000'000};

UiDuration from_millis(std::uint64_t ms);
// A frame's seconds; nothing for a negative or non-finite value, at most a
// day for a larger one (neither comes from a working frame loop).
UiDuration from_seconds(float seconds);
UiDuration minus(UiDuration a, UiDuration b);  // not below 0
UiDuration plus(UiDuration a, UiDuration b);   // saturating
bool at_least(UiDuration a, UiDuration b);

// The layer over the game's fonts, with the serif book face and no speech
// face.
UiLayer new_layer(FontSet fonts);
// The layer over the game's fonts (STATIC/TQFONTS.FLX); none, with a word
// on `errors`, when they cannot be read: the game then shows no texts.
std::optional<UiLayer> load_text_layer(const std::filesystem::path& data_folder,
                                       std::ostream& errors);

// The bytes of an element's pictures and texts; the layer's elements as
// they were made (pictures drawn again at another scale are not counted).
std::uint64_t element_bytes(const UiElement& e);
std::uint64_t reply_bytes(const ReplyPicture& r);
std::uint64_t kept_bytes(const UiLayer& layer);
// Whether the layer takes one more text from the game: below
// kMaxTextElements elements and below its byte budget.
bool has_room(const UiLayer& layer);

std::size_t question_count(const UiLayer& layer);
std::size_t readable_count(const UiLayer& layer);
UiQuestion* first_question(UiLayer& layer);
UiReadable* first_readable(UiLayer& layer);
const UiReadable* first_readable(const UiLayer& layer);

// Replaces any toast: one line in game font 8 for 2.5 seconds from now.
void toast(UiLayer& layer, std::string_view message, const Palette& palette, shell::Instant now);

// Every toast there waits: its time begins only with `start_toasts`.
void hold_toasts(UiLayer& layer);
// The waiting toasts get their whole time from `now`.
void start_toasts(UiLayer& layer, shell::Instant now);

// Counts the elements down by dt (a waiting toast stays); whether any was
// removed.
bool expire(UiLayer& layer, UsecodeVm& vm, float dt, shell::Instant now);
// Removes the toasts whose moment has passed (frames without a game
// update); a waiting toast stays.
void prune(UiLayer& layer, shell::Instant now);
// The left button: barks move to their next page, or go after their last.
bool advance_barks(UiLayer& layer, UsecodeVm& vm);
// Removes all but the questions, answering the barks and readables with 0.
bool put_away(UiLayer& layer, UsecodeVm& vm);
// `index` must be below the element count.
void remove_element(UiLayer& layer, std::size_t index, UsecodeVm& vm);
// The death sequence's gravestone: the newest readable ignores clicks.
void hold_last_readable(UiLayer& layer);
// Ends everything without answers: the scripts were stopped.
void clear(UiLayer& layer);

// An embedded face at a pixel size; none when it does not parse.
std::shared_ptr<const PageFont> embedded_font(pagefont::FaceFile file, float size);

}  // namespace ui

namespace pagefont {

// The speech text's face: the bold sans at the text size's row (an index
// past the table counts as its last row) when enhanced, else none, so that
// speech is set in the game's fonts. Texts already made keep their face.
void speech_font(UiLayer& layer, bool enhanced, std::uint64_t size_index);

}  // namespace pagefont
