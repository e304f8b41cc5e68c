// Layout arithmetic of the form dialog template: the card's width and height
// limits from the caller's limits and the safe area, the floating placement
// of narrow and phone-sized views, and the clamping of the header drag.
#pragma once

#include <optional>

#include "app/helpers/widgets/modal_geometry.h"

namespace app {

struct FormModalSizing {
  double max_width = 600;
  double min_width = 440;       // also the width when `width` is absent
  std::optional<double> width;  // preferred width
  double min_height = 0;
  double max_height_factor = 0.9;  // share of the safe height
};

struct FormModalLayout {
  bool is_mobile = false;  // the view is narrower than 768
  bool is_phone = false;   // the view's shortest side is below 600
  bool floating = false;   // mobile or phone: placed above the keyboard, not dragged
  double margin = 28;      // outer margin
  double spacing = 24;     // inner spacing
  Size safe;
  double width = 0;  // the card's exact width
  double min_width = 0;
  double min_height = 0;
  double max_height = 0;
  EdgeInsets floating_insets;  // outer insets of the floating placement
};

FormModalLayout form_modal_layout(const ModalMetrics& metrics, const FormModalSizing& sizing);

// Keeps the card inside the safe area: per axis within +-(safe - card) / 2.
// Without a measured card the offset stays as it is.
Offset form_modal_clamp_offset(Offset offset, Size safe, std::optional<Size> card);

}  // namespace app
