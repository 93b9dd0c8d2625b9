#include "tqview/src/app/player.hpp"

#include <fmt/format.h>

#include <ostream>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/text.hpp"
#include "tqview/src/app/art_damage.hpp"
#include "tqview/src/app/first_screen.hpp"
#include "tqview/src/app/handlers.hpp"
#include "tqview/src/app/settings_applied.hpp"
#include "tqview/src/audio/audio.hpp"
#include "tqview/src/platform/game_folder.hpp"
#include "tqview/src/platform/presence.hpp"
#include "tqview/src/platform/sdl_loop.hpp"
#include "tqview/src/platform/settings.hpp"
#include "tqview/src/ui/input/cursors.hpp"
#include "tqview/src/ui/input/pad.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view_reset.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace player {

namespace {

namespace fs = std::filesystem;

// The loop's calls handed to the App's handlers.
class AppHandler final : public sdl_loop::Handler {
 public:
  explicit AppHandler(App& a) : app_(a) {}
  void resumed(shell::EventLoop& loop) override { app::resumed(app_, loop); }
  void window_event(shell::EventLoop& loop, const shell::WindowEvent& event) override {
    app::window_event(app_, loop, event);
  }
  void about_to_wait(shell::EventLoop& loop) override { app::about_to_wait(app_, loop); }

 private:
  App& app_;
};

// Only the language letter of this reading is used.
void choose_language() {
  const std::string language = settings::load().language;
  std::optional<char32_t> letter;
  if (!language.empty()) {
    std::size_t pos = 0;
    letter = text::next_code_point(language, pos);
  }
  gamedata::set_language(letter);
}

void start_audio(App& a, std::ostream& errors) {
  auto sound = audio::start(a.services.data_folder, errors);
  if (!sound) {
    errors << fmt::format("audio disabled: {}\n", sound.error().to_string());
    return;
  }
  a.services.audio.emplace(std::move(*sound));
}

}  // namespace

// Everything after the game, in start-up's order: each service that fails is
// left out and the player goes on without it.
void build_app(App& a, Game game, const fs::path& folder, std::ostream& errors) {
  a.services.game.emplace(std::move(game));
  a.services.text = ui::load_text_layer(folder, errors);
  a.pointer.cursors = mouse::load_cursors(folder, a.services.game->data->palette, errors);
  a.services.data_folder = folder;
  a.options.colour_fix = startup::colour_fix_variable();
  a.services.presence = presence::start();
  a.frame.next_redraw = a.services.clock->now();
  start_audio(a, errors);
  a.screens.menu = art::load_fonts(folder, a.services.game->data->palette);
  a.screens.menu_art = art::load(folder, a.services.game->data->palette);
  pad::open(a, errors);
  startup::apply_settings(a, settings::load());
  if (a.screens.menu) a.screens.menu->extras = a.services.settings_copy.finished;
  // The view is reset before the notice and the first screen, not after:
  // the reset drops every text, and would take their toasts with it.
  ui::reset_view(a);
  startup::say_if_no_music(a);
  startup::open_first_screen(a);
  draw::check_shape_archive(a, errors);
  // The window is not there yet, and may take seconds to come: the notices
  // count their time from the first frame that shows them.
  if (a.services.text) ui::hold_toasts(*a.services.text);
}

namespace {

ErrorResult<Unit> run_loop(App& a, sdl_loop::Loop& loop) {
  AppHandler handler(a);
  auto ran = loop.run(handler);
  if (!ran) return fail(std::move(ran).error());
  if (a.services.error) return fail(std::move(*a.services.error));
  return Unit{};
}

ErrorResult<Unit> run(const startup::Args& args, std::ostream& out, std::ostream& errors,
                      dialogs::MessageBoxes& boxes) {
  auto launch = startup::read_command_line(args, out, boxes, settings::program_file());
  if (!launch) return fail(std::move(launch).error());
  if (!*launch) return Unit{};
  const startup::Launch& l = **launch;
  if (auto there = startup::check_folder_exists(l.folder); !there) {
    return fail(std::move(there).error());
  }
  choose_language();
  auto game = startup::start_game(l);
  if (!game) return fail(std::move(game).error());
  auto loop = sdl_loop::create();
  if (!loop) return fail(std::move(loop).error());
  // The App is large and lives for the whole run; the loop holds it by
  // reference.
  auto a = std::make_unique<App>();
  build_app(*a, std::move(*game), l.folder, errors);
  return run_loop(*a, **loop);
}

}  // namespace

int main(const startup::Args& args, std::ostream& out, std::ostream& errors,
         dialogs::MessageBoxes& boxes) {
  auto ran = run(args, out, errors, boxes);
  if (!ran) return startup::report_fatal(ran.error(), boxes, errors);
  return 0;
}

}  // namespace player
