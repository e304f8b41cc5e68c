/*
 * Builds each dialog button from a spinner and a child or label, and keeps its whole state in
 * options_. The setters change options_ and call refresh(), which derives the button's look, size
 * and spinner from it again, so no state is patched piece by piece. SaveCancelButtons drives two
 * such buttons through the same setters.
 */
#include "app/helpers/widgets/form_buttons.h"

#include <cmath>

namespace app {
namespace {

// GTK reads -1 as no size request, so an absent width or height leaves that axis to the content;
// 259.6 becomes 260.
int px(std::optional<double> v) {
  return v ? static_cast<int>(std::lround(non_negative(*v))) : -1;
}

}  // namespace

FormButtonBase::FormButtonBase(Kind kind, FormButtonOptions options)
    : kind_(kind), options_(std::move(options)) {
  add_style_class(*this, kind_ == Kind::primary    ? "form-primary-button"
                         : kind_ == Kind::outlined ? "form-outlined-button"
                                                   : "form-text-action-button");
  content_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_size_request(14, 14);
  add_style_class(spinner_, "form-spinner");
  content_.pack_start(spinner_, Gtk::PACK_SHRINK);
  // A child wins over a label when both are given. label_ then stays null, which is why refresh()
  // tests it before use.
  if (options_.child) {
    content_.pack_start(*options_.child, Gtk::PACK_SHRINK);
    options_.child->show();
  } else if (options_.label) {
    // An explicit label colour comes first. Next, a primary button takes white and ignores
    // `color`, while the other kinds take `color` or else the theme's primary.
    CssColor color = options_.label_color     ? *options_.label_color
                     : kind_ == Kind::primary ? CssColor("#FFFFFF")
                                              : (options_.color ? *options_.color : CssColor("@kit_primary"));
    label_ = Gtk::make_managed<MyText>(
        *options_.label, MyTextOptions{.type = MyTextType::bodyMedium, .font_weight = 600, .color = color});
    label_->set_xalign(0.5);
    add_style_class(*label_, "form-button-label");
    content_.pack_start(*label_, Gtk::PACK_SHRINK);
    label_->show();
  }
  add(content_);
  content_.show();
  // Without this a show_all() on a parent would reveal the spinner of an idle button; only
  // refresh() shows it.
  spinner_.set_no_show_all(true);
  refresh();
}

void FormButtonBase::set_loading(bool loading) {
  if (options_.is_loading == loading) return;
  options_.is_loading = loading;
  refresh();
}

// Unlike set_loading() this always refreshes, because two std::function values cannot be compared.
void FormButtonBase::set_on_pressed(std::function<void()> on_pressed) {
  options_.on_pressed = std::move(on_pressed);
  refresh();
}

void FormButtonBase::refresh() {
  const CssColor c = options_.color ? *options_.color : CssColor("@kit_primary");
  MyButtonOptions b;
  // While loading the action is not passed on: the button refuses presses.
  if (!options_.is_loading) b.on_pressed = options_.on_pressed;
  b.border_radius_all = 8;
  const bool has_height = options_.height.has_value();
  const bool has_width = options_.width.has_value();
  // A button sized by its caption keeps room on both sides of it: flush with
  // the button's edge, the caption's last glyph is cut by the first pixel it
  // is drawn wider than measured. A fixed height takes the place of the top
  // and bottom padding, a fixed width that of the sides.
  const EdgeInsets padding = options_.padding ? *options_.padding
                             : has_height     ? (has_width ? EdgeInsets{} : EdgeInsets{16, 0, 16, 0})
                             : has_width      ? EdgeInsets{0, 14, 0, 14}
                                              : EdgeInsets{16, 14, 16, 14};
  switch (kind_) {
    case Kind::primary:
      b.type = MyButtonType::elevated;
      b.background_color = CssColor("@kit_primary");
      b.shadow_color = css_alpha("@kit_primary", 90);
      b.elevation = options_.elevation;
      b.padding = padding;
      b.block = true;
      break;
    case Kind::outlined:
      b.type = MyButtonType::outlined;
      b.background_color = c;
      b.border_color = c;
      b.border_width = options_.border_width;
      b.splash_color = css_alpha(c, 40);
      b.padding = padding;
      // True for a button with only a width, such as the 260 wide cancel button; false for a
      // square icon button, which sets both.
      b.block = has_width && !has_height;
      break;
    case Kind::text:
      b.type = MyButtonType::text;
      b.padding = EdgeInsets{};
      break;
  }
  set_options(b);
  if (kind_ == Kind::primary && !options_.width) set_halign(Gtk::ALIGN_FILL);
  // A size request is a minimum in GTK: content that needs more than the given width still widens
  // the button.
  set_size_request(px(options_.width), px(options_.height));

  const CssColor ring = kind_ == Kind::primary ? CssColor("@kit_on_primary") : c;
  set_widget_css(spinner_, "color: " + ring + ";");
  if (options_.is_loading) {
    spinner_.show();
    spinner_.start();
  } else {
    spinner_.stop();
    spinner_.hide();
  }
  // A square icon button shows the ring alone while loading.
  const bool ring_only = kind_ == Kind::outlined && options_.is_loading && has_height;
  // Each refresh sets the child's visibility, so a caller that hides the child itself sees it
  // return at the next refresh. An outlined button without a fixed height keeps its caption beside
  // the ring.
  if (options_.child) options_.child->set_visible(!ring_only);
  if (label_) label_->set_visible(!ring_only);
}

// The button options copy on_save_ and on_cancel_, so both must stay declared before save_ and
// cancel_ in the class: members are initialised in declaration order, and the copies would
// otherwise read functions not yet constructed.
SaveCancelButtons::SaveCancelButtons(std::function<void()> on_save, std::function<void()> on_cancel,
                                     std::optional<UiText> save_label)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      on_save_(std::move(on_save)),
      on_cancel_(std::move(on_cancel)),
      save_(FormButtonOptions{
          .on_pressed = on_save_, .label = save_label.value_or(UiText::key("save")), .width = 260}),
      cancel_(FormButtonOptions{.on_pressed = on_cancel_, .label = UiText::key("cancel"), .width = 260}) {
  set_halign(Gtk::ALIGN_CENTER);
  pack_start(save_, Gtk::PACK_SHRINK);
  pack_start(cancel_, Gtk::PACK_SHRINK);
}

// The save button keeps its action and merely withholds it while loading. Cancel has no loading
// state here, so its action is taken away and put back from on_cancel_.
void SaveCancelButtons::set_saving(bool saving) {
  save_.set_loading(saving);
  cancel_.set_on_pressed(saving ? std::function<void()>{} : on_cancel_);
}

void SaveCancelButtons::set_state(std::function<void()> on_save, std::function<void()> on_cancel,
                                  bool loading) {
  save_.set_on_pressed(std::move(on_save));
  // Both setters rebuild from options_, so their order does not affect the final state.
  save_.set_loading(loading);
  cancel_.set_on_pressed(std::move(on_cancel));
}

}  // namespace app
