/*
 * Builds three GTK pieces for linked items: a list area with its buttons, a form with save and
 * cancel inside a modal frame, and a small coloured badge. Each constructor reads its options once
 * and assembles the whole widget tree from them. The inner widgets are managed by the containers
 * they are packed into, while the form's frame is held by the scaffold in `frame_`.
 */
#include "app/helpers/widgets/linked_items.h"

#include <gtkmm/spinner.h>

#include "app/helpers/widgets/my_spacing.h"

namespace app {

LinkedItemsListBody::LinkedItemsListBody(LinkedItemsListBodyOptions o) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  add_style_class(*this, "linked-items-list-body");
  set_vexpand(true);
  // One of three bodies is built: loading wins over empty, and empty over the items, so with both
  // flags set the spinner shows. `progress_` and `empty_` are each assigned only in their own
  // branch.
  if (o.is_loading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(32, 32);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    spinner->set_vexpand(true);
    spinner->start();
    progress_ = spinner;
    pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  } else if (o.is_empty) {
    auto* text =
        Gtk::make_managed<MyText>(o.empty_text, MyTextOptions{.type = MyTextType::bodyMedium,
                                                              .color = css_alpha(kit_color::on_surface, 160),
                                                              .text_align = Gtk::JUSTIFY_CENTER});
    text->set_halign(Gtk::ALIGN_CENTER);
    text->set_valign(Gtk::ALIGN_CENTER);
    text->set_vexpand(true);
    empty_ = text;
    pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Without horizontal scrolling the list asks for the full width of its items; only the height
    // scrolls.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_vexpand(true);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    for (int i = 0; i < o.item_count; ++i) {
      Gtk::Widget* item = o.item_builder ? o.item_builder(i) : nullptr;
      // An index for which the builder gives null is skipped, and without a builder no item
      // appears. `shown_items_` counts what was packed: five items with two nulls give 3.
      if (!item) continue;
      list->pack_start(*item, Gtk::PACK_SHRINK);
      ++shown_items_;
    }
    scroller->add(*list);
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }
  // The gap and the buttons follow whichever body was built, so cancel is also there during
  // loading.
  pack_start(*MySpacing::height(14), Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_size_request(260, -1);
  column->set_halign(Gtk::ALIGN_CENTER);
  // `add_` is assigned only here, so it points to a button only when `can_add` was set.
  if (o.can_add) {
    add_ =
        Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{.on_pressed = o.on_add, .label = o.add_label});
    column->pack_start(*add_, Gtk::PACK_SHRINK);
    column->pack_start(*MySpacing::height(10), Gtk::PACK_SHRINK);
  }
  cancel_ = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.on_pressed = o.on_cancel,
                                                                    .label = UiText::key("cancel"),
                                                                    .color = CssColor(kit_color::blue),
                                                                    .border_width = 1});
  column->pack_start(*cancel_, Gtk::PACK_SHRINK);
  pack_start(*column, Gtk::PACK_SHRINK);
  show_all_children();
}

// The same `on_save` serves the submit scope and the save button below, so it must not be moved
// away here.
LinkedItemFormScaffold::LinkedItemFormScaffold(LinkedItemFormScaffoldOptions o) : FormSubmitScope(o.on_save) {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  for (Gtk::Widget* field : o.fields) {
    // Null fields are skipped and leave no extra gap.
    if (field) fields->pack_start(*field, Gtk::PACK_SHRINK);
  }
  body->pack_start(*fields, Gtk::PACK_SHRINK);
  body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_size_request(260, -1);
  column->set_halign(Gtk::ALIGN_CENTER);
  save_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = o.on_save, .label = UiText::key("save"), .is_loading = o.is_saving});
  cancel_ = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.on_pressed = o.on_cancel,
                                                                    .label = UiText::key("cancel"),
                                                                    .color = CssColor(kit_color::blue),
                                                                    .border_width = 1});
  column->pack_start(*save_, Gtk::PACK_SHRINK);
  column->pack_start(*MySpacing::height(10), Gtk::PACK_SHRINK);
  column->pack_start(*cancel_, Gtk::PACK_SHRINK);
  body->pack_start(*column, Gtk::PACK_SHRINK);
  body->show_all();
  FormModalOptions frame;
  frame.title = o.title;
  frame.sizing = FormModalSizing{.max_width = 440, .min_width = 380, .min_height = o.min_height};
  // `set_child` gets the frame by reference, so `frame_` has to keep it alive while it is shown.
  frame_ = std::make_unique<FormModalTemplate>(*body, frame);
  set_child(*frame_);
}

LinkedItemBadge::LinkedItemBadge(UiText label, CssColor color) {
  add_style_class(*this, "linked-item-badge");
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
  auto* text = Gtk::make_managed<MyText>(
      std::move(label),
      MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600, .color = color, .font_size = 10});
  pack_start(*text, Gtk::PACK_SHRINK);
  // Fill and border are weaker shades of the text's colour: alpha 25 becomes 25/255 = 0.098 and
  // alpha 80 becomes 0.314. `color` may also be a named colour, since css_alpha only wraps the
  // expression.
  set_widget_css(*this, "padding: 2px 6px; border-radius: 4px; background-color: " + css_alpha(color, 25) +
                            "; border: 1px solid " + css_alpha(color, 80) + ";");
  show_all_children();
}

}  // namespace app
