/*
 * Paints the table's cells with cairo, one renderer class per kind of content. GTK's render call
 * and a grid that paints its own rows both go through paint, which fills the background, clips to
 * the cell and passes the padded content area to draw_cached. From there a sprite stored under the
 * content's key is copied, or draw_content draws in place. The fields describing a cell must be
 * set before each draw, since a renderer goes from row to row. The palette and the caches are
 * borrowed pointers that may be null: text or icons are then left out, fixed colours stand in, or
 * no sprite is used.
 */
#include "app/helpers/widgets/generic_table/table_cell_renderers.h"

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/widgets/generic_table/round_picture.h"

namespace app {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The extra alpha multiplies the colour's own instead of replacing it: a colour at 0.5 drawn with
// 0.4 comes out at 0.2.
void set_source(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::RGBA& color, double alpha = 1.0) {
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha() * alpha);
}

// Leaves the outline as the current path for the caller to fill or stroke. Cairo joins the four
// corner arcs with straight edges, so only the corners are spelled out, clockwise from the top
// right.
void rounded_rectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                       double r) {
  // Larger radii would make opposite corners overlap: a box 8 high asked for radius 6 gets 4.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path, cairo would draw a line from any current point to the first arc.
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -kPi / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, kPi / 2);
  cr->arc(x + r, y + h - r, r, kPi / 2, kPi);
  cr->arc(x + r, y + r, r, kPi, 3 * kPi / 2);
  cr->close_path();
}

// For an area at x 10 that is 100 wide, content 40 wide starts at 10, 40 or 70 for start, center
// and end. Content wider than the area starts at its left edge under every alignment, so its
// beginning stays visible.
int aligned_x(TableAlign align, const Gdk::Rectangle& area, int width) {
  switch (align) {
    case TableAlign::center:
      return area.get_x() + std::max(0, (area.get_width() - width) / 2);
    case TableAlign::end:
      return area.get_x() + std::max(0, area.get_width() - width);
    case TableAlign::start:
      break;
  }
  return area.get_x();
}

// Gives red, green, blue and alpha one byte each, red highest, for use in sprite keys; opaque red
// is 0xff0000ff. Clamping keeps an out-of-range channel from spilling into its neighbour's byte.
std::uint32_t packed(const Gdk::RGBA& color, double alpha = 1.0) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(color.get_red()) << 24 | byte(color.get_green()) << 16 | byte(color.get_blue()) << 8 |
         byte(color.get_alpha() * alpha);
}

// Uses the same byte order as the overload above, so a colour gives the same number in either
// form.
std::uint32_t packed(const TableColor& color) {
  return static_cast<std::uint32_t>(color.r) << 24 | static_cast<std::uint32_t>(color.g) << 16 |
         static_cast<std::uint32_t>(color.b) << 8 | color.a;
}

// Transparent space kept around a text's box in its sprite, for the ink
// that reaches past it (accents, descenders, overhangs).
constexpr int kTextMargin = 2;

void draw_icon(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& icon, double x,
               double y) {
  // TableIconCache::get returns an empty pixbuf for an icon that is missing or failed to load; the
  // cell is then drawn without it.
  if (!icon) return;
  Gdk::Cairo::set_source_pixbuf(cr, icon, x, y);
  cr->paint();
}

}  // namespace

// 600 becomes 500 and 400 becomes 300, while 399 stays 399. Apply it once, where the text line is
// requested: a second pass would turn 600 into 400.
int drawn_weight(int weight) {
  return weight >= 400 ? weight - 100 : weight;
}

