// The screen of a route that shows one controller-fed list page inside the
// frame: the controller, found in the registry or created and registered
// under its tag, and the page over it (with the page's floating add button
// when it has one). The registry removes the controller with the last route
// that shows it.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "app/di/service_locator.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {

template <typename Controller, typename Page>
class ControllerFedScreen : public Gtk::Box {
 public:
  ControllerFedScreen(FrameContext& frame, std::function<std::unique_ptr<Controller>()> make)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        controller_(frame.registry.find_or_put<Controller>(std::move(make), Controller::kTag)) {
    auto& l = ServiceLocator::instance();
    LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
    page_ = std::make_unique<Page>(controller_, &frame.customizer, storage);
    LayoutOptions options;
    if constexpr (requires(Page & page) { page.add_button(); }) options.floating = &page_->add_button();
    layout_ = std::make_unique<Layout>(frame, *page_, options);
    pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  ~ControllerFedScreen() override {
    layout_.reset();
    page_.reset();
  }

  Controller& controller() noexcept { return controller_; }
  Page& page() noexcept { return *page_; }

 private:
  Controller& controller_;
  std::unique_ptr<Page> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
