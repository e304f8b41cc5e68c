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

}  // namespace app
