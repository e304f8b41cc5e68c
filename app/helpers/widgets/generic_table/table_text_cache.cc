/*
 * Turns a text, size, weight and width into a shaped line and keeps the latest lines in a list
 * ordered by use, with a hash index over it. On a miss, line() checks the bytes, picks or loads a
 * font, and has shape() build the glyphs directly; shape() hands over to lay_out() when the text
 * or the font does not allow that. Each line holds its own references to what it draws with, so it
 * outlives its eviction and clear(). The index views the text stored in the list entries, so index
 * entries are always removed before the list entries they point to.
 */
#include "app/helpers/widgets/generic_table/table_text_cache.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "app/helpers/widgets/plain_glyphs.h"

namespace app {

namespace {

struct FontDescriptionFree {
  void operator()(PangoFontDescription* desc) const noexcept { pango_font_description_free(desc); }
};

// Characters shaped straight with the cell font: one script run, left to
// right, no marks, nothing needing font fallback or bidirectional order.
bool simple_char(gunichar c) {
  // Control characters, line breaks and tabs among them, are left to the full layout.
  if (c < 0x20) return false;
  if (c < 0x7F) return true;
  if (c >= 0xA0 && c <= 0x24F) return c != 0xAD;  // Latin-1 and Latin Extended, not the soft hyphen
  if (c >= 0x370 && c <= 0x3FF) return true;      // Greek
  if (c >= 0x400 && c <= 0x52F) return true;      // Cyrillic
  if (c >= 0x2010 && c <= 0x2027) return true;    // dashes, quotes, bullets, ellipsis
  // The gap from U+2028 to U+202F keeps out the line and paragraph separators and the directional
  // controls, which a single left-to-right run cannot honour.
  if (c >= 0x2030 && c <= 0x205E) return true;    // per mille, primes, brackets
  if (c >= 0x20A0 && c <= 0x20C0) return true;    // currency signs
  if (c == 0x2116 || c == 0x2122) return true;    // numero, trade mark
  return c >= 0x2190 && c <= 0x21FF;              // arrows
}

// The script of a simple text's letters; common when it has none.
bool simple_text(const std::string& text, PangoScript& script) {
  script = PANGO_SCRIPT_COMMON;
  // Stepping by character needs valid UTF-8, which line() checks before it calls shape().
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (!simple_char(c)) return false;
    // The first letter of a known script decides for the whole text: in "12 kg" the digits and the
    // space leave it common and the "k" makes it Latin. Later letters do not change it.
    if (script == PANGO_SCRIPT_COMMON) {
      const GUnicodeScript s = g_unichar_get_script(c);
      if (s == G_UNICODE_SCRIPT_LATIN || s == G_UNICODE_SCRIPT_CYRILLIC || s == G_UNICODE_SCRIPT_GREEK) {
        // The cast relies on PangoScript numbering its scripts as GUnicodeScript does.
        script = static_cast<PangoScript>(s);
      }
    }
  }
  return true;
}

struct AttributeFree {
  void operator()(PangoAttribute* attr) const noexcept { pango_attribute_destroy(attr); }
};

// The features that put other glyphs for a text's characters, switched
// off as the shaper reads them from a run's analysis: a cell shows the
// characters the server sent.
GSList* plain_glyph_attrs() {
  // The attribute and its one-node list are made on the first call and shared by every analysis,
  // so callers must neither free nor extend the list.
  static const std::unique_ptr<PangoAttribute, AttributeFree> attr(new_plain_glyphs_attribute());
  static GSList node{attr.get(), nullptr};
  return &node;
}

}  // namespace

// What is loaded once per size and weight. When the font could not be loaded, font and ellipsis
// stay null and shape() sends its texts to lay_out().
struct TableTextCache::Font {
  std::unique_ptr<PangoFontDescription, FontDescriptionFree> desc;
  std::unique_ptr<PangoFont, TableTextLine::Unref> font;
  int ascent = 0, height = 0;  // Pango units
  std::unique_ptr<PangoGlyphString, TableTextLine::GlyphsFree> ellipsis;
  int ellipsis_width = 0;
  // Whether glyph positions are rounded to whole pixels, taken from the widget's context; texts
  // and the ellipsis are shaped with the same setting so their widths add up.
  bool round = true;
};

