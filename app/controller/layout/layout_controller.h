// LayoutController: the frame's controller, one in the registry while a
// frame is shown (later frames reuse it). Every settings notification
// (theme, language, left bar) rebuilds the frame and closes the settings
// drawer, so the drawer never shows a stale state.
//
// Also the place of the account panel.
#pragma once

#include "app/controller/appearance.h"
#include "app/core/navigation/controller.h"

namespace app {

// The top-left corner of the account panel: right-aligned under the
// account button, kept 8 from both window edges, 6 below the button.
struct PanelOrigin {
  int left = 0;
  int top = 0;
  friend bool operator==(const PanelOrigin&, const PanelOrigin&) = default;
};
inline constexpr int kAccountPanelWidth = 280;
inline constexpr int kAccountPanelHeight = 293;
PanelOrigin account_panel_origin(int button_right, int button_bottom, int overlay_width,
                                 int panel_width = kAccountPanelWidth);

class LayoutController : public Controller {
 public:
  static constexpr const char* kFrameRegion = "layout_frame";
  static constexpr const char* kRightBarRegion = "layout_right_bar";

  explicit LayoutController(AppearanceNotifier& appearance) : appearance_(appearance) {}
  ~LayoutController() override;

  void on_init() override;
  void on_close() override;

  bool right_bar_open() const noexcept { return right_bar_open_; }
  void set_right_bar_open(bool open);

  // Emitted when the controller leaves the registry with the route that
  // registered it. Frames of later routes that shared it are still shown
  // then, and register a new one so that the drawer keeps closing.
  sigc::signal<void()>& signal_closed() { return closed_; }

 private:
  void appearance_changed(const AppearanceState& before, const AppearanceState& now);

  AppearanceNotifier& appearance_;
  bool right_bar_open_ = false;
  sigc::connection listener_;
  sigc::signal<void()> closed_;
};

}  // namespace app
