/*
 * Shows the stock tree in a modal and answers with one stock, a stock with its path, or a list of
 * checked stocks. The public functions fill a StockPickerSetup and choose a mode and a result
 * function; show_picker builds the dialog around a StockPickerBody. The body owns the model,
 * starts its load and redraws rows, footer and buttons when the model reports a change. Taps go to
 * the model and come back as such a change, so the widgets hold no selection of their own. On
 * confirm the result function reads the model while the body still exists.
 */
#include "app/helpers/widgets/stock/stock_picker_dialogs.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/on_demand_rows.h"
#include "app/helpers/widgets/stock/stock_dialog_parts.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/layouts/idle_once.h"

namespace app {

// The body of both pickers over one model; rebuilt on every change.
class StockPickerBody : public Gtk::Box {
 public:
  enum class Mode { single, multi };

  StockPickerBody(StockPickerSetup setup, Mode mode, std::function<void()> on_confirm,
                  std::function<void()> on_cancel)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        model_(std::move(setup)),
        mode_(mode),
        on_confirm_(std::move(on_confirm)),
        on_cancel_(std::move(on_cancel)) {
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(rows_);
    // A minimum width of 480 with the height left natural. picker_frame asks for a dialog 400
    // wide, so the automatic policy lets the list scroll sideways instead of squeezing the rows.
    rows_.set_size_request(480, -1);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(footer_, Gtk::PACK_SHRINK);
    buttons_ = build_save_cancel_buttons(UiText::key("ok"));
    pack_start(*buttons_, Gtk::PACK_SHRINK);
    // Later: a tap must not tear down the row whose handler runs.
    model_.on_changed = [this] { idle_.post([this] { rebuild(); }); };
    rebuild();
    show_all();
    // Started last, after on_changed is set and the widgets exist, so that changes made by the
    // load reach rebuild.
    scope_.spawn(model_.load());
  }

  StockPickerModel& model() { return model_; }
  // A redraw has two stages, the posted rebuild and the rows the list still has to build; this is
  // false once both are done.
  bool rebuild_pending() const { return idle_.pending() || list_.pending(); }
  Gtk::Box& rows() { return rows_; }
  // A single pick leaves the decision to the model; a multiple pick needs at least one checked
  // stock.
  bool can_confirm() const {
    return mode_ == Mode::single ? model_.can_confirm() : model_.checked_count() > 0;
  }
  void confirm() {
    // Tested again because the dialog calls this directly, without going through the button's
    // state.
    if (can_confirm() && on_confirm_) on_confirm_();
  }

 private:
  void rebuild() {
    // Loading is tested before emptiness: a tree still being loaded may have no roots yet and
    // would otherwise be shown as empty.
    if (model_.loading()) {
      list_.reset(1, [](std::size_t) -> Gtk::Widget* {
        auto* spinner = Gtk::make_managed<Gtk::Spinner>();
        spinner->start();
        spinner->set_size_request(24, 24);
        spinner->set_vexpand(true);
        return spinner;
      });
    } else if (model_.roots().empty()) {
      list_.reset(1, [](std::size_t) -> Gtk::Widget* {
        auto* empty = Gtk::make_managed<MyText>(UiText::key("ws_stock_empty"));
        empty->set_vexpand(true);
        return empty;
      });
    } else {
      // Only the rows on screen are built; more as the list scrolls.
      auto nodes = model_.visible();
      // Read before the call below, which moves nodes into the lambda. Argument evaluation order
      // is unspecified, so calling size() inside the call could see the emptied list.
      const std::size_t count = nodes.size();
      // The builder keeps its own list of nodes, so an index asked for later, while scrolling,
      // still matches the count given here.
      list_.reset(count, [this, nodes = std::move(nodes)](std::size_t index) -> Gtk::Widget* {
        return tile(nodes[index]);
      });
    }

    // Rebuilt from nothing each time, so the footer stays empty when no stock is selected or
    // checked.
    for (auto* child : footer_.get_children()) footer_.remove(*child);
    if (mode_ == Mode::single && model_.selected()) {
      footer_.pack_start(*Gtk::make_managed<MyText>(UiText::plain(model_.selected()->stock.name),
                                                    MyTextOptions{.font_weight = 600, .ellipsis = true}),
                         Gtk::PACK_SHRINK);
    } else if (mode_ == Mode::multi && model_.checked_count() > 0) {
      footer_.pack_start(*Gtk::make_managed<MyText>(UiText::plain(tr("ws_stock_selected") + ": " +
                                                                  std::to_string(model_.checked_count())),
                                                    MyTextOptions{.type = MyTextType::bodySmall}),
                         Gtk::PACK_SHRINK);
    }
    footer_.show_all();
    std::function<void()> confirm;
    // this-> is needed because the local variable hides the method of the same name. With nothing
    // to confirm the variable stays empty and the button gets no action.
    if (can_confirm()) confirm = [this] { this->confirm(); };
    buttons_->set_state(std::move(confirm), on_cancel_, false);
  }

