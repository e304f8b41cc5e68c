/*
 * Turns the view's metrics and the caller's limits into the card's limits, and bounds a dragged
 * offset by the free space around the card.
 */
#include "app/helpers/widgets/form_modal_layout.h"

#include <algorithm>

namespace app {

FormModalLayout form_modal_layout(const ModalMetrics& metrics, const FormModalSizing& sizing) {
  FormModalLayout l;
  const Size view = metrics.view.size;
  l.is_mobile = view.width < 768;
  l.is_phone = std::min(view.width, view.height) < 600;
  l.floating = l.is_mobile || l.is_phone;
  l.safe = l.floating ? modal_floating_safe_size(metrics) : modal_safe_size(metrics);
  l.margin = l.is_mobile ? 16 : 28;
  l.spacing = l.is_mobile ? 16 : 24;

  const double room = non_negative(l.safe.width - 2 * l.margin);
  const double wanted = sizing.width ? *sizing.width : sizing.min_width;
  // The room is applied last, so the window wins over the caller: 900 wanted and allowed, in a
  // safe width of 800 with margin 28, gives 800 - 56 = 744.
  l.width = clamp_to(clamp_to(wanted, 0, non_negative(sizing.max_width)), 0, room);
  l.min_width = l.floating ? 0 : clamp_to(sizing.min_width, 0, l.width);
  l.max_height = non_negative(sizing.max_height_factor * l.safe.height);
  l.min_height = l.floating ? 0 : clamp_to(sizing.min_height, 0, l.max_height);
  if (l.floating) {
    l.floating_insets = modal_floating_inset_padding(metrics, l.margin, l.is_mobile ? 12 : 24);
  }
  return l;
}

Offset form_modal_clamp_offset(Offset offset, Size safe, std::optional<Size> card) {
  if (!card) return offset;
  const double free_x = non_negative(safe.width - card->width);
  const double free_y = non_negative(safe.height - card->height);
  // Offsets count from the centre: a 600 wide card in a safe width of 1000 may move from -200 to
  // 200.
  return {clamp_to(offset.x, -free_x / 2, free_x / 2), clamp_to(offset.y, -free_y / 2, free_y / 2)};
}

}  // namespace app
