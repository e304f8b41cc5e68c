/*
 * Runs the markdown editor as a modal. The text buffer holds what is typed, current_text_ mirrors
 * it for the preview, and the dialog handle carries the saved text out. Typing and ticks in the
 * preview both reach on_text_changed(), which queues one rebuild of the preview, while a mode
 * switch rebuilds the whole body around the same buffer. MarkdownSplitBox lays out the two halves
 * and reports drags, but the ratio stays in the dialog and so outlives each box. Pointers to the
 * body's widgets hold only until the next rebuild_body().
 */
#include "app/helpers/widgets/markdown/markdown_editor_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/theme/icons.h"
#include "app/helpers/utils/markdown/markdown_body.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/markdown/markdown_value_dialogs.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_spacing.h"
#include "app/helpers/widgets/report_modal_template.h"

namespace app {
namespace {

struct ChipInfo {
  MarkdownEditorMode mode;
  const char* label_key;
  Glyph icon;  // the icon font's U+E0BA, U+E1F9 and U+E098
};

// The order here is the order on screen. chips_ is indexed by the mode's value instead, so rows
// can be reordered freely, but a fourth mode would also need a larger chips_.
constexpr std::array<ChipInfo, 3> kChips{{
    {MarkdownEditorMode::view, "markdown_editor_view", Glyph::markdown_view},
    {MarkdownEditorMode::edit, "markdown_editor_edit", Glyph::markdown_edit},
    {MarkdownEditorMode::split, "markdown_editor_split", Glyph::markdown_split},
}};

// An empty string counts as blank, since all_of holds over no characters. The unsigned char
// parameter matters: std::isspace is undefined for the negative values that UTF-8 bytes can give
// as plain char.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

Task<std::optional<std::string>> show_markdown_editor_dialog(Gtk::Widget& context,
                                                             MarkdownEditorOptions options) {
  // The topmost ancestor is not a window when `context` has not been put in one; the cast then
  // gives null and the focus is left alone.
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->unset_focus();
  if (options.read_only) options.initial_mode = MarkdownEditorMode::view;
  return show_modal<std::string>(context, [options = std::move(options)](DialogHandle<std::string> dialog) {
    // Copies the options rather than moving them: the title is still read from them below.
    auto* editor = Gtk::make_managed<MarkdownEditorDialog>(options, dialog);
    return std::unique_ptr<Gtk::Widget>(std::make_unique<ReportModalTemplate>(
        *editor,
        ReportModalOptions{
            .title = options.title,
            .sizing = {
                .width = 800, .height = 560, .min_width = 480, .min_height = 420, .fill_phone = true}}));
  });
}

// mode_ and current_text_ are initialised from options_, not from the moved-from parameter, which
// works because options_ is declared before them.
MarkdownEditorDialog::MarkdownEditorDialog(MarkdownEditorOptions options, DialogHandle<std::string> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      dialog_(std::move(dialog)),
      buffer_(Gtk::TextBuffer::create()),
      mode_(options_.read_only ? MarkdownEditorMode::view : options_.initial_mode),
      current_text_(options_.text) {
  add_style_class(*this, "markdown-editor-dialog");
  // No input exists yet, so this does not reach on_text_changed(); current_text_ already holds the
  // same text.
  buffer_->set_text(options_.text);
  set_hexpand(true);
  set_vexpand(true);
  if (!options_.read_only) {
    build_toggle();
    pack_start(*MySpacing::height(10), Gtk::PACK_SHRINK);
  }
  body_.set_vexpand(true);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*MySpacing::height(16), Gtk::PACK_SHRINK);
  build_footer();
  // Comes after build_toggle(), because it also marks the current chip. When read-only, the
  // entries of chips_ stay null and are skipped there.
  rebuild_body();
  show_all_children();
}

MarkdownEditorDialog::~MarkdownEditorDialog() {
  // The queued idle handler captures `this`, so it must not run once the dialog is gone.
  pending_preview_.disconnect();
}

void MarkdownEditorDialog::build_toggle() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_homogeneous(true);
  for (const ChipInfo& info : kChips) {
    auto* chip = Gtk::make_managed<Gtk::Button>();
    add_style_class(*chip, "markdown-editor-chip");
    chip->set_relief(Gtk::RELIEF_NONE);
    chip->set_can_focus(false);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->set_halign(Gtk::ALIGN_CENTER);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(std::string(icon_name(info.icon)), Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(16);
    content->pack_start(*icon, Gtk::PACK_SHRINK);
    content->pack_start(
        *Gtk::make_managed<MyText>(UiText::key(info.label_key), MyTextOptions{.type = MyTextType::bodySmall}),
        Gtk::PACK_SHRINK);
    chip->add(*content);
    const MarkdownEditorMode mode = info.mode;
    chip->signal_clicked().connect([this, mode] { switch_mode(mode); });
    chips_[static_cast<int>(mode)] = chip;
    row->pack_start(*chip, Gtk::PACK_EXPAND_WIDGET);
  }
  pack_start(*row, Gtk::PACK_SHRINK);
}

void MarkdownEditorDialog::build_footer() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_size_request(260, -1);
  column->set_halign(Gtk::ALIGN_CENTER);
  if (options_.read_only) {
    close_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = [d = dialog_] { d.dismiss(); }, .label = UiText::key("close"), .width = 260});
    column->pack_start(*close_, Gtk::PACK_SHRINK);
  } else {
    // Saves from the buffer, which lives as long as the dialog, so saving also works in view mode,
    // where there is no input. The `true` keeps any hidden characters in the answer.
    save_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = [this] { dialog_.complete(buffer_->get_text(true)); },
                          .label = UiText::key("save"),
                          .width = 260});
    cancel_ =
        Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.on_pressed = [d = dialog_] { d.dismiss(); },
                                                                .label = UiText::key("cancel"),
                                                                .width = 260,
                                                                .color = CssColor(kit_color::blue)});
    column->pack_start(*save_, Gtk::PACK_SHRINK);
    column->pack_start(*cancel_, Gtk::PACK_SHRINK);
  }
  pack_start(*column, Gtk::PACK_SHRINK);
}

