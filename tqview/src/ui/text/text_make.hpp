#pragma once
// The text layer's elements made from the game's text events: barks cut
// into timed pages in their speaker's font, questions with their replies
// laid out in both styles, and readables with their pages and gump.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/palette.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqview/src/ui/records/menu.hpp"
#include "tqview/src/ui/records/text_layer.hpp"
#include "tqview/src/ui/text/page_font.hpp"

namespace ui {

// Box of a bark's page in its game font.
inline constexpr std::uint32_t kBarkWidth = 194;
inline constexpr std::uint32_t kBarkHeight = 55;
// A bark's or book's pages and a question's replies past these are dropped:
// each is a picture, and no game text comes near them.
inline constexpr std::size_t kMaxPages = 256;
inline constexpr std::size_t kMaxReplies = 256;

// 6 for the Avatar and for no speaker, 8 for items, else by the NPC's number.
std::uint32_t speaker_font(std::uint16_t speaker);
// How long a page of `page_bytes` (trimmed) shows; with speech, its share of
// the speech's length in ms over the whole text's `text_bytes`.
std::uint64_t page_millis(std::uint64_t page_bytes, bool classic,
                          std::optional<std::uint64_t> speech_ms, std::uint64_t text_bytes,
                          bool last);
std::string_view trim(std::string_view text);

// The element for a bark, question or readable, its bytes counted; none
// for other kinds and for a question whose pictures pass `room` bytes.
std::optional<UiElement> make_text(const UiLayer& layer, GameEvent e, const Palette& palette,
                                   std::optional<float> speech, const MenuArt* art,
                                   std::uint64_t room);
// Appends the element for a bark, question or readable; other kinds are
// ignored. `speech` is the length in seconds of the bark's started speech.
// False when nothing was appended: another kind, or a text that would take
// the layer past kMaxTextElements or its byte budget (its script is then
// the caller's to answer).
bool take_event(UiLayer& layer, GameEvent e, const Palette& palette, std::optional<float> speech,
                const MenuArt* art);

// The colour that stands for a game font: its most frequent non-black ink.
std::uint32_t font_colour(const UiLayer& layer, std::uint32_t font_number, const Palette& palette);
// One reply's picture in a game font; plain: left-aligned lines, else the
// styled, centred text.
// With the speech face, the reply in that face at scale 1 in the game font's
// colour instead.
RgbaImage layout_reply(const UiLayer& layer, std::uint32_t font_number, std::string_view text,
                       const Palette& palette, bool plain);

// A reply's lines in a page font, no width limit (only its markup breaks it).
std::vector<std::string> reply_lines(const PageFont& font, std::string_view text);
// Speech-face lines at an interface scale, outlined, in a colour 0xRRGGBB.
RgbaImage speech_picture(const PageFont& font, const std::vector<std::string>& lines,
                         std::int32_t scale, std::uint32_t rgb);

}  // namespace ui
