/*
 * Sorts widths into classes and rebuilds a box's content when its class changes. Each allocation
 * stores the new size and, if the class differs from the one last built, queues a single idle call
 * to rebuild(), which swaps in what the builder returns.
 */
#include "app/helpers/widgets/my_responsive.h"

#include <glibmm/main.h>

#include <cmath>

#include "app/helpers/widgets/kit_css.h"

namespace app {

// Bounds are exclusive: 575 is xs, 576 is already sm.
MyScreenMediaType MyScreenMedia::type_from_width(double width) {
  if (std::isnan(width)) return MyScreenMediaType::xxl;
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (width < kBounds[i]) return static_cast<MyScreenMediaType>(i);
  }
  return MyScreenMediaType::xxl;
}

std::string_view MyScreenMedia::name(MyScreenMediaType type) {
  static constexpr std::array<std::string_view, 6> kNames{"xs", "sm", "md", "lg", "xl", "xxl"};
  return kNames[static_cast<std::size_t>(type)];
}

MyResponsive::MyResponsive(Builder builder)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), builder_(std::move(builder)) {}

MyResponsive::~MyResponsive() {
  // The queued call captures `this` and must not outlive it.
  pending_.disconnect();
}

void MyResponsive::set_builder(Builder builder) {
  builder_ = std::move(builder);
  // With no class recorded, the next allocation rebuilds even at an unchanged width.
  type_.reset();
  queue_resize();
}

void MyResponsive::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  width_ = allocation.get_width();
  height_ = allocation.get_height();
  const auto type = MyScreenMedia::type_from_width(width_);
  if (type_ == type || pending_.connected()) return;
  // Changing children inside an allocation would re-enter layout: build at
  // the resize priority instead, which still comes before the next drawing.
  pending_ = Glib::signal_idle().connect(
      [this] {
        rebuild();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void MyResponsive::rebuild() {
  const auto type = MyScreenMedia::type_from_width(width_);
  // The width may have returned to the built class before the idle call ran.
  if (type_ == type) return;
  type_ = type;
  if (contains_child(*this, content_)) remove(*content_);
  content_ = builder_ ? builder_(type, width_, height_) : nullptr;
  ++builds_;
  if (content_) {
    pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    content_->show();
  }
}

}  // namespace app