Gdk::RGBA to_rgba(const TableColor& color) {
  Gdk::RGBA rgba;
  rgba.set_rgba(color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
  return rgba;
}

// Takes a snapshot of the style's colours, so it has to be taken again after a style change. Each
// named colour has a fallback for themes that do not define it.
TablePalette TablePalette::of(Gtk::Widget& widget) {
  auto style = widget.get_style_context();
  TablePalette palette;
  palette.text = style->get_color(Gtk::STATE_FLAG_NORMAL);
  if (!style->lookup_color("kit_on_surface", palette.text))
    palette.text = style->get_color(Gtk::STATE_FLAG_NORMAL);
  if (!style->lookup_color("kit_primary", palette.accent)) palette.accent = to_rgba(kTableAccent);
  if (!style->lookup_color("kit_divider", palette.divider)) {
    // Derived from the text colour, which must therefore be settled first. The 0.12 replaces the
    // text's alpha and does not scale it.
    palette.divider = palette.text;
    palette.divider.set_alpha(0.12);
  }
  return palette;
}

// The colour is part of the key because the stored pixbuf is already tinted, so each tint,
// including a differing alpha, gets its own entry. Entries stay until clear(), which is also what
// makes a failed icon be tried again or a changed icon theme show.
Glib::RefPtr<Gdk::Pixbuf> TableIconCache::get(Gtk::Widget& widget, const std::string& name, int size,
                                              const Gdk::RGBA& color) {
  auto key = std::make_tuple(name, size, color.to_string());
  auto found = icons_.find(key);
  if (found != icons_.end()) return found->second;
  Glib::RefPtr<Gdk::Pixbuf> pixbuf;
  try {
    auto theme = Gtk::IconTheme::get_for_screen(widget.get_screen());
    auto info = theme->lookup_icon(name, size, Gtk::ICON_LOOKUP_FORCE_SYMBOLIC | Gtk::ICON_LOOKUP_FORCE_SIZE);
    if (info) {
      bool symbolic = false;
      // The same colour is given for the foreground and for the success, warning and error parts,
      // so the icon comes out in a single tint.
      pixbuf = info.load_symbolic(color, color, color, color, symbolic);
    }
  } catch (const Glib::Error& e) {
    g_warning("table icon %s not loaded: %s", name.c_str(), e.what().c_str());
  }
  icons_.emplace(std::move(key), pixbuf);  // a missing icon is not looked up again
  return pixbuf;
}

TableCellRendererBase::TableCellRendererBase() {
  // Inert cells are neither activated nor edited by GTK, so clicks on buttons and check boxes have
  // to be handled outside the renderers.
  property_mode() = Gtk::CELL_RENDERER_MODE_INERT;
}

// The height is the lesser of content_height and the cell less one pixel for the grid line, with
// the padding then taken off. With content_height 48 and padding of 4 above and below, a cell 49
// high leaves 40, and so does one 80 high, with the content kept at the top. Padding is cut to
// whole pixels, and a cell smaller than its padding gives an empty area, not a negative one.
Gdk::Rectangle TableCellRendererBase::content_area(const Gdk::Rectangle& cell_area) const {
  const int left = static_cast<int>(padding.left), right = static_cast<int>(padding.right);
  const int top = static_cast<int>(padding.top), bottom = static_cast<int>(padding.bottom);
  return Gdk::Rectangle(cell_area.get_x() + left, cell_area.get_y() + top,
                        std::max(0, cell_area.get_width() - left - right),
                        std::max(0, std::min(cell_area.get_height() - 1, content_height) - top - bottom));
}

// The state flags are dropped, so selection and hover do not change how a cell is drawn here.
void TableCellRendererBase::render_vfunc(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                         const Gdk::Rectangle& background_area,
                                         const Gdk::Rectangle& cell_area, Gtk::CellRendererState) {
  paint(cr, widget, background_area, cell_area);
}

void TableCellRendererBase::paint(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                  const Gdk::Rectangle& background_area, const Gdk::Rectangle& cell_area) {
  cr->save();
  // Filled before the clip is set, because the background's rectangle may reach beyond the cell
  // area to which the content is confined.
  if (background) {
    set_source(cr, to_rgba(*background));
    cr->rectangle(background_area.get_x(), background_area.get_y(), background_area.get_width(),
                  background_area.get_height());
    cr->fill();
  }
  cr->rectangle(cell_area.get_x(), cell_area.get_y(), cell_area.get_width(), cell_area.get_height());
  cr->clip();
  // Must be set before draw_cached: sprites are cut to this rectangle when they are copied, here
  // and in TextCellRenderer.
  cell_clip_ = cell_area;
  draw_cached(cr, widget, content_area(cell_area));
  cr->restore();
}

// The sprite cache can be shared by several renderers, so the GType keeps a check box's key from
// matching, say, a badge's. Each constructor registers its own type name through Glib::ObjectBase,
// which is what makes the types differ. The type is added as two 32-bit halves.
TableSpriteKey& TableCellRendererBase::add_kind(TableSpriteKey& key) const {
  const auto type = static_cast<std::uint64_t>(G_OBJECT_TYPE(gobj()));
  return key.add(static_cast<std::uint32_t>(type)).add(static_cast<std::uint32_t>(type >> 32));
}

bool TableCellRendererBase::sprite_key(TableSpriteKey&, const Gdk::Rectangle&) const {
  return false;
}

// Whatever draw_content reads that changes the picture must also go into sprite_key, or cells with
// different values would share one sprite. An empty area, a content without a key and a cache that
// returns no sprite all end in the direct drawing at the bottom.
void TableCellRendererBase::draw_cached(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                        const Gdk::Rectangle& area) {
  if (sprites && area.get_width() > 0 && area.get_height() > 0) {
    // The size belongs to the key because wrapping and alignment depend on it; the position does
    // not.
    add_kind(key_.clear()).add(area.get_width()).add(area.get_height());
    if (sprite_key(key_, area)) {
      // The content is drawn as if the cell began at 0,0, so one sprite serves equal cells
      // anywhere in the table.
      const Gdk::Rectangle local(0, 0, area.get_width(), area.get_height());
      const auto* sprite = sprites->get(
          cr->get_target(), key_.view(), area.get_width(), area.get_height(),
          [&](const Cairo::RefPtr<Cairo::Context>& sprite_cr) { draw_content(sprite_cr, widget, local); });
      if (sprite) {
        TableSpriteCache::paint(cr, *sprite, area.get_x(), area.get_y(), cell_clip_.get_x(),
                                cell_clip_.get_y(), cell_clip_.get_width(), cell_clip_.get_height());
        return;
      }
    }
  }
  draw_content(cr, widget, area);
}

// Asking for one pixel keeps the content from widening its column.
void TableCellRendererBase::get_preferred_width_vfunc(Gtk::Widget&, int& minimum, int& natural) const {
  minimum = natural = 1;
}

// The extra pixel is the grid line that content_area takes off again: a content height of 48 asks
// for 49.
void TableCellRendererBase::get_preferred_height_vfunc(Gtk::Widget&, int& minimum, int& natural) const {
  minimum = natural = content_height + 1;
}

TextCellRenderer::TextCellRenderer() : Glib::ObjectBase("QuenloTableTextCell") {}

// Keeps a view of the caller's characters, not a copy, so they must outlive the drawing and any
// text_width call.
void TextCellRenderer::set_plain(std::string_view text) {
  content_.text.clear();
  content_.color.reset();
  content_.weight = 500;
  content_.muted = false;
  text_ = text;
}

void TextCellRenderer::set_content(TableCellText content) {
  content_ = std::move(content);
  // The view has to be taken after the move, from the member: one taken from the argument would
  // dangle once this returns.
  text_ = content_.text;
}

// Measures with the same size and weight that draw_content uses, so the result matches what is
// drawn. Empty text or a missing text cache counts as 0.
int TextCellRenderer::text_width(Gtk::Widget& widget) const {
  if (text_.empty() || !texts) return 0;
  return texts->line(widget, text_, text_px(), drawn_weight(content_.weight), 0)->width();
}

// Makes its own sprite of just the text's box, not of the whole area, and so leaves sprite_key at
// its default. The horizontal position is applied when the sprite is copied.
void TextCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                    const Gdk::Rectangle& area) {
  if (text_.empty() || area.get_width() <= 0 || !texts) return;
  auto line = texts->line(widget, text_, text_px(), drawn_weight(content_.weight), area.get_width());
  const int width = line->width(), height = line->height();
  Gdk::RGBA color =
      content_.color ? to_rgba(*content_.color) : (palette ? palette->text : Gdk::RGBA("black"));
  const double alpha = content_.muted ? 0.784 : 1.0;
  const int x = aligned_x(align, area, width);
  const double top = area.get_y() + (area.get_height() - height) / 2.0;
  if (sprites) {
    // The sprite sits on whole pixels; the half pixel of centring is drawn
    // into it, so the text lands where it would have been drawn directly.
    const double whole = std::floor(top);
    const int phase = static_cast<int>(std::lround((top - whole) * 4));
    // Clearing drops what draw_cached had already put in the shared key. The area's width is
    // included because the line is laid out to fit it; the alignment is not, since it moves the
    // sprite without changing it.
    add_kind(key_.clear())
        .add(text_)
        .add(text_px())
        .add(content_.weight)
        .add(area.get_width())
        .add(packed(color, alpha))
        .add(phase);
    // The margin goes on all four sides, and one more row takes the half-pixel shift: text of 60
    // by 17 gets a sprite of 64 by 22.
    const auto* sprite = sprites->get(
        cr->get_target(), key_.view(), width + 2 * kTextMargin, height + 2 * kTextMargin + 1,
        [&](const Cairo::RefPtr<Cairo::Context>& sprite_cr) {
          set_source(sprite_cr, color, alpha);
          line->draw(sprite_cr->cobj(), kTextMargin, kTextMargin + phase / 4.0);
        },
        TableSpriteCache::Make::when_seen_again);
    if (sprite) {
      // Stepping back by the margin puts the text's box, not the sprite's edge, at the aligned
      // position.
      TableSpriteCache::paint(cr, *sprite, x - kTextMargin, whole - kTextMargin, cell_clip_.get_x(),
                              cell_clip_.get_y(), cell_clip_.get_width(), cell_clip_.get_height());
      return;
    }
  }
  set_source(cr, color, alpha);
  line->draw(cr->cobj(), x, top);
}

