// The short label of a product in dialog titles: its model, else its
// article, else its name, trimmed; empty when all three are blank.
#pragma once

#include <optional>
#include <string>

namespace app {

std::string product_display_label(const std::optional<std::string>& article,
                                  const std::optional<std::string>& model,
                                  const std::optional<std::string>& name);

// `title`, " — " and the label; the title alone when the label is empty.
std::string title_with_product_label(const std::string& title, const std::string& label);

}  // namespace app
