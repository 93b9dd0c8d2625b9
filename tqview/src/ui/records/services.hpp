#pragma once
// The App's services: the game, the player's platform pieces and the
// renderer's state. Each optional one is absent when its start-up step
// failed or its part of the player is not there; the player runs without it.

#include <filesystem>
#include <memory>
#include <optional>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqview/src/audio/audio_record.hpp"
#include "tqview/src/platform/settings.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/records/pad.hpp"
#include "tqview/src/ui/records/presence.hpp"
#include "tqview/src/ui/records/text_layer.hpp"

struct Services {
  std::optional<Game> game;  // present for the whole run once start-up made it
  std::optional<audio::Audio> audio;
  std::optional<UiLayer> text;  // barks, questions, readables and toasts; holds the fonts
  std::optional<PresenceSender> presence;
  std::optional<PadState> pads;
  std::filesystem::path data_folder;
  Painter painter = painter::make();
  SpriteCache world_cache = sprite::cache_new();
  SpriteCache ui_cache = sprite::cache_new();
  settings::Settings settings_copy;  // the settings as last written
  std::shared_ptr<const shell::Clock> clock = std::make_shared<shell::SteadyClock>();
  std::shared_ptr<shell::Window> window;
  std::unique_ptr<shell::Presenter> presenter;
  std::optional<Error> error;  // what ends the player after the loop
};