// Only the widgets are replaced: the text, the caret and the split ratio survive, as buffer_ and
// split_ratio_ belong to the dialog.
void MarkdownEditorDialog::switch_mode(MarkdownEditorMode mode) {
  if (options_.read_only || mode == mode_) return;
  mode_ = mode;
  rebuild_body();
}

void MarkdownEditorDialog::rebuild_body() {
  // Removing a managed child normally releases it, so the pointers below are cleared at once; the
  // builders then set just those the shown mode needs. Other methods take a null pointer as "not
  // shown now".
  for (Gtk::Widget* child : body_.get_children()) body_.remove(*child);
  preview_ = nullptr;
  preview_content_ = nullptr;
  preview_body_ = nullptr;
  empty_text_ = nullptr;
  input_ = nullptr;
  split_ = nullptr;
  for (const ChipInfo& info : kChips) {
    if (Gtk::Button* chip = chips_[static_cast<int>(info.mode)]) {
      // The current chip in the accent colour (its label at weight 700).
      set_style_class(*chip, "markdown-editor-chip-current", info.mode == mode_);
    }
  }
  // The fallback changes only what is shown. mode_ stays at split, so its chip stays marked and a
  // later rebuild can show both halves again.
  MarkdownEditorMode shown = mode_;
  // An upright phone with its keyboard open has no room for both halves.
  if (shown == MarkdownEditorMode::split) {
    if (auto metrics = dialog_host_metrics(*this); metrics && modal_phone_keyboard_open(*metrics)) {
      shown = MarkdownEditorMode::edit;
    }
  }
  Gtk::Widget* content = nullptr;
  switch (shown) {
    case MarkdownEditorMode::view:
      content = build_preview();
      break;
    case MarkdownEditorMode::edit:
      content = build_editor();
      break;
    case MarkdownEditorMode::split: {
      Gtk::Widget* preview = build_preview();
      Gtk::Widget* editor = build_editor();
      // The box asks for the ratio each time it is allocated, so drag_split() need only store a
      // new one and queue a resize.
      split_ = Gtk::make_managed<MarkdownSplitBox>(
          *preview, *editor, [this] { return split_ratio_; }, [this](double dy, double) { drag_split(dy); });
      content = split_;
      break;
    }
  }
  content->set_vexpand(true);
  body_.pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  content->show_all();
}

