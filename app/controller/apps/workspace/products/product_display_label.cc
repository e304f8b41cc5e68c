/*
 * Picks the text that names a product in a dialog title and joins it to that title.
 */
#include "app/controller/apps/workspace/products/product_display_label.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

std::string product_display_label(const std::optional<std::string>& article,
                                  const std::optional<std::string>& model,
                                  const std::optional<std::string>& name) {
  // The order here decides, not that of the parameters: a model of blanks and an article " A-1 "
  // give "A-1".
  for (const auto* part : {&model, &article, &name}) {
    if (!*part) continue;
    std::string trimmed = text::trim(**part);
    if (!trimmed.empty()) return trimmed;
  }
  return {};
}

std::string title_with_product_label(const std::string& title, const std::string& label) {
  return label.empty() ? title : title + " — " + label;
}

}  // namespace app
