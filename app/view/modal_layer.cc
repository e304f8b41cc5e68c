#include "app/view/modal_layer.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/editable.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <functional>

#include "app/core/async/ui_thread.h"
#include "app/view/container_util.h"

namespace app {

ModalLayer::ModalLayer() {
  get_style_context()->add_class("quenlo-scrim");
  set_visible_window(true);
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  stage_.set_halign(Gtk::ALIGN_CENTER);
  stage_.set_valign(Gtk::ALIGN_CENTER);
  add(stage_);
  stage_.show();
  signal_button_press_event().connect(sigc::mem_fun(*this, &ModalLayer::on_scrim_press), false);
  signal_key_press_event().connect(sigc::mem_fun(*this, &ModalLayer::on_key), false);
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow_window(); });
  set_no_show_all(true);
  hide();
}

void ModalLayer::follow_window() {
  window_keys_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (!window) return;
  window_keys_ = window->signal_key_press_event().connect(sigc::mem_fun(*this, &ModalLayer::on_key), true);
}

ModalLayer::~ModalLayer() {
  window_keys_.disconnect();
  scroll_back_.disconnect();
  for (auto& dialog : dialogs_) {
    if (has_child(*dialog.card, dialog.content)) dialog.card->remove(*dialog.content);
  }
}

ModalLayer::DialogId ModalLayer::open(Gtk::Widget& content) {
  UiThread::expect("a dialog shown");
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  card->get_style_context()->add_class("quenlo-dialog-card");
  card->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  content.show();
  const DialogId id = next_id_++;
  if (!dialogs_.empty()) dialogs_.back().left = left_of(*dialogs_.back().card);
  dialogs_.push_back(Dialog{id, &content, std::move(card)});
  restack();
  return id;
}

bool ModalLayer::close(DialogId id) {
  auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [id](const Dialog& d) { return d.id == id; });
  if (it == dialogs_.end()) return false;
  if (it->card->get_parent()) stage_.remove(*it->card);
  if (has_child(*it->card, it->content)) it->card->remove(*it->content);
  dialogs_.erase(it);
  restack();
  return true;
}

Gtk::Box* ModalLayer::card(DialogId id) const {
  for (const auto& dialog : dialogs_) {
    if (dialog.id == id) return dialog.card.get();
  }
  return nullptr;
}

void ModalLayer::restack() {
  for (auto* child : stage_.get_children()) stage_.remove(*child);
  if (dialogs_.empty()) {
    hide();
    changed_.emit();
    return;
  }
  auto& top = *dialogs_.back().card;
  stage_.pack_start(top, Gtk::PACK_SHRINK);
  top.show();
  show();
  give_back(dialogs_.back());
  changed_.emit();
}

namespace {

// Whether `widget` lies within `root`, without touching `widget`.
bool holds(Gtk::Widget& root, const Gtk::Widget* widget) {
  if (&root == widget) return true;
  auto* container = dynamic_cast<Gtk::Container*>(&root);
  if (!container) return false;
  for (Gtk::Widget* child : container->get_children())
    if (holds(*child, widget)) return true;
  return false;
}

void each_scrolled(Gtk::Widget& root, const std::function<void(Gtk::ScrolledWindow&)>& visit) {
  if (auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(&root)) visit(*scrolled);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root))
    for (Gtk::Widget* child : container->get_children()) each_scrolled(*child, visit);
}

}  // namespace

ModalLayer::Left ModalLayer::left_of(Gtk::Box& card) {
  Left left;
  if (auto* window = dynamic_cast<Gtk::Window*>(card.get_toplevel())) {
    Gtk::Widget* focus = window->get_focus();
    if (focus && focus->is_ancestor(card)) left.focus = focus;
  }
  each_scrolled(card, [&left](Gtk::ScrolledWindow& scrolled) {
    for (auto adjustment : {scrolled.get_hadjustment(), scrolled.get_vadjustment()})
      if (adjustment) left.scrolled.emplace_back(adjustment, adjustment->get_value());
  });
  return left;
}

void ModalLayer::give_back(Dialog& dialog) {
  scroll_back_.disconnect();
  Gtk::Box& card = *dialog.card;
  std::optional<Left> left = std::exchange(dialog.left, std::nullopt);
  // The focus where the user left it; a new dialog's goes to its first
  // control. Onto the scrim when it has none: that still answers Escape.
  Gtk::Widget* focus = left && holds(card, left->focus) ? left->focus : nullptr;
  // A new dialog's field that took the focus as it opened keeps it: moving
  // on from there would hand it to the control after that field.
  if (!left) {
    auto* window = dynamic_cast<Gtk::Window*>(card.get_toplevel());
    Gtk::Widget* taken = window ? window->get_focus() : nullptr;
    const bool field = dynamic_cast<Gtk::Editable*>(taken) || dynamic_cast<Gtk::TextView*>(taken);
    if (field && holds(card, taken)) focus = taken;
  }
  if (focus && focus->get_can_focus() && focus->is_sensitive()) focus->grab_focus();
  if (!(focus && focus->is_focus()) && !card.child_focus(Gtk::DIR_TAB_FORWARD)) grab_focus();
  if (!left || left->scrolled.empty()) return;
  // The views take their values back once the card is laid out again: until
  // then their ranges may not reach them.
  const auto put_back = [scrolled = std::move(left->scrolled)] {
    for (const auto& [adjustment, value] : scrolled) adjustment->set_value(value);
  };
  put_back();
  scroll_back_ = card.signal_size_allocate().connect(
      [this, put_back](Gtk::Allocation&) {
        put_back();
        scroll_back_.disconnect();
      },
      true);
}

bool ModalLayer::on_focus(Gtk::DirectionType direction) {
  if (dialogs_.empty()) return false;
  Gtk::Box& card = *dialogs_.back().card;
  if (card.child_focus(direction)) return true;
  // Off the card's end: round to its other end, as a window goes round
  // its own controls. The containers forget the way to the focused widget,
  // so the card is entered afresh from that end.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    Gtk::Widget* focus = window->get_focus();
    for (Gtk::Widget* w = focus ? focus->get_parent() : nullptr; w && w != this; w = w->get_parent()) {
      if (auto* container = dynamic_cast<Gtk::Container*>(w))
        gtk_container_set_focus_child(container->gobj(), nullptr);
    }
  }
  if (card.child_focus(direction)) return true;
  // A card with no control: the layer keeps the focus, which still
  // answers Escape.
  if (!has_focus()) grab_focus();
  return true;
}

bool ModalLayer::on_scrim_press(GdkEventButton* event) {
  if (dialogs_.empty()) return false;
  // The card has no window of its own: its allocation, in the scrim
  // window's coordinates, tells inside from outside.
  if (event->type != GDK_BUTTON_PRESS || event->window != get_window()->gobj()) return true;
  const Gtk::Allocation card = dialogs_.back().card->get_allocation();
  const bool inside = event->x >= card.get_x() && event->x < card.get_x() + card.get_width() &&
                      event->y >= card.get_y() && event->y < card.get_y() + card.get_height();
  if (!inside) dismiss_requested_.emit(top());
  return true;
}

bool ModalLayer::on_key(GdkEventKey* event) {
  if (dialogs_.empty() || event->keyval != GDK_KEY_Escape) return false;
  dismiss_requested_.emit(top());
  return true;
}

}  // namespace app
