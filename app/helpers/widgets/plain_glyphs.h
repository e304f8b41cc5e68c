// Text drawn as its own characters: the OpenType features that put other
// glyphs for a text's characters (contextual alternates and ligatures) are
// switched off where the server's or the user's text is shown, so "Cable
// VVG 3x2.5" keeps its "x" (the interface font's contextual alternates
// would draw a multiplication sign between digits). The table's text cache
// shapes with the same attribute; labels and fields take it here.
#pragma once

#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>
#include <pango/pango.h>

namespace app {

inline constexpr const char* kPlainGlyphFeatures = "\"calt\" 0, \"liga\" 0, \"clig\" 0, \"dlig\" 0";

// A new attribute switching the features off over the whole text; the
// caller owns it.
inline PangoAttribute* new_plain_glyphs_attribute() {
  return pango_attr_font_features_new(kPlainGlyphFeatures);
}

// `attrs` (or a new list when null) with the features switched off; the
// caller owns the list returned.
inline PangoAttrList* with_plain_glyphs(PangoAttrList* attrs) {
  PangoAttrList* out = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
  pango_attr_list_insert(out, new_plain_glyphs_attribute());
  return out;
}

// The label keeps the attributes it has and draws its own characters.
inline void draw_own_characters(Gtk::Label& label) {
  PangoAttrList* attrs = with_plain_glyphs(gtk_label_get_attributes(label.gobj()));
  gtk_label_set_attributes(label.gobj(), attrs);
  pango_attr_list_unref(attrs);
}

// The field draws its text as its own characters.
inline void draw_own_characters(Gtk::Entry& entry) {
  PangoAttrList* attrs = with_plain_glyphs(gtk_entry_get_attributes(entry.gobj()));
  gtk_entry_set_attributes(entry.gobj(), attrs);
  pango_attr_list_unref(attrs);
}

// The view draws its text as its own characters, whatever is typed or set
// later: a tag below every other one lies over each piece of text inserted.
inline void draw_own_characters(Gtk::TextView& view) {
  static constexpr const char* kTag = "own-characters";
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view.gobj());
  if (g_object_get_data(G_OBJECT(buffer), kTag)) return;  // laid already
  g_object_set_data(G_OBJECT(buffer), kTag, GINT_TO_POINTER(1));
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
  if (!gtk_text_tag_table_lookup(table, kTag)) {
    GtkTextTag* tag = gtk_text_tag_new(kTag);
    g_object_set(tag, "font-features", kPlainGlyphFeatures, nullptr);
    gtk_text_tag_table_add(table, tag);
    gtk_text_tag_set_priority(tag, 0);
    g_object_unref(tag);
  }
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gtk_text_buffer_apply_tag_by_name(buffer, kTag, &start, &end);
  // After the insertion `end` stands behind the inserted text.
  auto inserted = +[](GtkTextBuffer* b, GtkTextIter* end, gchar* text, gint bytes, gpointer) {
    GtkTextIter start = *end;
    gtk_text_iter_backward_chars(&start, static_cast<gint>(g_utf8_strlen(text, bytes)));
    gtk_text_buffer_apply_tag_by_name(b, kTag, &start, end);
  };
  g_signal_connect_after(buffer, "insert-text", G_CALLBACK(inserted), nullptr);
}

}  // namespace app