ChipsCellRenderer::ChipsCellRenderer() : Glib::ObjectBase("QuenloTableChipsCell") {}

// Works in three passes: measure every chip, break the row into lines, then draw. The block's full
// height must be known before the first chip is drawn, because the lines are centred together.
void ChipsCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                     const Gdk::Rectangle& area) {
  if (chips.empty() || !texts) return;
  constexpr int kPadX = 8, kPadY = 3, kGap = 4;
  struct Placed {
    std::shared_ptr<const TableTextLine> line;
    int w, h;
  };
  std::vector<Placed> placed;
  placed.reserve(chips.size());
  for (const auto& chip : chips) {
    auto line = texts->line(widget, chip.label, 12, drawn_weight(600), 0);
    placed.push_back({line, line->width() + 2 * kPadX, line->height() + 2 * kPadY});
  }
  // Lines of chips, wrapped 4 apart, centred as a block.
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // [first, last)
  int x = 0, block_height = 0, line_height = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    // x already includes the gap after the previous chip. In an area 100 wide, chips of 40 reach
    // 44 and 88; the third would end at 128 and wraps. The test for x > 0 lets a chip wider than
    // the area have a line of its own without leaving an empty line before it.
    if (x > 0 && x + placed[i].w > area.get_width()) {
      lines.emplace_back(first, i);
      block_height += line_height + kGap;
      first = i;
      x = line_height = 0;
    }
    x += placed[i].w + kGap;
    line_height = std::max(line_height, placed[i].h);
  }
  // The loop closes a line only when the next one begins, so the last is closed here, with no gap
  // below it. Two lines of 20 make a block of 44.
  lines.emplace_back(first, placed.size());
  block_height += line_height;
  // A block taller than the area starts at its top, so the overflow is cut at the bottom and the
  // first line stays visible.
  double y = area.get_y() + std::max(0, (area.get_height() - block_height) / 2);
  for (const auto& [begin, end] : lines) {
    double cx = area.get_x();
    int height = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const Gdk::RGBA color = to_rgba(chips[i].color);
      set_source(cr, color, 28 / 255.0);
      rounded_rectangle(cr, cx, y, placed[i].w, placed[i].h, 6);
      cr->fill();
      set_source(cr, color);
      placed[i].line->draw(cr->cobj(), cx + kPadX, y + kPadY);
      cx += placed[i].w + kGap;
      height = std::max(height, placed[i].h);
    }
    y += height + kGap;
  }
}