Gtk::Widget* MarkdownEditorDialog::build_preview() {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_hexpand(true);
  add_style_class(*scroller, "markdown-editor-preview");
  preview_content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  MySpacing::apply_margin(*preview_content_, EdgeInsets::all(10));
  scroller->add(*preview_content_);
  preview_ = scroller;
  // preview_content_ has to be set before this call, which fills that box and returns early
  // without it.
  refresh_preview();
  return scroller;
}

// Rebuilds the preview from current_text_. A rebuild still queued is dropped first, as this one
// already shows the latest text. In edit mode there is no preview box and nothing more happens.
void MarkdownEditorDialog::refresh_preview() {
  pending_preview_.disconnect();
  if (!preview_content_) return;
  for (Gtk::Widget* child : preview_content_->get_children()) preview_content_->remove(*child);
  preview_body_ = nullptr;
  empty_text_ = nullptr;
  if (blank(current_text_)) {
    auto* empty = Gtk::make_managed<MyText>(UiText::key("markdown_editor_empty"),
                                            MyTextOptions{.type = MyTextType::bodyMedium, .muted = true});
    empty_text_ = empty;
    preview_content_->pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    MarkdownBodyCallbacks callbacks;
    if (!options_.read_only) callbacks.on_toggle_task = [this](int number) { toggle_task(number); };
    callbacks.on_open_link = options_.open_link;
    preview_body_ = Gtk::make_managed<BroadcastMarkdownBody>(current_text_, std::move(callbacks));
    preview_content_->pack_start(*preview_body_, Gtk::PACK_SHRINK);
  }
  preview_content_->show_all();
}

Gtk::Widget* MarkdownEditorDialog::build_editor() {
  MarkdownTextInputOptions o;
  o.on_text_change = [this](const std::string& text) { on_text_changed(text); };
  o.translate = [](const std::string& key) { return tr_lookup(key, {}); };
  input_ = Gtk::make_managed<MarkdownTextInput>(buffer_, std::move(o));
  input_->set_hexpand(true);
  input_->set_vexpand(true);
  input_->toolbar().set_value_ask([this](MarkdownType type, MarkdownCommandValues initial) {
    // The task uses the dialog across a wait, so it runs in scope_, which as the last member is
    // destroyed before the buffer and the other members the task touches.
    scope_.spawn(ask_values(this, type, std::move(initial)));
  });
  return input_;
}

Task<void> MarkdownEditorDialog::ask_values(MarkdownEditorDialog* self, MarkdownType type,
                                            MarkdownCommandValues initial) {
  // The dialog's fields take the primary selection, which collapses the
  // text's selection: the command applies to the one made before asking.
  Gtk::TextIter start, end;
  self->buffer_->get_selection_bounds(start, end);
  // Kept as offsets because text iterators become invalid when the buffer changes. In "some text"
  // with "text" selected, 5 and 9 are stored and select the same word again afterwards.
  const int from = start.get_offset();
  const int to = end.get_offset();
  std::optional<MarkdownCommandValues> values;
  if (type == MarkdownType::link) {
    auto asked = ask_markdown_link(*self, initial.selected_text.value_or(std::string()));
    values = co_await std::move(asked);
  } else {
    auto asked = ask_markdown_table(*self);
    values = co_await std::move(asked);
  }
  // No values means the user gave none. A null input_ means the body was rebuilt without an editor
  // in the meantime, so there is no toolbar to apply the command.
  if (!values || !self->input_) co_return;
  self->buffer_->select_range(self->buffer_->get_iter_at_offset(from), self->buffer_->get_iter_at_offset(to));
  self->input_->toolbar().apply(type, *values);
}

