/*
 * Builds the window's title and passes it to the window only when the text differs from the last
 * one.
 */
#include "tqview/src/app/title.hpp"

#include <fmt/format.h>

#include <chrono>

#include "tqview/src/app/frame_times.hpp"

namespace draw {

namespace {

constexpr auto kTitleInterval = std::chrono::milliseconds(500);

}  // namespace

std::string title_text(bool readout, float paint_ms, const FrameTimes& times) {
  std::string text = "Veltmoorgate";
  if (!readout) return text;
  text += fmt::format(" ({:.1f} ms/frame", paint_ms);
  // Without samples the part about updates is left out; with them the title reads like
  // "Veltmoorgate (3.2 ms/frame, updates 16.0-17.5 ms, 2 slow)".
  if (const auto stats = frame_time_stats(times)) {
    text += fmt::format(", updates {:.1f}-{:.1f} ms, {} slow", stats->shortest_ms,
                        stats->longest_ms, stats->slow);
  }
  text += ")";
  return text;
}

void refresh_title(App& a, shell::Instant now) {
  FrameState& f = a.frame;
  const bool readout = a.options.frame_time_in_title;
  // The wait applies only with the readout, so switching it off restores the plain title at the
  // next call.
  if (readout && f.title_time && now - *f.title_time < kTitleInterval) return;
  std::string text = title_text(readout, f.paint_ms, f.frame_times);
  if (text == f.title) return;
  if (a.services.window) a.services.window->set_title(text);
  f.title = std::move(text);
  f.title_time = now;
}

}  // namespace draw
