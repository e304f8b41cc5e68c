// What a list or a search shows once its load has failed: that it failed
// and a retry. A failed load never reads as an empty list or as "nothing
// found": the user would take the answer for the truth.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>

#include "app/helpers/widgets/my_text.h"

namespace app {

class LoadFailure : public Gtk::Box {
 public:
  // `what` says what failed ("search_failed", "table_load_failed");
  // `retry` runs on "Try again".
  LoadFailure(UiText what, std::function<void()> retry);

  Gtk::Button& retry_button() noexcept { return retry_; }
  // The retry's caption in the language now shown (the text follows by
  // itself); a screen that keeps its box across a language switch calls it.
  void retranslate();

 private:
  MyText text_;
  Gtk::Button retry_;
};

}  // namespace app
