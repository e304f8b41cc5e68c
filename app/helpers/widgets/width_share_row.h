// A row that gives its one child at most a share of the row's width: the
// child takes its natural width up to that share (never less than its
// least), and stands at the row's start or end. The row itself spans the
// width it is given, so a wrapping child wraps at the share.
#pragma once

#include <gtkmm/bin.h>

namespace app {

class WidthShareRow : public Gtk::Bin {
 public:
  WidthShareRow(Gtk::Widget& child, double share, bool at_end);

  // The child's width in a row `width` wide.
  int child_width(int width) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  double share_;
  bool at_end_;
};

}  // namespace app
