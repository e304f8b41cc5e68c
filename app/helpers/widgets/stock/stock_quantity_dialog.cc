#include "app/helpers/widgets/stock/stock_quantity_dialog.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr int kRowHeight = 48;

struct GridColumn {
  const char* title_key;
  int width;
};

// name, model, unit, balance, quantity
std::vector<GridColumn> grid_columns(QuantityGridKind kind) {
  return {{"ws_stock_col_product", 180},
          {"ws_stock_col_model", kind == QuantityGridKind::transfer ? 240 : 200},
          {"ws_stock_col_unit", 80},
          {"ws_stock_col_balance", 100},
          {"ws_stock_quantity", 120}};
}

// A cell's side margins lie within its column's width.
constexpr int kCellMargin = 8;

Gtk::Label* cell_label(const std::string& text, int width, bool header) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_size_request(width - 2 * kCellMargin, kRowHeight);
  label->set_margin_start(kCellMargin);
  label->set_margin_end(kCellMargin);
  if (header) set_widget_css(*label, "font-weight: 600;");
  return label;
}

bool quantity_character(gunichar c) {
  return g_unichar_isdigit(c) || c == '.' || c == ',';
}

}  // namespace

StockQuantityContent::StockQuantityContent(DialogCloser dialog, StockQuantityDialogOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      dialog_(std::move(dialog)),
      options_(std::move(options)),
      grid_(options_.kind, options_.products) {
  set_margin_start(16);
  set_margin_end(16);
  set_margin_top(12);
  set_margin_bottom(16);
  pack_start(*Gtk::make_managed<MyText>(UiText::plain(options_.headline), MyTextOptions{.font_weight = 600}),
             Gtk::PACK_SHRINK);

  const auto columns = grid_columns(options_.kind);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    table_.attach(*cell_label(tr(TrKey(columns[c].title_key)), columns[c].width, true), static_cast<int>(c),
                  0);
  }
  int row = 1;
  for (const auto& line : grid_.products()) {
    const std::string unit = line.product_units ? line.product_units->base.name : std::string();
    const std::vector<std::string> texts{line.product_name, line.product_model, unit, line.balance};
    for (std::size_t c = 0; c < texts.size(); ++c) {
      table_.attach(*cell_label(texts[c], columns[c].width, false), static_cast<int>(c), row);
    }
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_text(grid_.text(line.product_id));
    entry->set_alignment(0.5);
    entry->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    // As wide as its column, not as its characters ask.
    entry->set_width_chars(1);
    entry->set_size_request(columns[4].width - 2 * kCellMargin, -1);
    entry->set_valign(Gtk::ALIGN_CENTER);
    entry->set_margin_start(kCellMargin);
    entry->set_margin_end(kCellMargin);
    // Digits, "." and "," only: a comma passes, so the row can show it is
    // no number until it becomes a point.
    entry->signal_insert_text().connect(
        [entry](const Glib::ustring& text, int*) {
          if (!std::all_of(text.begin(), text.end(), quantity_character))
            entry->signal_insert_text().emission_stop();
        },
        false);
    const std::string id = line.product_id;
    entry->signal_changed().connect([this, id, entry] {
      grid_.set_text(id, entry->get_text());
      restyle(id);
      refresh_buttons();
    });
    entries_[id] = entry;
    table_.attach(*entry, 4, row);
    restyle(id);
    ++row;
  }
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  const int height = std::clamp((static_cast<int>(grid_.products().size()) + 1) * kRowHeight, 288, 360);
  scroller->set_size_request(-1, height);
  scroller->add(table_);
  // The frame on the scrolled window's own node only: a rule for all its
  // nodes would frame the edge shading of a grid wider than the dialog too,
  // drawn as a strip over the quantities.
  set_widget_style_sheet(
      *scroller, "scrolledwindow { border: 1px solid alpha(currentColor, 0.12); border-radius: 8px; }");
  pack_start(*scroller, Gtk::PACK_SHRINK);

  OperationNoteWithDocumentsOptions note;
  note.note = note_;
  note.on_documents_changed = [this](std::vector<std::string> ids) { document_ids_ = std::move(ids); };
  note.min_lines = 4;
  note.max_lines = 5;
  note_view_ = Gtk::make_managed<OperationNoteWithDocuments>(std::move(note));
  pack_start(*note_view_, Gtk::PACK_SHRINK);

  buttons_ = build_save_cancel_buttons(options_.button_label);
  buttons_->set_margin_top(12);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  refresh_buttons();
  show_all();
}

StockQuantityContent::~StockQuantityContent() = default;

Gtk::Entry* StockQuantityContent::entry(const std::string& product_id) {
  auto it = entries_.find(product_id);
  return it == entries_.end() ? nullptr : it->second;
}

void StockQuantityContent::restyle(const std::string& product_id) {
  Gtk::Entry* e = entry(product_id);
  if (!e) return;
  const QuantityCellState state = grid_.state(product_id);
  std::string css = "entry { font-size: 14px; ";
  if (state == QuantityCellState::invalid) {
    css += "color: #DC3545; border: 1px solid #DC3545; background-color: rgba(220, 53, 69, 0.12); }";
  } else if (grid_.kind() == QuantityGridKind::inventory && grid_.changed(product_id)) {
    css +=
        "color: #1976D2; font-weight: 600; border: 1px solid #64B5F6; background-color: rgba(30, 136, 229, "
        "0.08); }";
  } else {
    css += "border: 1px solid alpha(currentColor, 0.16); } entry:focus { border: 1.5px solid #1E88E5; }";
  }
  // A whole sheet: its selectors name the entry's own states.
  set_widget_style_sheet(*e, css);
}

void StockQuantityContent::refresh_buttons() {
  std::function<void()> on_save;
  if (!busy_ && grid_.can_submit()) on_save = [this] { submit(); };
  std::function<void()> on_cancel;
  if (!busy_) on_cancel = [d = dialog_] { d.close(); };
  buttons_->set_state(std::move(on_save), std::move(on_cancel), busy_);
  for (auto& [id, e] : entries_) e->set_sensitive(!busy_);
  if (note_view_) note_view_->set_enabled(!busy_);
}

void StockQuantityContent::submit() {
  if (busy_ || !grid_.can_submit()) return;
  busy_ = true;
  refresh_buttons();
  const std::string note = text::trim(note_->text());
  std::optional<std::vector<std::string>> ids;
  if (!document_ids_.empty()) ids = document_ids_;
  scope_.spawn(run_submit(
      this, options_.confirm(grid_.items(), note.empty() ? std::nullopt : std::optional<std::string>(note),
                             std::move(ids))));
}

Task<void> StockQuantityContent::run_submit(StockQuantityContent* self, Task<bool> confirm) {
  bool done = false;
  try {
    done = co_await std::move(confirm);
  } catch (...) {
    done = false;
  }
  finish_submit_dialog(self->dialog_, done, [self] {
    self->busy_ = false;
    self->refresh_buttons();
  });
}

Task<void> show_stock_quantity_dialog(Gtk::Widget& context, StockQuantityDialogOptions options) {
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) mutable -> std::unique_ptr<Gtk::Widget> {
    ReportModalOptions frame;
    frame.title = options.title;
    frame.sizing = ReportModalSizing{.width = 860, .height = 740, .min_width = 600, .min_height = 520};
    auto* content = Gtk::make_managed<StockQuantityContent>(dialog.closer(), std::move(options));
    auto* scroller = Gtk::make_managed<PortraitImeFillScroll>(*content);
    scroller->show_all();
    return std::make_unique<ReportDialog>(*scroller, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
