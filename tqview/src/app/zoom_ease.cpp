#include "tqview/src/app/zoom_ease.hpp"

#include <algorithm>
#include <cmath>

#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/view/zoom.hpp"

namespace draw {

namespace {

// Closer than this the zoom is taken as arrived, so the easing ends.
constexpr float kSnap = 0.002f;

// The camera moves so that the world point under the pointer at the old
// zoom is under it at the new one.
void keep_pointer_anchor(App& a, double w, double h, float old_zoom, float new_zoom) {
  ViewState& v = a.view;
  const double p[2] = {a.pointer.pointer.x, a.pointer.pointer.y};
  const double half[2] = {w / 2, h / 2};
  for (int i = 0; i < 2; ++i) {
    const double world = v.camera[i] + v.shake[i] - half[i] / old_zoom + p[i] / old_zoom;
    v.camera[i] = static_cast<float>(world - p[i] / new_zoom + half[i] / new_zoom - v.shake[i]);
  }
}

}  // namespace

void ease_zoom(App& a, double w, double h, float ease) {
  ViewState& v = a.view;
  const float least = view::least_zoom(w, h);
  if (!(v.target_zoom >= least)) v.target_zoom = least;  // a target of no number too
  v.zoom_moving = v.shown_zoom != v.target_zoom;
  if (!v.zoom_moving) return;
  const float old_zoom = v.shown_zoom;
  float next = v.target_zoom;
  if (std::abs(v.target_zoom - old_zoom) >= kSnap) {
    next = old_zoom + (1 - ease) * (v.target_zoom - old_zoom);
  }
  if (next == v.target_zoom) book::save_if_changed(a);
  if (!v.camera_follows) keep_pointer_anchor(a, w, h, old_zoom, next);
  v.shown_zoom = next;
  a.frame.dirty = true;
}

}  // namespace draw
