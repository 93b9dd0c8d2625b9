/*
 * Holds the command-line help as a table of lines and hands it out as one string, either plain or
 * wrapped in an Error. The table is joined on the first call of usage_text and the result is kept
 * for the rest of the run. usage_error builds its Error from that same string, so the help and the
 * usage error cannot drift apart. Some entries are written as adjacent literals, which the
 * language joins into one; a comma between them would split the entry in two.
 */
#include "tqtool/src/usage.hpp"

#include <array>
#include <string_view>

namespace cli {

namespace {

// The descriptions start in column 45, counted in characters: "×", "…" and
// "–" are one character each though UTF-8 spends more bytes on them.
constexpr std::array<std::string_view, 36> kLines = {
    "usage: tqtool <data-dir> <command>",
    "  info                                       archive stats",
    "  shape <n> [scale] [out-dir]                export every frame of shape n as PNG",
    "  sheet <first> <count> [scale] [out.png]    contact sheet of shapes (frame 0)",
    "  anim <shape> <action> [scale] [out.png] [weapon kind]",
    "                                             sheet of an actor animation: 8 directions × "
    "frames",
    "                                             (with a weapon's overlay shape held the WPNOVLAY "
    "way `kind`)",
    "  fonts [text] [out.png]                     every font rendering a line of text",
    "  cursors [out.png]                          every mouse cursor (numbered)",
    "  gumps [out.png] [n,n…]                     every gump (windows, books, menus), or all "
    "frames of some",
    "  film <intro|endgame> [seconds,…] [out-prefix]   stills of a film at those times (default "
    "5,20,40,60,80)",
    "  map <map> <x|c> <y|c> <w|all> <h|all> [scale] [out.png] [editor] [cut=Z]",
    "                                             render a map area (screen coords; c = centre, "
    "all = whole map)",
    "  map <map> all [scale] [out.png] [editor] [cut=Z]   render the whole map",
    "  items <map> <x> <y>                        list items under a screen point, topmost first",
    "  eggs <map>                                 triggers on a map: usecode eggs, monster eggs, "
    "teleporters",
    "  avatar                                     where the Avatar is in the saved game",
    "  weapons                                    TQ.EXE's weapon table (damage, bonuses, how "
    "held)",
    "  saves                                      saved games (use one with tqview --save N, or uc "
    "live … save=N)",
    "  kit <slot> [from=N] [at=place]             a tester's save (slots 1–11 show in the diary): "
    "STR/DEX/INT 25, every school's",
    "                                             magic in a bag, the recall item (and its "
    "places); from saved game N",
    "                                             (default: new); at dozirazo, plateau, catacombs, "
    "deephall,",
    "                                             silverstone, mirrow, mirrow-drained or crag",
    "  uc list | uc dis <class> [event|@hexoffset|all]   list / disassemble usecode classes",
    "  uc run <map> <x> <y> <look|use|hatch|N> [cut=Z] [png=out.png] [answers…]",
    "                                             run an event on the item under a screen point",
    "                                             (`s <shape>` / `id <id>` instead of x y picks by "
    "shape or id)",
    "  uc smoke <map>                             look at and use every scripted item, hatch every "
    "egg; report problems",
    "  uc live <map> [ticks] [walk=DIR] [at=x,y,z] [save=N] [write=N]",
    "                                             play headless: eggs, fast area and scripts run; "
    "prints what happens",
    "                                             (write=N saves the result to slot N)",
    "  music [name|list] [out.wav] [seconds]      render a song to WAV with a GM SoundFont "
    "($TQ_SOUNDFONT)",
    "  sfx list | sfx <n|name> [out.wav]          sound effects (SOUND.FLX)",
    "  speech <shape> list | speech <shape> <n> [out.wav]   spoken lines (SOUND/E<shape>.FLX)",
    "scale: 1 = original, N = xBRZ N× (2–6 native), nN = nearest N× (e.g. n3)",
    "env: UC_TRACE=1 traces every instruction, UC_CALLS=1 every intrinsic call",
};

// Joins the table with line feeds between the entries and none after the last, so whoever prints
// the text has to end the line. Three entries give two line feeds.
std::string join_lines() {
  std::string text;
  // The array's size is fixed at 36. Removing an entry without lowering that number leaves an
  // empty view at the end, which this loop would still add as a blank last line; one entry too
  // many does not compile.
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    if (i > 0) text += '\n';
    text += kLines[i];
  }
  return text;
}

}  // namespace

// The reference points at a static inside the function, so callers may keep it while the program
// runs and need not copy the text.
const std::string& usage_text() {
  // Initialised once, on the first call; the language makes other threads wait while that happens.
  static const std::string text = join_lines();
  return text;
}

Error usage_error() { return Error(usage_text()); }

}  // namespace cli