// Covers all that the drawing reads from the chips; the area's size is already in the key.
bool ChipsCellRenderer::sprite_key(TableSpriteKey& key, const Gdk::Rectangle&) const {
  key.add(static_cast<int>(chips.size()));
  for (const auto& chip : chips) key.add(chip.label).add(packed(chip.color));
  return true;
}

BadgeCellRenderer::BadgeCellRenderer() : Glib::ObjectBase("QuenloTableBadgeCell") {}

// A round badge is a disc with an optional icon and ignores the label, so it returns before the
// text cache is needed. The other shape is an outlined pill sized to its label. Without a fill of
// its own, a badge gets its colour at alpha 30.
void BadgeCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                     const Gdk::Rectangle& area) {
  const Gdk::RGBA color = to_rgba(badge.color);
  const Gdk::RGBA fill = badge.fill ? to_rgba(*badge.fill) : to_rgba(badge.color.with_alpha(30));
  if (badge.round) {
    const int d = badge.size;
    const double x = aligned_x(align, area, d), y = area.get_y() + (area.get_height() - d) / 2.0;
    set_source(cr, fill);
    cr->arc(x + d / 2.0, y + d / 2.0, d / 2.0, 0, 2 * kPi);
    cr->fill();
    if (!badge.icon.empty() && icons) {
      // Scales the icon with the disc, multiplying first so the integer division loses little: 22
      // gives 14, while 10 would give 6 and is raised to 8.
      const int icon_size = std::max(8, d * 14 / 22);
      draw_icon(cr, icons->get(widget, badge.icon, icon_size, color), x + (d - icon_size) / 2.0,
                y + (d - icon_size) / 2.0);
    }
    return;
  }
  constexpr int kPadX = 6, kPadY = 2, kIcon = 12, kIconGap = 4;
  if (!texts) return;
  auto line = texts->line(widget, badge.label, 10, drawn_weight(600), 0);
  const int w = line->width(), h = line->height();
  const bool with_icon = !badge.icon.empty() && icons;
  // A label of 40 by 12 with an icon gives 40 + 12 + 16 = 68 wide and 12 + 4 = 16 high.
  const int width = w + 2 * kPadX + (with_icon ? kIcon + kIconGap : 0);
  const int height = std::max(h, with_icon ? kIcon : 0) + 2 * kPadY;
  const double x = aligned_x(align, area, width), y = area.get_y() + (area.get_height() - height) / 2.0;
  set_source(cr, fill);
  // The half-pixel inset centres the 1-pixel outline on the pixels when x and y are whole, and
  // keeps it within the badge's size. fill_preserve then leaves the path in place for the stroke.
  rounded_rectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1, 4);
  cr->fill_preserve();
  set_source(cr, color);
  cr->set_line_width(1);
  cr->stroke();
  double tx = x + kPadX;
  if (with_icon) {
    draw_icon(cr, icons->get(widget, badge.icon, kIcon, color), tx, y + (height - kIcon) / 2.0);
    tx += kIcon + kIconGap;
  }
  // Needed again because drawing the icon made its pixbuf the cairo source.
  set_source(cr, color);
  line->draw(cr->cobj(), tx, y + (height - h) / 2.0);
}

