// The in-window modal layer: a scrim over the whole window and the dialog
// card on it. Dialogs live inside the main window (no separate toplevel), so
// moving, resizing and maximising stay inside it on X11, Wayland and Xvfb
// alike. Dialogs stack: only the top card is shown and takes input; Escape
// or a click on the scrim asks the top dialog to close (its owner decides).
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace app {

class ModalLayer : public Gtk::EventBox {
 public:
  using DialogId = std::uint64_t;

  ModalLayer();
  ~ModalLayer() override;

  // Shows `content` on a new card above the others. The caller keeps
  // ownership of the widget and removes it with close().
  DialogId open(Gtk::Widget& content);
  // Takes the dialog's card down; false when it is not open.
  bool close(DialogId id);

  bool empty() const noexcept { return dialogs_.empty(); }
  std::size_t size() const noexcept { return dialogs_.size(); }
  DialogId top() const noexcept { return dialogs_.empty() ? 0 : dialogs_.back().id; }
  // The card that holds a dialog's content (for tests and templates).
  Gtk::Box* card(DialogId id) const;

  // Escape or a click outside the top card.
  sigc::signal<void(DialogId)>& signal_dismiss_requested() { return dismiss_requested_; }
  // After a dialog opened or closed.
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  // What a dialog had when another covered it, given back once it is on
  // top again: the widget with the focus and where each of its scrolled
  // views stood.
  struct Left {
    Gtk::Widget* focus = nullptr;  // compared, never followed: it may be gone
    std::vector<std::pair<Glib::RefPtr<Gtk::Adjustment>, double>> scrolled;
  };
  struct Dialog {
    DialogId id;
    Gtk::Widget* content;
    std::unique_ptr<Gtk::Box> card;
    std::optional<Left> left;
  };

  // Tab and Shift+Tab while a dialog is open: the focus moves through the
  // top card's controls in reading order and goes round at its ends; it
  // never leaves the card for the screen beneath.
  bool on_focus(Gtk::DirectionType direction) override;

  static Left left_of(Gtk::Box& card);
  void give_back(Dialog& dialog);
  void restack();
  bool on_scrim_press(GdkEventButton* event);
  bool on_key(GdkEventKey* event);
  void follow_window();

  // The window's own key presses, after its focused widget passed them on:
  // Escape still reaches the top dialog when nothing in it has the focus
  // (its focused button was turned off while its call runs).
  sigc::connection window_keys_;
  // Puts the scrolled views of a dialog back on top where they stood, once
  // its card has its size again.
  sigc::connection scroll_back_;

  Gtk::Box stage_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Dialog> dialogs_;
  DialogId next_id_ = 1;
  sigc::signal<void(DialogId)> dismiss_requested_;
  sigc::signal<void()> changed_;
};

}  // namespace app
