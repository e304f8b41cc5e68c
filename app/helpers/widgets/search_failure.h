// What a search dialog shows once its search has failed: that it failed and
// a retry, as a list shows after a failed load. A failed search never reads
// as "nothing found": the user would take the answer for the truth.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>

#include "app/helpers/widgets/my_text.h"

namespace app {

class SearchFailure : public Gtk::Box {
 public:
  explicit SearchFailure(std::function<void()> retry);

  Gtk::Button& retry_button() noexcept { return retry_; }

 private:
  MyText text_;
  Gtk::Button retry_;
};

}  // namespace app
