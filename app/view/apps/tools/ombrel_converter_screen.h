// The conversion tool at "/app/tools/ombrel-converter": the history of the
// user's newest conversions (rename, download the source or the result,
// delete) and the upload dialog that converts a JSON file on the server and
// offers the spreadsheet for saving at once.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controller/apps/tools/ombrel_converter_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct FrameContext;
class GenericTable;
class Layout;

// The upload dialog's content: the drop zone with the chosen file and the
// convert button; rebuilt on "ombrel_upload".
class OmbrelUploadContent : public Gtk::Box {
 public:
  OmbrelUploadContent(OmbrelConverterController& controller, std::function<void()> convert);
  ~OmbrelUploadContent() override;

  // Dropped local files: only the first counts, and only a ".json" one.
  void drop_files(const std::vector<std::string>& paths);
  void choose_file();
  FormOutlinedButton* choose_button() { return choose_; }
  FormPrimaryButton* convert_button() { return convert_; }
  bool highlighted() const noexcept { return highlighted_; }

 private:
  void rebuild();
  void set_highlight(bool on);
  Task<void> pick();
  Task<void> read_dropped(std::string path);

  OmbrelConverterController& controller_;
  std::function<void()> convert_action_;
  Gtk::EventBox zone_;
  Gtk::Box zone_box_{Gtk::ORIENTATION_VERTICAL, 10};
  Gtk::Box below_{Gtk::ORIENTATION_VERTICAL, 0};
  FormOutlinedButton* choose_ = nullptr;
  FormPrimaryButton* convert_ = nullptr;
  bool highlighted_ = false;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

class OmbrelConverterScreen : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "ombrel_conv_v1";

  explicit OmbrelConverterScreen(FrameContext& frame);
  ~OmbrelConverterScreen() override;

  OmbrelConverterController& controller() { return controller_; }
  GenericTable& table() { return *table_; }
  Gtk::Button& refresh_button() { return refresh_; }
  FormPrimaryButton& upload_button() { return *upload_; }
  // The row actions, as the table's buttons run them.
  void rename(std::string id);
  void download_result(std::string id);
  void download_source(std::string id);
  void remove(std::string id);
  void open_upload();

 private:
  void rebuild_table();
  void rebuild_upload();
  Task<void> upload_dialog();
  Task<void> convert_and_download(DialogHandle<bool> dialog);
  Task<void> rename_dialog(std::string id);
  Task<void> save_download(std::string id, bool source);
  Task<void> confirm_delete(std::string id);

  OmbrelConverterController& controller_;
  Gtk::Box page_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Button refresh_;
  Gtk::Label counter_;
  std::unique_ptr<GenericTable> table_;
  FormPrimaryButton* upload_ = nullptr;
  Gtk::Box floating_{Gtk::ORIENTATION_HORIZONTAL, 0};
  std::unique_ptr<Layout> layout_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
