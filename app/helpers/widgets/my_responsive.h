// Width classes of the window and a container that rebuilds its content
// only when the class of its width changes.
#pragma once

#include <gtkmm/bin.h>
#include <gtkmm/box.h>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace app {

enum class MyScreenMediaType { xs, sm, md, lg, xl, xxl };

class MyScreenMedia {
 public:
  // Upper bounds (exclusive) of the available width, in the types' order.
  static constexpr std::array<double, 6> kBounds{576, 769, 1200, 1400, 1800, 4000};

  // The first type whose bound is greater than the width; xxl for any wider
  // width and for one that cannot be measured.
  static MyScreenMediaType type_from_width(double width);
  static std::string_view name(MyScreenMediaType type);
  // The main frame's narrow layout: xs and sm.
  static bool is_narrow(MyScreenMediaType type) {
    return type == MyScreenMediaType::xs || type == MyScreenMediaType::sm;
  }
};

// Measures the width it is given and calls the builder with the width class
// on the first allocation and whenever the class changes; within one class
// the content built last stays. The content is rebuilt right after the
// allocation that changed the class, before the next frame is drawn.
class MyResponsive : public Gtk::Box {
 public:
  // Returns a managed widget (or one the caller keeps alive).
  using Builder = std::function<Gtk::Widget*(MyScreenMediaType type, int width, int height)>;

  explicit MyResponsive(Builder builder);
  ~MyResponsive() override;

  // New parameters: the next allocation builds again.
  void set_builder(Builder builder);

  std::optional<MyScreenMediaType> current_type() const { return type_; }
  int build_count() const noexcept { return builds_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuild();

  Builder builder_;
  std::optional<MyScreenMediaType> type_;
  Gtk::Widget* content_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int builds_ = 0;
  sigc::connection pending_;
};

}  // namespace app
