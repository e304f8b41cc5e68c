// The cell renderers of the generic table's tree views: plain and styled
// text, chips, a badge, a group of icon buttons, a progress spinner, the
// check box, the documents count and a round picture before a text. Each draws what the column's cell
// function last gave it, so nothing per row is kept in GTK.
#pragma once

#include <gtkmm/cellrenderer.h>
#include <gtkmm/widget.h>

#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/helpers/widgets/generic_table/table_column.h"
#include "app/helpers/widgets/generic_table/table_sprite_cache.h"
#include "app/helpers/widgets/generic_table/table_text_cache.h"

namespace app {

// The kit draws a weight number from 400 up one step lighter.
int drawn_weight(int weight);

// Colours of the table, read from the style (the kit's named colours) when
// the style changes, not per cell.
struct TablePalette {
  Gdk::RGBA text;
  Gdk::RGBA accent;
  Gdk::RGBA divider;

  static TablePalette of(Gtk::Widget& widget);
};

// Symbolic icons by name, size and colour, loaded once per table.
class TableIconCache {
 public:
  Glib::RefPtr<Gdk::Pixbuf> get(Gtk::Widget& widget, const std::string& name, int size,
                                const Gdk::RGBA& color);
  void clear() { icons_.clear(); }

 private:
  std::map<std::tuple<std::string, int, std::string>, Glib::RefPtr<Gdk::Pixbuf>> icons_;
};

Gdk::RGBA to_rgba(const TableColor& color);

// What every cell of the table shares: its background colour, the padding
// and the content height. (The view draws the grid lines once per frame.)
class TableCellRendererBase : public Gtk::CellRenderer {
 public:
  // Set by the cell function before each use.
  std::optional<TableColor> background;
  TableInsets padding;

  // Set once by the view.
  const TablePalette* palette = nullptr;
  TableIconCache* icons = nullptr;
  TableTextCache* texts = nullptr;
  TableSpriteCache* sprites = nullptr;  // none: everything is drawn in place
  int content_height = 48;              // the row without its grid line

  // Draws the cell as GTK's rendering would, for a grid painting its rows
  // itself: `background_area` is the cell's full rectangle, `cell_area` the
  // part GTK would hand the renderer.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
             const Gdk::Rectangle& background_area, const Gdk::Rectangle& cell_area);

  // The part of `cell_area` the content is drawn in.
  Gdk::Rectangle content_area(const Gdk::Rectangle& cell_area) const;

 protected:
  TableCellRendererBase();

  void render_vfunc(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& background_area, const Gdk::Rectangle& cell_area,
                    Gtk::CellRendererState flags) final;
  void get_preferred_width_vfunc(Gtk::Widget& widget, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(Gtk::Widget& widget, int& minimum, int& natural) const override;

  virtual void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                            const Gdk::Rectangle& area) = 0;
  // A content that depends only on what the key holds and on the area's
  // size is drawn once into a sprite of the area and copied from then on.
  // False (the default) draws in place every time.
  virtual bool sprite_key(TableSpriteKey& key, const Gdk::Rectangle& area) const;

  // Starts every sprite key with the renderer's kind.
  TableSpriteKey& add_kind(TableSpriteKey& key) const;

  // The cell being drawn, which sprites are clipped to.
  Gdk::Rectangle cell_clip_;
  TableSpriteKey key_;

 private:
  void draw_cached(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const Gdk::Rectangle& area);
};

class TextCellRenderer : public TableCellRendererBase {
 public:
  TextCellRenderer();
  // A cell value as it is: it stays in its row while the cell is drawn.
  void set_plain(std::string_view text);
  void set_content(TableCellText content);
  TableAlign align = TableAlign::start;
  bool small = false;  // the 12 px text of clickable cells
  // The width the cell's text takes whole, at the size it is drawn.
  int text_width(Gtk::Widget& widget) const;

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;

 private:
  int text_px() const noexcept { return content_.size > 0 ? content_.size : small ? 12 : 14; }

  TableCellText content_;
  std::string_view text_;
};

class ChipsCellRenderer : public TableCellRendererBase {
 public:
  ChipsCellRenderer();
  std::vector<TableChip> chips;

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
  bool sprite_key(TableSpriteKey& key, const Gdk::Rectangle& area) const override;
};

class BadgeCellRenderer : public TableCellRendererBase {
 public:
  BadgeCellRenderer();
  TableBadge badge;
  TableAlign align = TableAlign::start;

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
  bool sprite_key(TableSpriteKey& key, const Gdk::Rectangle& area) const override;
};

class ButtonsCellRenderer : public TableCellRendererBase {
 public:
  ButtonsCellRenderer();
  std::vector<TableIconButton> buttons;

  static constexpr int kButtonSize = 28;
  static constexpr int kIconSize = 13;
  static constexpr int kGap = 4;
  // Where each button lies within a content area.
  static std::vector<Gdk::Rectangle> layout(std::size_t count, const Gdk::Rectangle& area);

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
  bool sprite_key(TableSpriteKey& key, const Gdk::Rectangle& area) const override;
};

// A turning arc; the view redraws while any is shown.
class SpinnerCellRenderer : public TableCellRendererBase {
 public:
  SpinnerCellRenderer();
  int size = 18;
  std::function<void()> on_drawn;

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
};

class CheckCellRenderer : public TableCellRendererBase {
 public:
  CheckCellRenderer();
  bool checked = false;

  static constexpr int kBoxSize = 18;
  // Also draws the header's check-all box.
  static void paint_box(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, bool checked,
                        const Gdk::RGBA& accent);

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
  bool sprite_key(TableSpriteKey& key, const Gdk::Rectangle& area) const override;
};

class DocumentsCellRenderer : public TableCellRendererBase {
 public:
  DocumentsCellRenderer();
  TableDocuments documents;

  static constexpr const char* kIcon = "mail-attachment-symbolic";

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
  bool sprite_key(TableSpriteKey& key, const Gdk::Rectangle& area) const override;
};

struct TablePicture {
  Glib::RefPtr<Gdk::Pixbuf> pixbuf;
};

// The round picture (or mark) and the text of an image cell. Drawn in
// place: pictures differ per row.
class ImageCellRenderer : public TableCellRendererBase {
 public:
  ImageCellRenderer();
  TableImage image;
  std::function<void()> on_drawn;  // while an arc turns

  static constexpr int kGap = 8;
  static constexpr int kMarkSize = 16;

 protected:
  void draw_content(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                    const Gdk::Rectangle& area) override;
};

}  // namespace app