  StockTreeTile* tile(const StockNodePtr& node) {
    StockTreeTileOptions o;
    if (mode_ == Mode::single) {
      // Compared by stock id, so the mark does not depend on both pointers naming the same node
      // object.
      o.selected = model_.selected() && model_.selected()->stock.id == node->stock.id;
      o.show_expander = !model_.top_level_only();
      o.on_tap = [this, node] { model_.select(node); };
    } else {
      o.checked = model_.is_checked(node->stock.id);
      o.show_check = true;
      o.show_provider_chip = false;
      o.checked_emphasis = true;
      o.vertical_padding = 4;
      // Checking is a task, unlike select, so it runs in the body's scope and ends with the body.
      o.on_tap = [this, node] { scope_.spawn(model_.toggle_check(node)); };
      // The row and its check box share one action, so a tap on either toggles the same stock.
      o.on_check = o.on_tap;
    }
    o.on_toggle = [this, node] { scope_.spawn(model_.toggle(node)); };
    return Gtk::make_managed<StockTreeTile>(*node, std::move(o));
  }

  StockPickerModel model_;
  Mode mode_;
  std::function<void()> on_confirm_;
  std::function<void()> on_cancel_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
  // Declared after scroller_ and rows_, because members are built in that order and this one takes
  // references to both.
  OnDemandRows list_{scroller_, rows_};
  Gtk::Box footer_{Gtk::ORIENTATION_VERTICAL};
  SaveCancelButtons* buttons_ = nullptr;
  IdleOnce idle_;
  UiScope scope_;  // last: dies first
};

namespace {

ReportModalOptions picker_frame(std::string title) {
  ReportModalOptions options;
  // Plain, as the title arrives as finished text: callers fall back to tr() themselves.
  options.title = UiText::plain(std::move(title));
  options.sizing = ReportModalSizing{.width = 400, .height = 470, .min_width = 280, .min_height = 260};
  return options;
}

template <typename R>
Task<std::optional<R>> show_picker(Gtk::Widget& context, StockPickerSetup setup, StockPickerBody::Mode mode,
                                   std::string title, std::function<R(const StockPickerModel&)> result) {
  ModalBuilder<R> build = [setup, mode, title,
                           result](DialogHandle<R> dialog) -> std::unique_ptr<Gtk::Widget> {
    // The confirm callback has to exist before the body it reads, so it gets this slot, which is
    // filled once the body is constructed. Until then the callback finds null and does nothing.
    auto body_ptr = std::make_shared<StockPickerBody*>(nullptr);
    auto* body = Gtk::make_managed<StockPickerBody>(
        setup, mode,
        [dialog, body_ptr, result] {
          // The result is computed before complete is called, while the body and its model are
          // still there.
          if (*body_ptr) dialog.complete(result((*body_ptr)->model()));
        },
        [dialog] { dialog.dismiss(); });
    *body_ptr = body;
    return std::make_unique<ReportDialog>(*body, picker_frame(title), [body] { body->confirm(); });
  };
  return show_modal<R>(context, std::move(build));
}

}  // namespace

Task<std::optional<Stock>> show_stock_picker_dialog(Gtk::Widget& context, StockListLoader load_top,
                                                    StockPickerOptions options) {
  StockPickerSetup setup;
  setup.load_top = std::move(load_top);
  setup.load_children = std::move(options.load_children);
  setup.filter = std::move(options.filter);
  setup.can_select = std::move(options.can_select);
  setup.top_level_only = options.top_level_only;
  setup.auto_expand_top_level = options.auto_expand_top_level;
  // Reading selected() without a check relies on the model's can_confirm() holding only with a
  // selection, since confirm() tests it first.
  return show_picker<Stock>(context, std::move(setup), StockPickerBody::Mode::single,
                            options.title.value_or(tr("ws_stock_picker_title")),
                            [](const StockPickerModel& m) { return m.selected()->stock; });
}

Task<std::optional<StockPickResult>> show_stock_picker_dialog_with_path(Gtk::Widget& context,
                                                                        StockListLoader load_top,
                                                                        StockPickerWithPathOptions options) {
  // The filter, can_select and auto-expansion keep the setup's defaults, as this function does not
  // set them.
  StockPickerSetup setup;
  setup.load_top = std::move(load_top);
  setup.load_children = std::move(options.load_children);
  setup.top_level_only = options.top_level_only;
  return show_picker<StockPickResult>(
      context, std::move(setup), StockPickerBody::Mode::single,
      options.title.value_or(tr("ws_stock_picker_title")), [](const StockPickerModel& m) {
        // The path is worked out from the model at confirm time, because it is not available once
        // the dialog is gone.
        return StockPickResult{m.full_path_name(m.selected()->stock), m.selected()->stock};
      });
}

Task<std::optional<std::vector<StockPickResult>>> show_multi_stock_picker_dialog(
    Gtk::Widget& context, StockLevelLoader load_children, StockLevelLoader load_subtree,
    StockListLoader load_top, std::string title) {
  StockPickerSetup setup;
  setup.load_top = std::move(load_top);
  setup.load_children = std::move(load_children);
  setup.load_subtree = std::move(load_subtree);
  // Dismissing gives no value. A confirmed pick had at least one checked stock, because
  // can_confirm() refuses a count of 0.
  return show_picker<std::vector<StockPickResult>>(
      context, std::move(setup), StockPickerBody::Mode::multi, std::move(title),
      [](const StockPickerModel& m) { return m.checked_results(); });
}

}  // namespace app