// The fill's presence is added beside its value, so a fully transparent black fill differs from
// none. The alignment counts here, unlike for text, because the sprite spans the whole area and
// holds the badge's position in it.
bool BadgeCellRenderer::sprite_key(TableSpriteKey& key, const Gdk::Rectangle&) const {
  key.add(badge.label)
      .add(badge.icon)
      .add(packed(badge.color))
      .add(badge.fill ? packed(*badge.fill) : 0u)
      .add(badge.fill ? 1 : 0)
      .add(badge.round ? 1 : 0)
      .add(badge.size)
      .add(static_cast<int>(align));
  return true;
}

ButtonsCellRenderer::ButtonsCellRenderer() : Glib::ObjectBase("QuenloTableButtonsCell") {}

// Buttons stand 32 apart from the left edge: in an area at x 10 they start at 10, 42 and 74. They
// neither wrap nor shrink, so those past the edge are cut off. To find the button at a point, pass
// the same content area that the drawing used.
std::vector<Gdk::Rectangle> ButtonsCellRenderer::layout(std::size_t count, const Gdk::Rectangle& area) {
  std::vector<Gdk::Rectangle> out;
  const int y = area.get_y() + (area.get_height() - kButtonSize) / 2;
  for (std::size_t i = 0; i < count; ++i) {
    out.emplace_back(area.get_x() + static_cast<int>(i) * (kButtonSize + kGap), y, kButtonSize, kButtonSize);
  }
  return out;
}

void ButtonsCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                       const Gdk::Rectangle& area) {
  const auto rects = layout(buttons.size(), area);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const auto& button = buttons[i];
    const Gdk::RGBA color =
        button.color ? to_rgba(*button.color) : (palette ? palette->accent : to_rgba(kTableAccent));
    const double alpha = button.enabled ? 1.0 : 0.4;
    const auto& r = rects[i];
    set_source(cr, color, (24 / 255.0) * alpha);
    rounded_rectangle(cr, r.get_x(), r.get_y(), r.get_width(), r.get_height(), 6);
    cr->fill();
    if (icons && !button.icon.empty()) {
      // The icon is painted at full strength, so a disabled button's fading has to be in the tint
      // itself. Enabled and disabled icons are thus separate entries in the icon cache.
      Gdk::RGBA tint = color;
      tint.set_alpha(color.get_alpha() * alpha);
      draw_icon(cr, icons->get(widget, button.icon, kIconSize, tint),
                r.get_x() + (kButtonSize - kIconSize) / 2.0, r.get_y() + (kButtonSize - kIconSize) / 2.0);
    }
  }
}

// The accent is included because buttons without a colour of their own use it; a new accent then
// leads to new sprites.
bool ButtonsCellRenderer::sprite_key(TableSpriteKey& key, const Gdk::Rectangle&) const {
  key.add(palette ? packed(palette->accent) : packed(kTableAccent)).add(static_cast<int>(buttons.size()));
  for (const auto& button : buttons) {
    key.add(button.icon).add(button.color ? packed(*button.color) : 0u).add(button.color ? 1 : 0);
    key.add(button.enabled ? 1 : 0);
  }
  return true;
}

SpinnerCellRenderer::SpinnerCellRenderer() : Glib::ObjectBase("QuenloTableSpinnerCell") {}

// Depends on the clock, so it gives no sprite key and is drawn afresh each time.
void SpinnerCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget&,
                                       const Gdk::Rectangle& area) {
  // 1.1 is half the line's width, which keeps the stroke inside the box: size 18 gives radius 7.9.
  const double r = size / 2.0 - 1.1;
  const double cx = area.get_x() + size / 2.0, cy = area.get_y() + area.get_height() / 2.0;
  // The clock counts microseconds, so this is one full turn a second; a remainder of 250000 is a
  // quarter turn.
  const double turn = static_cast<double>(g_get_monotonic_time() % 1000000) / 1000000.0 * 2 * kPi;
  set_source(cr, palette ? palette->accent : to_rgba(kTableAccent), 170 / 255.0);
  cr->set_line_width(2.2);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->arc(cx, cy, r, turn, turn + 1.5 * kPi);
  cr->stroke();
  // Reports that an arc was shown, so the owner can ask for another frame; without one the arc
  // would stand still.
  if (on_drawn) on_drawn();
}

CheckCellRenderer::CheckCellRenderer() : Glib::ObjectBase("QuenloTableCheckCell") {}

// Leaves the line width, and for a checked box the cap and join, changed on the context, so a
// caller that draws on afterwards must set or restore them. The 0.75 inset is half the outline's
// width and keeps it inside the 18-pixel box.
void CheckCellRenderer::paint_box(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, bool checked,
                                  const Gdk::RGBA& accent) {
  set_source(cr, accent);
  cr->set_line_width(1.5);
  rounded_rectangle(cr, x + 0.75, y + 0.75, kBoxSize - 1.5, kBoxSize - 1.5, 2);
  cr->stroke();
  if (!checked) return;
  cr->set_line_width(2);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  cr->move_to(x + 4.5, y + 9.5);
  cr->line_to(x + 7.5, y + 12.5);
  cr->line_to(x + 13.5, y + 5.5);
  cr->stroke();
}

void CheckCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget&,
                                     const Gdk::Rectangle& area) {
  const double x = area.get_x() + (area.get_width() - kBoxSize) / 2.0;
  const double y = area.get_y() + (area.get_height() - kBoxSize) / 2.0;
  // Rounding down to whole pixels keeps the outline equally sharp in cells of odd and even size: a
  // width of 45 gives 13, not 13.5.
  paint_box(cr, std::floor(x), std::floor(y), checked, palette ? palette->accent : to_rgba(kTableAccent));
}

bool CheckCellRenderer::sprite_key(TableSpriteKey& key, const Gdk::Rectangle&) const {
  key.add(checked ? 1 : 0).add(palette ? packed(palette->accent) : packed(kTableAccent));
  return true;
}