// The returned font is borrowed from the line and must not be used after the line is gone. An
// index inside a character or cluster matches no glyph, as clusters are recorded by their first
// byte.
TableTextLine::Drawn TableTextLine::drawn_at(int index) const {
  if (glyphs_) {
    for (int i = 0; i < glyphs_->num_glyphs; ++i)
      if (glyphs_->log_clusters[i] == index) return {font_.get(), glyphs_->glyphs[i].glyph};
    return {};
  }
  if (!layout_) return {};
  Drawn drawn;
  PangoLayoutIter* iter = pango_layout_get_iter(layout_.get());
  do {
    PangoGlyphItem* run = pango_layout_iter_get_run_readonly(iter);
    // A null run marks the end of a layout line; continue in a do-while goes to the condition, so
    // the iterator still advances.
    if (!run) continue;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      // Clusters count from the start of their item: cluster 2 in an item at offset 6 is byte 8 of
      // the text.
      if (run->item->offset + run->glyphs->log_clusters[i] == index) {
        drawn = {run->item->analysis.font, run->glyphs->glyphs[i].glyph};
        break;
      }
    }
  } while (!drawn.font && pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return drawn;
}

// Scans the list from the newest entry and compares the text alone, so of several sizes or widths
// the last used one is returned. It does not count as a use and leaves the order as it is.
std::shared_ptr<const TableTextLine> TableTextCache::shown(std::string_view text) const {
  for (const Entry& entry : lru_)
    if (entry.first.text == text) return entry.second;
  return nullptr;
}

void TableTextLine::draw(cairo_t* cr, double x, double top) const {
  if (scaled_ && !cairo_glyphs_.empty()) {
    // Straight to cairo: the glyph positions were worked out once.
    const double baseline = top + static_cast<double>(ascent_) / PANGO_SCALE;
    cairo_set_scaled_font(cr, scaled_.get());
    // The stored positions start at the baseline's origin, so the origin is moved there and moved
    // back afterwards, without a full save and restore; the scaled font stays set on the context.
    cairo_translate(cr, x, baseline);
    cairo_show_glyphs(cr, cairo_glyphs_.data(), static_cast<int>(cairo_glyphs_.size()));
    cairo_translate(cr, -x, -baseline);
  } else if (glyphs_ && font_) {
    cairo_move_to(cr, x, top + static_cast<double>(ascent_) / PANGO_SCALE);
    pango_cairo_show_glyph_string(cr, font_.get(), glyphs_.get());
  } else if (layout_) {
    // A layout is placed by its top left corner, unlike the glyph string above, which is placed by
    // its baseline.
    cairo_move_to(cr, x, top);
    pango_cairo_show_layout(cr, layout_.get());
  }
}

// Defined here because destroying the font map needs the complete Font type, which the header only
// declares.
TableTextCache::TableTextCache() = default;
TableTextCache::~TableTextCache() = default;

std::size_t TableTextCache::Hash::operator()(const KeyView& k) const noexcept {
  std::size_t h = std::hash<std::string_view>()(k.text);
  // Multiplying before each xor makes the order of the numbers count, so size 12 with width 40 and
  // size 40 with width 12 hash apart.
  for (int part : {k.px, k.weight, k.width}) h = h * 1000003u ^ static_cast<std::size_t>(part);
  return h;
}

// The widget is not part of the key: the style of the first widget to ask for a size and weight
// decides the font until clear(). The reference stays good as the map grows, since each Font lives
// in its own allocation.
TableTextCache::Font& TableTextCache::font(Gtk::Widget& widget, int px, int weight) {
  auto key = std::make_pair(px, weight);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return *found->second;

  auto made = std::make_unique<Font>();
  GtkWidget* w = widget.gobj();
  PangoFontDescription* base = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(w), gtk_widget_get_state_flags(w), "font", &base,
                        nullptr);
  // The style context hands out a copy of the description, which desc now owns and frees.
  made->desc.reset(base ? base : pango_font_description_new());
  // A px of 0 or less keeps the size of the widget's style.
  if (px > 0) pango_font_description_set_absolute_size(made->desc.get(), px * PANGO_SCALE);
  pango_font_description_set_weight(made->desc.get(), static_cast<PangoWeight>(weight));

  PangoContext* context = gtk_widget_get_pango_context(w);
  made->round = pango_context_get_round_glyph_positions(context);
  made->font.reset(pango_context_load_font(context, made->desc.get()));
  if (made->font) {
    PangoFontMetrics* metrics = pango_font_get_metrics(made->font.get(), pango_context_get_language(context));
    made->ascent = pango_font_metrics_get_ascent(metrics);
    made->height = made->ascent + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    PangoAnalysis analysis{};
    analysis.font = made->font.get();
    analysis.language = pango_context_get_language(context);
    analysis.script = PANGO_SCRIPT_COMMON;
    analysis.extra_attrs = plain_glyph_attrs();
    // The ellipsis is shaped once here, so cutting a line later only copies its glyphs.
    const char* dots = "\u2026";
    made->ellipsis.reset(pango_glyph_string_new());
    pango_shape_with_flags(dots, -1, dots, -1, &analysis, made->ellipsis.get(),
                           made->round ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE);
    made->ellipsis_width = pango_glyph_string_get_width(made->ellipsis.get());
  }
  // A font that failed to load is kept too, so the load is not tried again for each text.
  return *fonts_.emplace(key, std::move(made)).first->second;
}

