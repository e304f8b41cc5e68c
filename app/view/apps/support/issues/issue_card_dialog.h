// The issue card: a resizable window with the issue's thread (the opening
// message, the comments on both sides, the resolution, each with its files)
// and, while the issue is active, the comment composer. The header carries
// the actions the viewer may take. Opened from the issue tables, the
// notifications list, the inbox panel and a clicked desktop notification.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/support/issues/issue_card_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/scroll_to_end.h"

namespace app {

class ReportModalTemplate;
class ShiftEnterTextField;
class TextController;

class IssueCardView : public Gtk::Box {
 public:
  IssueCardView(std::unique_ptr<IssueCardController> controller, DialogHandle<bool> dialog);
  ~IssueCardView() override;

  IssueCardController& controller() noexcept { return *controller_; }
  Gtk::ScrolledWindow& thread() noexcept { return scroller_; }
  ShiftEnterTextField* composer() noexcept { return field_.get(); }
  Gtk::Button& send_button() noexcept { return send_; }
  Gtk::Button& attach_button() noexcept { return attach_; }
  // The header's buttons by tooltip or label key; null when not shown.
  Gtk::Button* header_button(const std::string& key);
  // The bubbles' texts, in order (for tests and accessibility).
  std::vector<std::string> bubble_texts() const;

 private:
  void rebuild();
  void rebuild_thread();
  void rebuild_header(Gtk::Box& row);
  void update_composer();
  Gtk::Widget* bubble(const std::string& author, const std::string& text, const std::optional<DateTime>& time,
                      const std::vector<IssueFile>* files, bool full_width, bool own, bool watching,
                      std::optional<std::string> delete_id);
  void add_header_button(Gtk::Box& row, const std::string& key, Gtk::Button* button);
  bool near_bottom() const;
  void scroll_to_end(bool instant);
  Task<void> pick_files();
  Task<void> open_files(std::vector<IssueFile> files);
  Task<void> confirm_delete_comment(std::string id);
  Task<void> ask_resolve();
  Task<void> ask_withdraw();
  Task<void> ask_reopen();
  Task<void> ask_delete();
  Task<void> ask_notification();

  std::unique_ptr<IssueCardController> controller_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<TextController> text_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box thread_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box composer_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  std::unique_ptr<ShiftEnterTextField> field_;
  Gtk::Button attach_;
  Gtk::Button send_;
  std::vector<std::pair<std::string, Gtk::Button*>> header_buttons_;
  std::vector<std::string> bubble_texts_;
  std::unique_ptr<ReportModalTemplate> frame_;
  sigc::connection updates_;
  sigc::connection lifecycle_;
  ScrollToEnd scroll_end_{scroller_};
  std::uint64_t text_listener_id_ = 0;
  UiScope scope_;  // last: dies first
};

// Completes when the card closes: true when it closed itself (after an
// action or because the issue is gone), none when the user closed it.
Task<std::optional<bool>> show_issue_card_dialog(Gtk::Widget& context, std::optional<bool> admin_mode,
                                                 std::string issue_id,
                                                 std::optional<UserIssue> initial = std::nullopt);

}  // namespace app
