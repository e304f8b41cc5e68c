// A scroller whose bars stay in sight, for the table's grid and the kit's
// other lists whose end must read as an end: an overlay bar shows only under
// a moving pointer, and a table then reads as if its last columns were all
// there is.
//
// GTK counts the sideways bar in the scroller's least height only while that
// bar is shown, and the upright bar starts below a tree view's header: when
// the content outgrows the view during an allocation, or the scroller is
// handed less than it asked for while its parents settle a change of style,
// the upright bar would be given less than it can be drawn in. This one keeps
// room for both bars in its least height and never lays itself out in less.
#pragma once

#include <gtkmm/scrolledwindow.h>

namespace app {

class SteadyScroller : public Gtk::ScrolledWindow {
 public:
  SteadyScroller();

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // The sideways bar's thickness while it is hidden but may appear.
  int hidden_bar() const;
};

}  // namespace app
