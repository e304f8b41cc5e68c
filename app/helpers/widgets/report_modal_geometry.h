// Geometry of the report dialog template: the layout class of the window,
// the first placement, the refit into the window after every change of its
// size, dragging by the title bar, resizing from the edges and the corner,
// and maximise and restore. Pure functions of a small state.
#pragma once

#include <optional>

#include "app/helpers/widgets/modal_geometry.h"

namespace app {

struct ReportModalSizing {
  double width = 800;
  double height = 560;
  double min_width = 480;
  double min_height = 420;
  // On narrow safe areas fill the whole area instead of the compact dialog.
  bool fill_phone = true;
};

struct ReportModalState {
  Offset offset;  // top-left corner relative to the safe origin
  Size size;
  bool maximized = false;
  std::optional<Offset> restore_offset;
  std::optional<Size> restore_size;
  bool initialized = false;

  friend bool operator==(const ReportModalState&, const ReportModalState&) = default;
};

struct ReportModalClass {
  bool phone_view = false;     // the view's shortest side is below 600
  bool compact_phone = false;  // a phone view and not fill_phone
  bool fills_phone = false;    // the safe width is below 600 and fill_phone
  bool desktop = false;        // may be dragged, resized, maximised
  Size safe;
  Offset safe_origin;
  double margin = 8;
  EdgeInsets compact_insets;  // outer insets of the compact layout
};

ReportModalClass report_modal_class(const ModalMetrics& metrics, const ReportModalSizing& sizing);

// The first placement (only while not initialized).
void report_modal_place(ReportModalState& state, const ReportModalClass& c, const ReportModalSizing& sizing);
// Pushes and shrinks the panel into the window; run on every layout.
void report_modal_fit(ReportModalState& state, const ReportModalClass& c, const ReportModalSizing& sizing,
                      const ModalMetrics& metrics);
void report_modal_drag(ReportModalState& state, const ReportModalClass& c, Offset delta);
void report_modal_toggle_maximize(ReportModalState& state, const ReportModalClass& c);

enum class ReportResizeEdge { left, right, bottom, corner };
void report_modal_resize(ReportModalState& state, const ReportModalClass& c, const ReportModalSizing& sizing,
                         ReportResizeEdge edge, Offset delta);

// The panel's corner radius and the spacing around its content.
double report_modal_radius(const ReportModalClass& c);
EdgeInsets report_modal_content_padding(const ReportModalClass& c, const ModalMetrics& metrics);
EdgeInsets report_modal_header_padding(const ReportModalClass& c);

}  // namespace app
