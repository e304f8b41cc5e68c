// A one-line field takes no line break: a break typed, committed by an input
// method or pasted is dropped ("\r\n", "\n" and "\r" alike) and the text
// around it joins up, so a pasted "first\nsecond" reads "firstsecond".
#pragma once

#include <gtk/gtk.h>
#include <gtkmm/entry.h>

#include <algorithm>
#include <string>

namespace app {

// `text` without its line break characters.
inline std::string without_line_breaks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
             text.end());
  return text;
}

// Every insertion into `entry` from now on loses its line breaks before the
// entry's later handlers of insertions see it: the insertion that holds a
// break is stopped and its text inserted afresh without, through every
// handler as a typed text is.
inline void keep_one_line(Gtk::Entry& entry) {
  const auto drop = +[](GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer) {
    const std::string inserted =
        length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
    if (inserted.find_first_of("\r\n") == std::string::npos) return;
    const std::string kept = without_line_breaks(inserted);
    if (!kept.empty())
      gtk_editable_insert_text(editable, kept.c_str(), static_cast<gint>(kept.size()), position);
    g_signal_stop_emission_by_name(editable, "insert-text");
  };
  g_signal_connect(entry.gobj(), "insert-text", G_CALLBACK(drop), nullptr);
}

}  // namespace app
