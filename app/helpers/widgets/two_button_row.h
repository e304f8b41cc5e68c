// Two buttons of a form: side by side, 12 apart and each half the width
// less 6, when the row is at least 420 wide; one above the other, 12 apart
// and each the full width, when it is narrower.
//
//   auto* row = Gtk::make_managed<TwoButtonRow>(*save, *cancel);
#pragma once

#include <glibmm/main.h>
#include <gtkmm/box.h>

namespace app {

class TwoButtonRow : public Gtk::Box {
 public:
  static constexpr int kSideBySideWidth = 420;
  static constexpr int kGap = 12;

  TwoButtonRow(Gtk::Widget& first, Gtk::Widget& second);
  ~TwoButtonRow() override;
  TwoButtonRow(const TwoButtonRow&) = delete;
  TwoButtonRow& operator=(const TwoButtonRow&) = delete;

  bool side_by_side() const { return get_orientation() == Gtk::ORIENTATION_HORIZONTAL; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  sigc::connection turn_;
};

}  // namespace app
