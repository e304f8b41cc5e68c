// The layout tests' pictures: the window saved as `name`.png in the folder
// the test's target names (QUENLO_SCREENSHOT_DIR), for a person to look at.
#pragma once

#include <gtkmm/window.h>

#include <filesystem>
#include <string>

#include "tests/ui/widgets/widget_test_support.h"

namespace test {

inline void keep_layout_picture(Gtk::Window& window, const std::string& name) {
  const auto saved = test::save_png(window, name);
  const std::filesystem::path dir = QUENLO_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(saved, dir / (name + ".png"), std::filesystem::copy_options::overwrite_existing);
}

}  // namespace test
