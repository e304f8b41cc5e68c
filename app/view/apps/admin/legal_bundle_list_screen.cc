/*
 * Shows the controller's documents as grouped cards and turns presses into controller calls or
 * dialogs. Data flows one way: an action changes the controller, its update signal names the list
 * region, and rebuild() makes all the cards anew. A theme change takes the same path. Dialogs and
 * downloads run in scope_ and are cancelled with the screen, while refreshing and copying are
 * started through run_detached with the controller.
 */
#include "app/view/apps/admin/legal_bundle_list_screen.h"

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/apps/admin/admin_list_table.h"
#include "app/view/apps/admin/legal_document_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {

// The fixed widgets are made once here, and rebuild() later replaces only the groups and switches
// the rest on or off. The spinner, the empty text and the failure notice are marked no_show_all,
// so the closing show_all() does not flash them before rebuild() picks one.
LegalBundleListScreen::LegalBundleListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      controller_(frame.registry.find_or_put<LegalBundleListController>(
          [&frame] { return std::make_unique<LegalBundleListController>(frame.customizer.notifier()); },
          LegalBundleListController::kTag)) {
  // The page's sides and bottom; its title stands as high as every page's.
  content_.set_margin_start(16);
  content_.set_margin_end(16);
  refresh_.set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_SMALL_TOOLBAR);
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] { run_detached(controller_, controller_.refresh_list()); });
  content_.pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("admin_legal_bundles"), &refresh_),
                      Gtk::PACK_SHRINK);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_size_request(32, 32);
  spinner_.set_margin_top(24);
  spinner_.set_no_show_all(true);
  empty_ = Gtk::make_managed<MyText>(UiText::key("no_data"), MyTextOptions{.muted = true});
  empty_->set_halign(Gtk::ALIGN_START);
  empty_->set_no_show_all(true);
  failure_ = Gtk::make_managed<LoadFailure>(
      UiText::key("table_load_failed"), [this] { run_detached(controller_, controller_.refresh_list()); });
  failure_->set_no_show_all(true);
  list_.pack_start(spinner_, Gtk::PACK_SHRINK);
  list_.pack_start(*empty_, Gtk::PACK_SHRINK);
  list_.pack_start(*failure_, Gtk::PACK_SHRINK);
  content_.pack_start(list_, Gtk::PACK_SHRINK);
  // Room under the last card for the floating button.
  content_.set_margin_bottom(96);

  style_floating_create_button(create_, tr("admin_legal_create_title"));
  create_.signal_clicked().connect([this] { create(); });

  // Updates aimed at other regions are skipped, as a rebuild discards every card.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, LegalBundleListController::kListRegion)) rebuild();
  });
  layout_ =
      std::make_unique<Layout>(frame, content_, LayoutOptions{.scrollable = true, .floating = &create_});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Has to follow show_all(), which would show the groups box again after rebuild() had hidden it
  // for an empty list.
  rebuild();
}

// The signal goes first, so no update can rebuild a screen being torn down; then the tasks holding
// `this` are cancelled. The layout is dropped while content_ and create_, which it was given,
// still exist.
LegalBundleListScreen::~LegalBundleListScreen() {
  updates_.disconnect();
  scope_.cancel_all();
  layout_.reset();
}

// Null when no card has the id. The pointer is good only until the next rebuild(), so don't keep
// it.
LegalDocumentCard* LegalBundleListScreen::card(const std::string& id) const {
  for (auto* c : cards_)
    if (c->document().id == id) return c;
  return nullptr;
}

