// Shows a markdown text of the dialect: its alignment segments one under the
// other, each a selectable text view. Rebuilt from the text on every change;
// it keeps no state of its own.
#pragma once

#include <gtkmm/box.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/widgets/markdown/markdown_segment_view.h"

namespace app {

struct MarkdownBodyCallbacks {
  // Called with the number of a ticked or unticked task, counted from 0 over
  // the whole text; without it the check boxes cannot be changed.
  MarkdownTaskToggle on_toggle_task;
  // Called only for http, https and mailto addresses.
  MarkdownLinkOpener on_open_link;
};

class BroadcastMarkdownBody : public Gtk::Box {
 public:
  explicit BroadcastMarkdownBody(std::string_view markdown = {}, MarkdownBodyCallbacks callbacks = {});

  void set_markdown(std::string_view markdown);
  const std::vector<MarkdownSegmentView*>& segments() const { return segments_; }

 private:
  MarkdownBodyCallbacks callbacks_;
  std::vector<MarkdownSegmentView*> segments_;
};

}  // namespace app