void MarkdownEditorDialog::on_text_changed(const std::string& text) {
  // Makes a second report of the same change harmless: toggle_task() calls this itself after
  // changing a buffer that the input may also be watching.
  if (text == current_text_) return;
  current_text_ = text;
  // The preview follows every edit, rebuilt once the edit's handlers are
  // done (a tick in the preview itself starts one).
  if (!pending_preview_.connected()) {
    // Edits made before the handler runs find the connection live and queue nothing more; it reads
    // current_text_ only when it runs, so ten quick edits can cost one rebuild. This priority
    // comes ahead of GTK's own resizing and redrawing, and returning false makes it run once.
    pending_preview_ = Glib::signal_idle().connect(
        [this] {
          refresh_preview();
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
  }
}

void MarkdownEditorDialog::toggle_task(int number) {
  // A negative number would turn into a huge index in the cast below.
  if (options_.read_only || number < 0) return;
  const auto toggled = toggle_markdown_task_list(current_text_, static_cast<std::size_t>(number));
  // Without a result the buffer and the preview are left as they are.
  if (!toggled) return;
  // Both offsets are read before set_text(), which moves the two marks. Keeping them apart
  // preserves the selection's direction: a caret at 3 with the bound at 8 comes back the same way
  // round.
  const int insert = buffer_->get_insert()->get_iter().get_offset();
  const int bound = buffer_->get_selection_bound()->get_iter().get_offset();
  buffer_->set_text(*toggled);
  const int length = buffer_->end().get_offset();
  // The caret and selection stay where they were (the task marker keeps its
  // length), cut to the new end.
  buffer_->select_range(buffer_->get_iter_at_offset(std::clamp(insert, 0, length)),
                        buffer_->get_iter_at_offset(std::clamp(bound, 0, length)));
  // In view mode there is no input to report the buffer's change, so it is reported here.
  on_text_changed(*toggled);
}

void MarkdownEditorDialog::drag_split(double dy) {
  if (!split_) return;
  split_ratio_ = markdown_split_drag(split_ratio_, dy, split_->heights().preview + split_->heights().editor);
  // The new allocation reads the changed ratio and moves both halves and the handle.
  split_->queue_resize();
}

MarkdownSplitBox::MarkdownSplitBox(Gtk::Widget& preview, Gtk::Widget& editor, std::function<double()> ratio,
                                   std::function<void(double dy, double room)> on_drag)
    : preview_(&preview),
      editor_(&editor),
      bar_(Gtk::ORIENTATION_HORIZONTAL),
      ratio_(std::move(ratio)),
      on_drag_(std::move(on_drag)) {
  // Declares a window of its own, which on_realize() must create; children are then placed
  // relative to it.
  set_has_window(true);
  set_redraw_on_allocate(false);
  add_style_class(handle_, "markdown-editor-handle");
  handle_.set_visible_window(true);
  handle_.set_size_request(-1, static_cast<int>(kMarkdownSplitHandle));
  add_style_class(bar_, "markdown-editor-handle-bar");
  bar_.set_size_request(40, 4);
  bar_.set_halign(Gtk::ALIGN_CENTER);
  bar_.set_valign(Gtk::ALIGN_CENTER);
  handle_.add(bar_);
  set_widget_cursor(handle_, "row-resize");
  pan_ = std::make_unique<PanTracker>(handle_, [this](Offset d) {
    if (on_drag_) on_drag_(d.y, room_);
  });
  // Parented directly, not with add(), because on_add() does nothing here. Each half then has to
  // be unparented by hand, in on_remove() or in the destructor.
  preview_->set_parent(*this);
  handle_.set_parent(*this);
  editor_->set_parent(*this);
}

MarkdownSplitBox::~MarkdownSplitBox() {
  if (preview_) preview_->unparent();
  if (editor_) editor_->unparent();
  handle_.unparent();
}

// Neither dimension depends on the other, which is why the two variants below that take a size
// ignore it.
Gtk::SizeRequestMode MarkdownSplitBox::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

// The halves lie one above the other, so the wider one decides: natural widths of 300 and 420 give
// 420. A half that was removed is skipped.
void MarkdownSplitBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (Gtk::Widget* w : {preview_, editor_}) {
    if (!w) continue;
    int m = 0;
    int n = 0;
    w->get_preferred_width(m, n);
    minimum = std::max(minimum, m);
    natural = std::max(natural, n);
  }
}

// The minimum is 60 px for each half plus the handle, 128 with a handle of 8 px. It does not ask
// the children, so a half can be offered less than its own minimum.
void MarkdownSplitBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Both halves scroll: the box takes what the dialog gives it.
  minimum = static_cast<int>(kMarkdownSplitHandle) + 2 * 60;
  natural = 400;
}

