/*
 * Places the account panel and ties the settings drawer to the appearance signal. on_init connects
 * the listener, and on_close and the destructor drop it; in between, each appearance change closes
 * the drawer and updates both regions.
 */
#include "app/controller/layout/layout_controller.h"

#include <algorithm>

namespace app {

PanelOrigin account_panel_origin(int button_right, int button_bottom, int overlay_width, int panel_width) {
  constexpr int kEdge = 8;
  int left = button_right - panel_width;
  if (left + panel_width > overlay_width - kEdge) left = overlay_width - kEdge - panel_width;
  // Tested last, so the left edge wins when the panel does not fit: with button_right 200, an
  // overlay of 200 and a panel of 280, left goes from -80 to -88 and then to 8.
  if (left < kEdge) left = kEdge;
  return {left, button_bottom + 6};
}

LayoutController::~LayoutController() {
  listener_.disconnect();
}

void LayoutController::on_init() {
  // Without this a second on_init would leave the first connection live with nothing left to
  // disconnect it.
  listener_.disconnect();
  listener_ =
      appearance_.signal_changed().connect(sigc::mem_fun(*this, &LayoutController::appearance_changed));
}

void LayoutController::on_close() {
  listener_.disconnect();
  closed_.emit();
}

void LayoutController::set_right_bar_open(bool open) {
  if (open == right_bar_open_) return;
  right_bar_open_ = open;
  update({kRightBarRegion});
}

void LayoutController::appearance_changed(const AppearanceState&, const AppearanceState&) {
  right_bar_open_ = false;
  update({kFrameRegion, kRightBarRegion});
}

}  // namespace app