void LegalBundleListScreen::rebuild() {
  // The old groups go on a later turn: a chip's press may be what rebuilds.
  if (groups_) {
    list_.remove(*groups_);
    // Ownership moves out here, which leaves groups_ free for the new box while the old one waits
    // to be deleted.
    delete_later(std::move(groups_));
  }
  groups_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // The card and heading pointers refer to children of the old box, so they are cleared along with
  // it.
  shown_.clear();
  cards_.clear();
  headings_.clear();
  // Read once for all cards: a change of the busy state reaches the chips only through another
  // rebuild.
  const bool busy = controller_.busy();
  for (const auto& group : legal_documents_by_kind(controller_.documents())) {
    auto* heading = Gtk::make_managed<MyText>(UiText::plain(legal_kind_label(group.kind)),
                                              MyTextOptions{.font_weight = 700});
    heading->set_halign(Gtk::ALIGN_START);
    heading->set_xalign(0);
    // Tested before this heading is added to headings_, so the first group gets no gap above it.
    if (!headings_.empty()) heading->set_margin_top(14);
    heading->set_margin_bottom(6);
    groups_->pack_start(*heading, Gtk::PACK_SHRINK);
    headings_.push_back(heading);
    auto* divider = Gtk::make_managed<Gtk::Box>();
    divider->set_size_request(-1, 1);
    divider->set_margin_bottom(8);
    set_widget_css(*divider, "background-color: " + std::string(kit_color::divider) + ";");
    groups_->pack_start(*divider, Gtk::PACK_SHRINK);
    for (const auto& d : group.documents) {
      // Each action holds its own copy of the document, because the grouped list is gone after
      // this loop and the cards are pressed later.
      LegalDocumentCardActions actions{.open = [this, d] { open(d); },
                                       .copy = [this, d] { copy(d); },
                                       .download = [this, d] { download(d); },
                                       .remove = [this, d] { remove(d); }};
      auto* card = Gtk::make_managed<LegalDocumentCard>(d, busy, std::move(actions));
      card->set_margin_bottom(10);
      groups_->pack_start(*card, Gtk::PACK_SHRINK);
      cards_.push_back(card);
      shown_.push_back(d);
    }
  }
  list_.pack_start(*groups_, Gtk::PACK_SHRINK);
  groups_->show_all();
  // At most one notice shows, and only without documents: loading gives the spinner, a failed load
  // the failure notice, anything else the empty text. With 5 documents on screen, a reload or its
  // failure leaves the cards standing and shows none of the three.
  const bool empty = shown_.empty();
  const bool first_load = controller_.loading() && empty;
  spinner_.set_visible(first_load);
  if (first_load)
    spinner_.start();
  else
    spinner_.stop();
  const bool failed = empty && !first_load && controller_.load_failed();
  empty_->set_visible(empty && !first_load && !failed);
  failure_->retranslate();
  failure_->set_visible(failed);
  groups_->set_visible(!empty);
}

// A file takes precedence over the draft state; a document that has no file and is no draft opens
// nothing.
void LegalBundleListScreen::open(const LegalDocument& document) {
  if (controller_.busy()) return;
  if (document.has_file) {
    preview(document);
    return;
  }
  if (!document.is_draft()) return;
  LegalBundleListController& c = controller_;
  LegalDocumentCallbacks callbacks;
  // These callbacks run after this method has returned. Capturing `c` by reference binds to the
  // controller itself, not to the local name, and the id and kind are copied because `document`
  // may be gone by then.
  callbacks.load_source = [&c, id = document.id] { return c.load_source(id); };
  callbacks.remove = [&c, id = document.id] { return c.delete_document(id); };
  callbacks.next_version = [&c, id = document.id, kind = document.kind] { return c.fork_document(id, kind); };
  callbacks.publish = [&c, id = document.id, kind = document.kind](DateTime effective_at, std::string text) {
    return c.save_and_publish(effective_at, id, kind, std::move(text));
  };
  scope_.spawn(show_legal_document_details_dialog(*this, document, std::move(callbacks)));
}

void LegalBundleListScreen::preview(const LegalDocument& document) {
  LegalBundleListController& c = controller_;
  // Nothing is fetched here; the dialog gets a loader that asks for the bytes by id.
  PreviewLoader loader = [&c, id = document.id] { return c.pdf_bytes(id); };
  scope_.spawn(show_document_bytes_preview_dialog(*this, legal_document_heading(document) + ".pdf",
                                                  std::move(loader), "application/pdf"));
}

void LegalBundleListScreen::copy(const LegalDocument& document) {
  // The chips already follow these conditions, but the method is public and the state may have
  // changed since the cards were built.
  if (controller_.busy() || !legal_document_actions(document).copy) return;
  run_detached(controller_, controller_.fork_document(document.id, document.kind));
}

void LegalBundleListScreen::download(const LegalDocument& document) {
  if (controller_.busy() || !legal_document_actions(document).download) return;
  // Runs in scope_, so leaving the screen cancels it, unlike the copy above.
  scope_.spawn(download_and_save_legal_archive(document.id));
}

void LegalBundleListScreen::remove(const LegalDocument& document) {
  if (controller_.busy()) return;
  scope_.spawn(run_remove(this, document));
}

// Takes the document by value: the coroutine waits on the dialog, and a rebuild meanwhile may
// delete the card whose copy the caller passed.
Task<void> LegalBundleListScreen::run_remove(LegalBundleListScreen* self, LegalDocument document) {
  auto ask =
      show_delete_confirm_dialog(*self, UiText::key("delete"), UiText::key("admin_legal_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  // A dialog that ends without an answer counts as a no.
  if (!yes || !*yes) co_return;
  auto& c = self->controller_;
  auto remove = c.delete_document(document.id);
  co_await std::move(remove);
}

void LegalBundleListScreen::create() {
  LegalBundleListController& c = controller_;
  // Captures the controller and not the screen; both strings are moved on, so one call uses them
  // up.
  LegalUploadSubmit submit = [&c](std::string kind, std::string source) {
    return c.save_source(std::move(kind), std::move(source));
  };
  scope_.spawn(show_legal_document_upload_dialog(*this, std::move(submit)));
}

}  // namespace app