void MarkdownSplitBox::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

void MarkdownSplitBox::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

// Replaces the default handler, which serves widgets without their own window. The window has to
// be set and registered with this widget for GTK to deliver its events here.
void MarkdownSplitBox::on_realize() {
  set_realized();
  const Gtk::Allocation a = get_allocation();
  GdkWindowAttr attributes{};
  attributes.x = a.get_x();
  attributes.y = a.get_y();
  attributes.width = a.get_width();
  attributes.height = a.get_height();
  attributes.event_mask = get_events() | Gdk::EXPOSURE_MASK;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  window_ = Gdk::Window::create(get_parent_window(), &attributes, GDK_WA_X | GDK_WA_Y);
  set_window(window_);
  register_window(window_);
}

void MarkdownSplitBox::on_unrealize() {
  // The default unregisters and destroys the widget's window.
  Gtk::Container::on_unrealize();
  // Cleared so that an allocation arriving while unrealized skips the move in on_size_allocate().
  window_.reset();
}

void MarkdownSplitBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  // An allocation can come before the widget is realized; on_realize() then creates the window
  // from the allocation stored above.
  if (window_) {
    window_->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
  }
  heights_ = markdown_split_heights(allocation.get_height(), ratio_ ? ratio_() : 0.5);
  room_ = markdown_split_room(allocation.get_height());
  // Children are placed in the box's own window.
  const int x = 0;
  const int y = 0;
  const int w = allocation.get_width();
  const int preview = static_cast<int>(std::lround(heights_.preview));
  const int handle = static_cast<int>(kMarkdownSplitHandle);
  // Only the preview's height is rounded and the editor takes the rest, so no pixel is lost: 400
  // px with an 8 px handle and a preview of 196.4 gives 196, 8 and 196. The floor of 0 covers a
  // box too low for the preview and the handle.
  const int editor = std::max(0, allocation.get_height() - preview - handle);
  // Children get at least their minimum height; what overflows is clipped.
  auto place = [](Gtk::Widget* child, int cx, int cy, int cw, int ch) {
    if (!child) return;
    int min_h = 0;
    int nat_h = 0;
    // GTK expects a widget to be measured before it is allocated, so both sizes are asked for each
    // time.
    child->get_preferred_height_for_width(cw, min_h, nat_h);
    int min_w = 0;
    int nat_w = 0;
    child->get_preferred_width(min_w, nat_w);
    // A child offered 40 px with a minimum of 70 gets 70, while its neighbours keep the positions
    // worked out beforehand.
    Gtk::Allocation a(cx, cy, std::max(cw, min_w), std::max(ch, min_h));
    child->size_allocate(a);
  };
  place(preview_, x, y, w, preview);
  place(&handle_, x, y + preview, w, handle);
  place(editor_, x, y + preview + handle, w, editor);
}

// GTK reaches the children through this, for drawing among other things. Each half is tested only
// when its turn comes, since a callback that removes one makes its pointer null through
// on_remove().
void MarkdownSplitBox::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (preview_) callback(preview_->gobj(), data);
  callback(GTK_WIDGET(handle_.gobj()), data);
  if (editor_) callback(editor_->gobj(), data);
}

void MarkdownSplitBox::on_add(Gtk::Widget*) {
  // The three children are fixed at construction.
}

void MarkdownSplitBox::on_remove(Gtk::Widget* child) {
  if (!child) return;
  // Read before unparent(), which may drop the last reference to a managed child.
  const bool visible = child->get_visible();
  if (child == preview_) {
    preview_->unparent();
    preview_ = nullptr;
  } else if (child == editor_) {
    editor_->unparent();
    editor_ = nullptr;
  } else if (child == &handle_) {
    handle_.unparent();
  }
  if (visible) queue_resize();
}

GType MarkdownSplitBox::child_type_vfunc() const {
  // Tells GTK that the box accepts no further children, in line with on_add().
  return G_TYPE_NONE;
}

}  // namespace app
