/*
 * Splits the height left beside the handle between preview and editor, and turns a drag distance
 * into a new ratio held to the same bounds.
 */
#include "app/helpers/widgets/markdown/markdown_editor_layout.h"

#include <algorithm>
#include <cmath>

namespace app {

double markdown_split_room(double available) {
  if (!std::isfinite(available)) available = 400;
  return std::max(0.0, available - kMarkdownSplitHandle);
}

MarkdownSplitHeights markdown_split_heights(double available, double ratio) {
  const double room = markdown_split_room(available);
  if (std::isnan(ratio)) ratio = 0.5;
  // With 408 offered the room is 400, so a ratio of 0.9 is held to 320 and the editor gets 80.
  const double preview = std::clamp(ratio * room, 0.2 * room, 0.8 * room);
  return {preview, room - preview};
}

double markdown_split_drag(double ratio, double dy, double room) {
  if (!(room > 0) || !std::isfinite(dy)) return ratio;
  return std::clamp(ratio + dy / room, 0.2, 0.8);
}

}  // namespace app
