// The side inset of the workspace and administration pages: the window's
// logical width rounded to the nearest multiple of `step` (20 unless a page
// says otherwise) gives 24 from 1200 on, else 12.
#pragma once

#include <gtkmm/widget.h>
#include <sigc++/connection.h>

namespace app {

int page_gap_for_width(int logical_width, int step = 20);

// Keeps a page's start and end margins at the gap of its window's width.
// A change seen during an allocation is applied after it: a margin set
// inside an allocation would only count at the next one.
class PageGapFollower {
 public:
  explicit PageGapFollower(Gtk::Widget& page, int step = 20);
  ~PageGapFollower();
  PageGapFollower(const PageGapFollower&) = delete;
  PageGapFollower& operator=(const PageGapFollower&) = delete;

  int gap() const noexcept { return gap_; }

 private:
  int window_gap() const;

  Gtk::Widget& page_;
  int step_;
  int gap_ = 0;
  sigc::connection allocated_;
  sigc::connection later_;
};

}  // namespace app
