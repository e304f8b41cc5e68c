// The text tags of rendered markdown, shared by a segment's text view and the
// text views of its table cells. Link tags remember their address.
#pragma once

#include <gtkmm/texttag.h>
#include <gtkmm/texttagtable.h>

#include <map>
#include <optional>
#include <string>

#include "app/helpers/utils/markdown/markdown_style.h"

namespace app {

class MarkdownTags {
 public:
  MarkdownTags();

  const Glib::RefPtr<Gtk::TextTagTable>& table() const { return table_; }

  // "strong", "em", "del", "code", "code_block", "quote", "header_cell",
  // "block_top", "block_bottom", "item".
  Glib::RefPtr<Gtk::TextTag> named(const char* name) const;
  Glib::RefPtr<Gtk::TextTag> heading(int level) const;
  Glib::RefPtr<Gtk::TextTag> indent(int level);
  // A tag of its own per link, so a click finds the address.
  Glib::RefPtr<Gtk::TextTag> link(const std::string& href);
  Glib::RefPtr<Gtk::TextTag> style(const MarkdownInlineStyle& style);

  std::optional<std::string> link_at(const Gtk::TextIter& iter) const;

  // Colours that depend on the theme follow its text colour.
  void follow_theme(const Gdk::RGBA& foreground);

 private:
  Glib::RefPtr<Gtk::TextTag> add(const char* name);

  Glib::RefPtr<Gtk::TextTagTable> table_;
  std::map<int, Glib::RefPtr<Gtk::TextTag>> indents_;
  std::map<std::string, Glib::RefPtr<Gtk::TextTag>> styles_;
  std::map<const GtkTextTag*, std::string> links_;
};

// The accent colour of links and of the editor's frame.
inline constexpr const char* kMarkdownAccent = "#1E88E5";

}  // namespace app
