// The markdown editor dialog: a text of the markdown dialect viewed
// (preview), edited with the toolbar input, or both at once with a live
// preview above the editor. It answers the edited text when the user saves
// and nothing otherwise; read-only it only shows the text, in view mode.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textbuffer.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/dialog_parts.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "app/helpers/widgets/markdown/markdown_editor_layout.h"
#include "app/helpers/widgets/markdown/markdown_text_input.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

struct MarkdownEditorOptions {
  UiText title;
  std::string text;
  bool read_only = false;
  MarkdownEditorMode initial_mode = MarkdownEditorMode::split;
  // Opens a safe link of the preview (the caller's URL service); none: links
  // are shown but not opened.
  MarkdownLinkOpener open_link;
};

// Removes the focus from whatever holds it, then shows the dialog. The task
// answers the saved text, or none when the dialog was closed otherwise.
Task<std::optional<std::string>> show_markdown_editor_dialog(Gtk::Widget& context,
                                                             MarkdownEditorOptions options);

class MarkdownSplitBox;

// The dialog's content (inside the report template).
class MarkdownEditorDialog : public Gtk::Box {
 public:
  MarkdownEditorDialog(MarkdownEditorOptions options, DialogHandle<std::string> dialog);
  ~MarkdownEditorDialog() override;

  MarkdownEditorMode mode() const { return mode_; }
  // A chip's click: ignored when read-only or already current.
  void switch_mode(MarkdownEditorMode mode);
  const std::string& current_text() const { return current_text_; }
  double split_ratio() const { return split_ratio_; }
  const Glib::RefPtr<Gtk::TextBuffer>& buffer() const { return buffer_; }

  // Ticking task `number` in the preview.
  void toggle_task(int number);
  // Drags the split handle by `dy`.
  void drag_split(double dy);

  Gtk::Button* chip(MarkdownEditorMode mode) const { return chips_[static_cast<int>(mode)]; }
  BroadcastMarkdownBody* preview_body() const { return preview_body_; }
  Gtk::Widget* preview() const { return preview_; }
  MarkdownTextInput* input() const { return input_; }
  MarkdownSplitBox* split_box() const { return split_; }
  bool showing_empty_text() const { return empty_text_ != nullptr; }
  FormPrimaryButton* save_button() const { return save_; }
  FormOutlinedButton* cancel_button() const { return cancel_; }
  FormPrimaryButton* close_button() const { return close_; }

 private:
  void build_toggle();
  void build_footer();
  void rebuild_body();
  Gtk::Widget* build_preview();
  Gtk::Widget* build_editor();
  void on_text_changed(const std::string& text);
  void refresh_preview();
  // The values the link and table commands ask for, in their own dialogs.
  static Task<void> ask_values(MarkdownEditorDialog* self, MarkdownType type, MarkdownCommandValues initial);

  MarkdownEditorOptions options_;
  DialogHandle<std::string> dialog_;
  Glib::RefPtr<Gtk::TextBuffer> buffer_;
  MarkdownEditorMode mode_;
  std::string current_text_;
  double split_ratio_ = 0.5;

  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  std::array<Gtk::Button*, 3> chips_{};
  Gtk::Widget* preview_ = nullptr;
  Gtk::Box* preview_content_ = nullptr;
  BroadcastMarkdownBody* preview_body_ = nullptr;
  Gtk::Widget* empty_text_ = nullptr;
  MarkdownTextInput* input_ = nullptr;
  MarkdownSplitBox* split_ = nullptr;
  FormPrimaryButton* save_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  FormPrimaryButton* close_ = nullptr;
  sigc::connection pending_preview_;
  UiScope scope_;  // last: dies first
};

// The split body: the preview, an 8 px handle and the editor, sharing the
// height by the dialog's ratio. It has a window of its own, so a half given
// less than its minimum height is cut at the box's edge rather than drawn
// over the dialog's footer.
class MarkdownSplitBox : public Gtk::Container {
 public:
  MarkdownSplitBox(Gtk::Widget& preview, Gtk::Widget& editor, std::function<double()> ratio,
                   std::function<void(double dy, double room)> on_drag);
  ~MarkdownSplitBox() override;

  MarkdownSplitHeights heights() const { return heights_; }
  Gtk::EventBox& handle() { return handle_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  void forall_vfunc(gboolean include_internals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  Gtk::Widget* preview_;
  Gtk::Widget* editor_;
  Gtk::EventBox handle_;
  Gtk::Box bar_;
  std::function<double()> ratio_;
  std::function<void(double, double)> on_drag_;
  std::unique_ptr<PanTracker> pan_;
  Glib::RefPtr<Gdk::Window> window_;
  MarkdownSplitHeights heights_;
  double room_ = 0;
};

}  // namespace app