std::shared_ptr<TableTextLine> TableTextCache::lay_out(Gtk::Widget& widget, const std::string& text,
                                                       Font& font, int width) {
  auto line = std::make_shared<TableTextLine>();
  PangoLayout* layout = pango_layout_new(gtk_widget_get_pango_context(widget.gobj()));
  line->layout_.reset(layout);
  pango_layout_set_font_description(layout, font.desc.get());
  // Keeps a text with line breaks on one line.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  PangoAttrList* attrs = with_plain_glyphs(nullptr);
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attrs);
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));  // plain text: never markup
  pango_layout_get_pixel_size(layout, &line->width_, &line->height_);
  return line;
}

std::shared_ptr<TableTextLine> TableTextCache::shape(Gtk::Widget& widget, const std::string& text, Font& font,
                                                     int width) {
  PangoScript script = PANGO_SCRIPT_COMMON;
  if (!font.font || !font.ellipsis || !simple_text(text, script)) return lay_out(widget, text, font, width);

  PangoAnalysis analysis{};
  analysis.font = font.font.get();
  analysis.language = pango_context_get_language(gtk_widget_get_pango_context(widget.gobj()));
  analysis.script = static_cast<guint8>(script);
  analysis.extra_attrs = plain_glyph_attrs();
  std::unique_ptr<PangoGlyphString, TableTextLine::GlyphsFree> glyphs(pango_glyph_string_new());
  const int length = static_cast<int>(text.size());
  pango_shape_with_flags(text.data(), length, text.data(), length, &analysis, glyphs.get(),
                         font.round ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE);
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    // One glyph missing from the font sends the whole text to the layout, which can take it from
    // another font.
    if (glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return lay_out(widget, text, font, width);
  }

  int total = pango_glyph_string_get_width(glyphs.get());
  if (width > 0 && total > width * PANGO_SCALE) {
    // Cut at a cluster boundary so that the text and the ellipsis fit.
    const int room = width * PANGO_SCALE - font.ellipsis_width;
    // At width 50 there are 51200 units; an ellipsis of 12288 leaves room for 38912. With glyphs
    // of 8192 each, four use 32768 and a fifth would reach 40960, so cut is 4 and the total
    // becomes 45056, or 44 pixels. If not even the first cluster fits, cut stays 0 and the
    // ellipsis stands alone.
    int used = 0, cut = 0, cut_width = 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      used += glyphs->glyphs[i].geometry.width;
      if (used > room) break;
      // Glyphs sharing a cluster stay together: with clusters 0, 1, 1, 3 the text may be cut after
      // the first or third glyph but not after the second.
      const bool boundary =
          i + 1 == glyphs->num_glyphs || glyphs->log_clusters[i + 1] != glyphs->log_clusters[i];
      if (boundary) {
        cut = i + 1;
        cut_width = used;
      }
    }
    const PangoGlyphString* dots = font.ellipsis.get();
    std::unique_ptr<PangoGlyphString, TableTextLine::GlyphsFree> cut_glyphs(pango_glyph_string_new());
    pango_glyph_string_set_size(cut_glyphs.get(), cut + dots->num_glyphs);
    std::copy_n(glyphs->glyphs, cut, cut_glyphs->glyphs);
    std::copy_n(glyphs->log_clusters, cut, cut_glyphs->log_clusters);
    // The ellipsis takes the byte offset of the first character cut away, so drawn_at() answers
    // for that character with the ellipsis glyph.
    const int cluster = cut < glyphs->num_glyphs ? glyphs->log_clusters[cut] : length;
    for (int i = 0; i < dots->num_glyphs; ++i) {
      cut_glyphs->glyphs[cut + i] = dots->glyphs[i];
      cut_glyphs->log_clusters[cut + i] = cluster;
    }
    glyphs = std::move(cut_glyphs);
    total = cut_width + font.ellipsis_width;
  }

  auto line = std::make_shared<TableTextLine>();
  if (PANGO_IS_CAIRO_FONT(font.font.get())) {
    if (cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font.font.get()))) {
      // Pango only lends the scaled font, so the line takes a reference of its own.
      line->scaled_.reset(cairo_scaled_font_reference(scaled));
      line->cairo_glyphs_.reserve(static_cast<std::size_t>(glyphs->num_glyphs));
      double pen = 0;
      for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& info = glyphs->glyphs[i];
        // An empty glyph is not drawn, but its width below still moves the pen. After widths of
        // 8192 and 4096 units the pen is at 12, and an x_offset of 512 puts the next glyph at
        // 12.5.
        if (info.glyph != PANGO_GLYPH_EMPTY) {
          line->cairo_glyphs_.push_back(
              cairo_glyph_t{info.glyph, pen + static_cast<double>(info.geometry.x_offset) / PANGO_SCALE,
                            static_cast<double>(info.geometry.y_offset) / PANGO_SCALE});
        }
        pen += static_cast<double>(info.geometry.width) / PANGO_SCALE;
      }
    }
  }
  line->glyphs_ = std::move(glyphs);
  line->font_.reset(PANGO_FONT(g_object_ref(font.font.get())));
  line->ascent_ = font.ascent;
  // Rounded up so that the box never cuts the last pixel: 45057 units give 45 pixels, not 44.
  line->width_ = PANGO_PIXELS_CEIL(total);
  line->height_ = PANGO_PIXELS_CEIL(font.height);
  return line;
}

