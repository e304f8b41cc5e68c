// The legal documents at "/app/admin/legal-bundles" (root only): every
// document grouped by kind ("offer", "privacy", "pdn", "tariffs" first),
// one row per version with its state. A row with a file opens its PDF, a
// draft without one its details dialog; the row's buttons start the next
// version, download the signed archive and delete. The floating button
// writes a new draft. The controller is registered under
// "admin_legal_documents" while the screen lives.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <vector>

#include "app/controller/apps/admin/legal_bundle_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table.h"

namespace app {

struct FrameContext;
class Layout;

class LegalBundleListScreen : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "admin_legal_documents_table_v1";

  explicit LegalBundleListScreen(FrameContext& frame);
  ~LegalBundleListScreen() override;

  LegalBundleListController& controller() noexcept { return controller_; }
  GenericTable& table() noexcept { return *table_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  Gtk::Button& create_button() noexcept { return create_; }
  // The documents as the rows show them, grouped.
  const std::vector<LegalDocument>& shown() const noexcept { return shown_; }

  void open(const LegalDocument& document);
  void copy(const LegalDocument& document);
  void download(const LegalDocument& document);
  void remove(const LegalDocument& document);
  void create();

 private:
  void rebuild();
  void preview(const LegalDocument& document);
  void act(std::size_t row, std::string_view action);
  static Task<void> run_remove(LegalBundleListScreen* self, LegalDocument document);

  LegalBundleListController& controller_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Button refresh_;
  Gtk::Button create_;
  std::unique_ptr<GenericTable> table_;
  std::vector<LegalDocument> shown_;
  std::unique_ptr<Layout> layout_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
