// The files of a support issue in one dialog. Draft mode: the files about to
// be sent with a new issue, a comment or a resolution, added from disk,
// renamed, saved, deleted, and handed back by Continue. Remote mode: the
// files stored with an issue, each downloaded on its own or all together as
// one ZIP archive.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/issue.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

class ReportModalTemplate;

// One row: icon, name, size (and time), and its action buttons.
class IssueFileActionsTile : public Gtk::Box {
 public:
  struct Options {
    std::string name;
    std::string content_type;
    std::int64_t size = 0;
    std::optional<DateTime> created_at;
    bool busy = false;
    std::function<void()> preview, download, rename, remove;
  };
  explicit IssueFileActionsTile(Options options);
  // The row's button with the tooltip key; null when not offered.
  Gtk::Button* button(const std::string& tooltip_key);

 private:
  std::vector<std::pair<std::string, Gtk::Button*>> buttons_;
};

class IssueFilesDialogContent : public Gtk::Box {
 public:
  // Held by reference: opening the dialog, adding files and continuing
  // never copy them.
  struct Draft {
    std::string name;
    SharedBytes bytes;
  };
  // Draft mode with `attachments`, or remote mode with `files` of `issue_id`.
  IssueFilesDialogContent(bool draft_mode, std::vector<IssueAttachment> attachments,
                          std::vector<IssueFile> files, std::string issue_id, UiText title,
                          DialogHandle<std::vector<IssueAttachment>> dialog);
  ~IssueFilesDialogContent() override;

  const std::vector<Draft>& drafts() const noexcept { return drafts_; }
  std::vector<IssueFileActionsTile*> tiles() const { return tiles_; }
  FormPrimaryButton& continue_button() noexcept { return primary_; }
  Gtk::Button& add_button() noexcept { return add_; }
  Gtk::Button& download_all_button() noexcept { return download_all_; }
  Task<void> attach_files();
  void continue_with_drafts();

 private:
  void rebuild();
  bool is_empty() const;
  Task<void> delete_draft(std::size_t index);
  Task<void> rename_draft(std::size_t index);
  Task<void> save(std::string name, SharedBytes bytes, const char* fallback);
  Task<void> preview_draft(std::string name, SharedBytes bytes);
  Task<void> preview_remote(IssueFile file);
  Task<void> download_remote(IssueFile file);
  Task<void> download_all();

  const bool draft_mode_;
  std::vector<Draft> drafts_;
  std::vector<IssueFile> remote_;
  const std::string issue_id_;
  DialogHandle<std::vector<IssueAttachment>> dialog_;
  bool attaching_ = false;
  bool downloading_all_ = false;
  std::set<std::string> downloading_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Button download_all_;
  Gtk::Button add_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 4};
  std::vector<IssueFileActionsTile*> tiles_;
  Gtk::Box closing_{Gtk::ORIENTATION_VERTICAL, 8};
  FormPrimaryButton primary_;
  std::unique_ptr<FormOutlinedButton> cancel_;
  std::unique_ptr<ReportModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

// The label of a button that opens the files to attach: "issue_attach_files"
// while there are none, else "issue_files_count" with the count.
UiText issue_attach_label(std::size_t count);

// The new list when the user continues; none when cancelled or closed.
Task<std::optional<std::vector<IssueAttachment>>> show_issue_attachments_dialog(
    Gtk::Widget& context, std::vector<IssueAttachment> attachments,
    std::optional<UiText> title = std::nullopt);
Task<void> show_issue_remote_files_dialog(Gtk::Widget& context, std::vector<IssueFile> files,
                                          std::string issue_id);
// The new stem of `name`, or none.
Task<std::optional<std::string>> show_issue_file_rename_dialog(Gtk::Widget& context, std::string name);

}  // namespace app
