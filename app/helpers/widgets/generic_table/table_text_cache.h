// Shaped one-line texts of the table's cells, kept for the cells drawn
// lately, so rows redrawn while scrolling are not shaped again.
//
// Texts of the common scripts of the data (Latin, Cyrillic, Greek and their
// punctuation) are shaped straight with the cell font; anything else (other
// scripts, emoji, marks, a glyph the font lacks) goes through a full Pango
// layout with its font fallback and bidirectional handling. Texts are always
// plain text, never markup.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Gtk {
class Widget;
}

namespace app {

class TableTextLine {
 public:
  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  // Shaped straight with the cell font (not through a full layout).
  bool direct() const noexcept { return glyphs_ != nullptr; }
  // Draws with the current source, the line's box starting at (x, top).
  void draw(cairo_t* cr, double x, double top) const;

  // The glyph drawn for the character at byte `index` of the text, and the
  // font it is drawn in (none when no glyph stands for that character).
  struct Drawn {
    PangoFont* font = nullptr;
    PangoGlyph glyph = 0;
  };
  Drawn drawn_at(int index) const;

 private:
  friend class TableTextCache;
  struct GlyphsFree {
    void operator()(PangoGlyphString* glyphs) const noexcept { pango_glyph_string_free(glyphs); }
  };
  struct Unref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
  };
  struct ScaledFontFree {
    void operator()(cairo_scaled_font_t* font) const noexcept { cairo_scaled_font_destroy(font); }
  };

  std::unique_ptr<PangoLayout, Unref> layout_;  // the full path
  std::unique_ptr<PangoGlyphString, GlyphsFree> glyphs_;
  std::unique_ptr<PangoFont, Unref> font_;
  // The glyphs as cairo draws them, relative to the start of the baseline.
  std::vector<cairo_glyph_t> cairo_glyphs_;
  std::unique_ptr<cairo_scaled_font_t, ScaledFontFree> scaled_;
  int ascent_ = 0;  // Pango units
  int width_ = 0, height_ = 0;
};

class TableTextCache {
 public:
  TableTextCache();
  ~TableTextCache();
  TableTextCache(const TableTextCache&) = delete;
  TableTextCache& operator=(const TableTextCache&) = delete;

  // `text` at `px` pixels and `weight` in the widget's font family; `width`
  // > 0 cuts it with an ellipsis at that many pixels.
  std::shared_ptr<const TableTextLine> line(Gtk::Widget& widget, std::string_view text, int px, int weight,
                                            int width);
  // After a style change: fonts and lines are made again.
  void clear();
  std::size_t size() const noexcept { return index_.size(); }
  // The latest line kept for `text`, as the cells drew it; none when no
  // cell showed it lately.
  std::shared_ptr<const TableTextLine> shown(std::string_view text) const;
  // Loads the fonts the cells use, so the first rows do not pay for it.
  void warm_up(Gtk::Widget& widget);

  static constexpr std::size_t kCapacity = 4096;

 private:
  struct Font;
  struct Key {
    std::string text;
    int px, weight, width;
  };
  // Index keys view the text held by their list entry.
  struct KeyView {
    std::string_view text;
    int px, weight, width;
    bool operator==(const KeyView& o) const noexcept {
      return px == o.px && weight == o.weight && width == o.width && text == o.text;
    }
  };
  struct Hash {
    std::size_t operator()(const KeyView& k) const noexcept;
  };
  using Entry = std::pair<Key, std::shared_ptr<const TableTextLine>>;

  Font& font(Gtk::Widget& widget, int px, int weight);
  std::shared_ptr<TableTextLine> shape(Gtk::Widget& widget, const std::string& text, Font& font, int width);
  std::shared_ptr<TableTextLine> lay_out(Gtk::Widget& widget, const std::string& text, Font& font, int width);

  std::list<Entry> lru_;  // most recent first
  std::unordered_map<KeyView, std::list<Entry>::iterator, Hash> index_;
  std::map<std::pair<int, int>, std::unique_ptr<Font>> fonts_;
};

}  // namespace app
