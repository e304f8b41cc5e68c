// A read-only text view of rendered markdown: selectable text whose links
// open through the caller's callback, and only for web and mail addresses.
#pragma once

#include <gtkmm/textview.h>

#include <functional>
#include <memory>
#include <string>

#include "app/helpers/widgets/markdown/markdown_tags.h"

namespace app {

using MarkdownLinkOpener = std::function<void(const std::string& address)>;

class MarkdownTextView : public Gtk::TextView {
 public:
  MarkdownTextView(std::shared_ptr<MarkdownTags> tags, MarkdownLinkOpener open_link);

  // Opens the link at `iter` when there is one with a safe address; returns
  // whether it did.
  bool open_link_at(const Gtk::TextIter& iter);

 protected:
  const std::shared_ptr<MarkdownTags>& tags() const { return tags_; }
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  void on_style_updated() override;

 private:
  std::optional<Gtk::TextIter> iter_at(double x, double y) const;

  std::shared_ptr<MarkdownTags> tags_;
  MarkdownLinkOpener open_link_;
  bool over_link_ = false;
};

}  // namespace app
