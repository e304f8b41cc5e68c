// Stands at "/app/ws/warehouses" until the warehouse screen lands: the
// entered workspace's name and a line saying that its warehouses come here.
#pragma once

#include <gtkmm/box.h>

#include <memory>

#include "app/helpers/widgets/my_text.h"

namespace app {

struct FrameContext;
class Layout;

class WarehousesPlaceholderScreen : public Gtk::Box {
 public:
  explicit WarehousesPlaceholderScreen(FrameContext& frame);
  ~WarehousesPlaceholderScreen() override;

 private:
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 12};
  MyText note_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
