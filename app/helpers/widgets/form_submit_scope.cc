#include "app/helpers/widgets/form_submit_scope.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/entry.h>

#include "app/helpers/widgets/kit_css.h"

namespace app {

FormSubmitScope::FormSubmitScope(Gtk::Widget& child, std::function<void()> on_submit)
    : FormSubmitScope(std::move(on_submit)) {
  set_child(child);
}

void FormSubmitScope::set_child(Gtk::Widget& child) {
  if (get_child()) remove();
  add(child);
  child.show();
}

FormSubmitScope::FormSubmitScope(std::function<void()> on_submit) : on_submit_(std::move(on_submit)) {
  add_style_class(*this, "form-submit-scope");
  set_visible_window(false);
  add_events(Gdk::KEY_PRESS_MASK);
  key_ = signal_key_press_event().connect(sigc::mem_fun(*this, &FormSubmitScope::on_key), false);
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { watch_toplevel(); });
  watch_toplevel();
}

FormSubmitScope::~FormSubmitScope() {
  key_.disconnect();
  set_focus_.disconnect();
  activate_.disconnect();
}

bool FormSubmitScope::is_submit_key(const GdkEventKey* event) {
  if (!event || event->type != GDK_KEY_PRESS) return false;
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return false;
  const guint mods = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
  return (event->state & mods) == 0;
}

bool FormSubmitScope::submit() {
  // Copied: the action may close the dialog and so destroy this scope.
  if (auto action = on_submit_) {
    action();
    return true;
  }
  return false;
}

bool FormSubmitScope::on_key(GdkEventKey* event) {
  // Keys arrive here only when the focused widget inside did not handle
  // them. Enter is taken even without an action, so it does nothing.
  if (!is_submit_key(event)) return false;
  submit();
  return true;
}

void FormSubmitScope::watch_toplevel() {
  set_focus_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (!window) return;
  set_focus_ = window->signal_set_focus().connect([this](Gtk::Widget* focus) { focus_moved(focus); });
  focus_moved(window->get_focus());
}

void FormSubmitScope::focus_moved(Gtk::Widget* focus) {
  activate_.disconnect();
  // A single-line field takes Enter as its "activate" and stops it there;
  // its activation (after a spin button has taken its typed value) submits.
  auto* entry = dynamic_cast<Gtk::Entry*>(focus);
  if (!entry || !entry->is_ancestor(*this)) return;
  activate_ = entry->signal_activate().connect(
      [this] {
        const GdkEvent* event = gtk_get_current_event();
        bool plain = true;
        if (event && (event->type == GDK_KEY_PRESS)) plain = is_submit_key(&event->key);
        if (event) gdk_event_free(const_cast<GdkEvent*>(event));
        if (plain) submit();
      },
      true);
}

}  // namespace app