std::shared_ptr<const TableTextLine> TableTextCache::line(Gtk::Widget& widget, std::string_view text, int px,
                                                          int weight, int width) {
  const KeyView wanted{text, px, weight, width};
  auto found = index_.find(wanted);
  if (found != index_.end()) {
    // Moving the node within the list leaves its iterator and its text in place, so the index
    // needs no change.
    lru_.splice(lru_.begin(), lru_, found->second);
    return found->second->second;
  }
  Font& chosen = font(widget, px, weight);
  std::string owned(text);
  std::shared_ptr<TableTextLine> made;
  if (!g_utf8_validate(owned.data(), static_cast<gssize>(owned.size()), nullptr)) {
    // Broken bytes are shown as replacement characters, never dropped.
    gchar* valid = g_utf8_make_valid(owned.data(), static_cast<gssize>(owned.size()));
    // Only the shaped text is repaired; the entry is filed under the original bytes, so the same
    // broken text is found next time.
    made = lay_out(widget, valid, chosen, width);
    g_free(valid);
  } else {
    made = shape(widget, owned, chosen, width);
  }
  if (lru_.size() >= kCapacity) {
    // Room is made before the new entry goes in, so the list never passes kCapacity. The index
    // entry goes first, as its key views the text that pop_back() frees.
    const Key& old = lru_.back().first;
    index_.erase(KeyView{old.text, old.px, old.weight, old.width});
    lru_.pop_back();
  }
  lru_.emplace_front(Key{std::move(owned), px, weight, width}, std::move(made));
  // The view has to be taken from the string now in the list: the caller's text may not live on,
  // and the local copy has been moved from.
  const Key& key = lru_.front().first;
  index_.emplace(KeyView{key.text, key.px, key.weight, key.width}, lru_.begin());
  return lru_.front().second;
}

void TableTextCache::warm_up(Gtk::Widget& widget) {
  // Sizes and weights of cell texts, chips, badges and counts, with the
  // letters and figures of the data: their glyphs are rendered once into a
  // surface like the window's, so the display already holds them when the
  // first rows are drawn.
  const std::pair<int, int> styles[] = {{14, 400}, {12, 400}, {12, 500}, {10, 500}};
  const char* samples[] = {
      "0123456789 .,:;-_/()@#%&+=*\"'!?<>[]|~$",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
      "\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417\u0418\u0419\u041a\u041b\u041c\u041d\u041e\u041f"
      "\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042a\u042b\u042c\u042d\u042e\u042f",
      "\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439\u043a\u043b\u043c\u043d\u043e\u043f"
      "\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044a\u044b\u044c\u044d\u044e\u044f"
      "\u0451\u0401 \u2026\u2014\u00ab\u00bb\u2116\u20bd\u2192",
  };
  // A widget not yet realized has no window; its fonts are then loaded and the lines cached, but
  // nothing is rendered.
  GdkWindow* window = gtk_widget_get_window(widget.gobj());
  cairo_surface_t* surface =
      window ? gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR_ALPHA, 1200, 24) : nullptr;
  cairo_t* cr = surface ? cairo_create(surface) : nullptr;
  for (auto [px, weight] : styles) {
    for (const char* sample : samples) {
      // Width 0 leaves the samples uncut. The 4 styles by 4 samples put 16 lines into the cache,
      // and they may overlap on the surface, which is thrown away.
      auto made = line(widget, sample, px, weight, 0);
      if (cr) made->draw(cr, 0, 0);
    }
  }
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
}

void TableTextCache::clear() {
  // The index goes before the list whose texts it views.
  index_.clear();
  lru_.clear();
  fonts_.clear();
}

}  // namespace app
