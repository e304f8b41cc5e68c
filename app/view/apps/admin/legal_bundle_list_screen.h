// The legal documents at "/app/admin/legal-bundles" (root only): every
// document grouped by kind ("offer", "privacy", "pdn", "tariffs" first),
// each kind under its heading and a divider, one card per version with its
// state. A card with a file opens its PDF, a draft without one its details
// dialog; the card's chips start the next version, download the signed
// archive and delete. The floating button
// writes a new draft. The controller is registered under
// "admin_legal_documents" while the screen lives.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <vector>

#include "app/controller/apps/admin/legal_bundle_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/helpers/widgets/load_failure.h"
#include "app/view/apps/admin/legal_document_card.h"

namespace app {

struct FrameContext;
class Layout;

class LegalBundleListScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  explicit LegalBundleListScreen(FrameContext& frame);
  ~LegalBundleListScreen() override;

  LegalBundleListController& controller() noexcept { return controller_; }
  // The cards shown, in their order on the page.
  const std::vector<LegalDocumentCard*>& cards() const noexcept { return cards_; }
  // The card of the document `id`, if shown.
  LegalDocumentCard* card(const std::string& id) const;
  // The kind headings shown, in order.
  const std::vector<MyText*>& kind_headings() const noexcept { return headings_; }
  const Gtk::Spinner& spinner() const noexcept { return spinner_; }
  // The "no_data" text, shown for an empty list once loading has ended.
  const MyText& empty_text() const noexcept { return *empty_; }
  // The failed first load with its "Try again", shown instead of the text.
  LoadFailure& load_failure() noexcept { return *failure_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  Gtk::Button& create_button() noexcept { return create_; }
  // The documents as the cards show them, grouped.
  const std::vector<LegalDocument>& shown() const noexcept { return shown_; }

  void open(const LegalDocument& document);
  void copy(const LegalDocument& document);
  void download(const LegalDocument& document);
  void remove(const LegalDocument& document);
  void create();

 private:
  void rebuild();
  void rebuild_for_theme() override { rebuild(); }
  void preview(const LegalDocument& document);
  static Task<void> run_remove(LegalBundleListScreen* self, LegalDocument document);

  LegalBundleListController& controller_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Button refresh_;
  Gtk::Button create_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
  std::unique_ptr<Gtk::Box> groups_;  // headings, dividers and cards
  Gtk::Spinner spinner_;
  MyText* empty_ = nullptr;
  LoadFailure* failure_ = nullptr;
  std::vector<LegalDocument> shown_;
  std::vector<LegalDocumentCard*> cards_;
  std::vector<MyText*> headings_;
  std::unique_ptr<Layout> layout_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