DocumentsCellRenderer::DocumentsCellRenderer() : Glib::ObjectBase("QuenloTableDocumentsCell") {}

void DocumentsCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                         const Gdk::Rectangle& area) {
  constexpr int kIconSize = 16;
  // Documents present: the accent; none: a muted grey.
  Gdk::RGBA color = palette ? (documents.count > 0 ? palette->accent : palette->text) : Gdk::RGBA("black");
  if (documents.count <= 0) color.set_alpha(color.get_alpha() * 0.45);
  double x = area.get_x();
  if (icons) {
    draw_icon(cr, icons->get(widget, kIcon, kIconSize, color), x,
              area.get_y() + (area.get_height() - kIconSize) / 2.0);
  }
  // With no documents the muted icon stands alone, without a zero beside it.
  if (documents.count <= 0 || !texts) return;
  auto line = texts->line(widget, std::to_string(documents.count), 12, drawn_weight(600), 0);
  set_source(cr, color);
  line->draw(cr->cobj(), x + kIconSize + 4, area.get_y() + (area.get_height() - line->height()) / 2.0);
}

bool DocumentsCellRenderer::sprite_key(TableSpriteKey& key, const Gdk::Rectangle&) const {
  // The count decides both the number shown and which palette colour applies, so the same choice
  // is made here as in the drawing.
  key.add(documents.count).add(palette ? packed(documents.count > 0 ? palette->accent : palette->text) : 0u);
  return true;
}

ImageCellRenderer::ImageCellRenderer() : Glib::ObjectBase("QuenloTableImageCell") {}

// Lays out from left to right: the indent, then either the marks or the round picture, then the
// text in what remains. Marks take precedence over a picture, and with neither the text starts
// right after the indent.
void ImageCellRenderer::draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                     const Gdk::Rectangle& area) {
  const double middle = area.get_y() + area.get_height() / 2.0;
  const Gdk::RGBA text_color = palette ? palette->text : Gdk::RGBA("black");
  double x = area.get_x() + image.indent;
  if (!image.marks.empty()) {
    for (const auto& mark : image.marks) {
      const Gdk::RGBA color = mark.color ? to_rgba(*mark.color) : text_color;
      if (!mark.letter.empty()) {
        set_source(cr, color);
        cr->arc(x + kMarkSize / 2.0, middle, kMarkSize / 2.0, 0, 2 * kPi);
        cr->fill();
        if (texts) {
          auto letter = texts->line(widget, mark.letter, 10, drawn_weight(700), 0);
          cr->set_source_rgb(1, 1, 1);
          letter->draw(cr->cobj(), x + (kMarkSize - letter->width()) / 2.0, middle - letter->height() / 2.0);
        }
      } else if (icons) {
        draw_icon(cr, icons->get(widget, mark.icon, kMarkSize, color), x, middle - kMarkSize / 2.0);
      }
      // Marks advance by 16 + 4 = 20, half the gap that follows a picture.
      x += kMarkSize + kGap / 2.0;
    }
  } else if (image.radius > 0) {
    const double r = image.radius;
    std::optional<double> spin;
    // The arc turns only while the picture is still missing; once it is there, on_drawn is no
    // longer called and the redraws it asks for can stop.
    if (!image.picture && image.loading) {
      spin = static_cast<double>(g_get_monotonic_time() % 1000000) / 1000000.0 * 2 * kPi;
      if (on_drawn) on_drawn();
    }
    paint_round_picture(cr, widget, x + r, middle, r,
                        RoundPictureLook{image.picture ? image.picture->pixbuf : Glib::RefPtr<Gdk::Pixbuf>(),
                                         spin, image.initials});
    x += 2 * r + kGap;
  }
  // With the area at x 10, 200 wide, no indent and a radius of 16, the text starts at 50 and has
  // 160 left. If nothing is left, the text is skipped.
  const int width = area.get_x() + area.get_width() - static_cast<int>(x);
  if (image.text.empty() || width <= 0 || !texts) return;
  auto line = texts->line(widget, image.text, image.text_size, drawn_weight(image.weight), width);
  set_source(cr, text_color);
  line->draw(cr->cobj(), x, middle - line->height() / 2.0);
}

}  // namespace app
