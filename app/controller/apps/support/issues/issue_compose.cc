/*
 * Pure rules for the compose dialog, computed from the arguments alone: a 400 by 400 window stacks
 * its buttons, a 700 by 900 one does not.
 */
#include "app/controller/apps/support/issues/issue_compose.h"

#include <algorithm>

#include "app/utils/text/ascii_text.h"

namespace app {

bool issue_compose_can_submit(bool require_content, const std::string& text, std::size_t attachments) {
  if (!require_content) return true;
  return !trim_ascii(text).empty() || attachments > 0;
}

bool issue_compose_stacks_buttons(double width, double height) {
  return std::min(width, height) < 600 && height >= width;
}

}  // namespace app
