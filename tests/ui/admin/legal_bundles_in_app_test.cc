// The legal documents screen inside the running application against the
// stand-in server, for a root administrator at 1280x720: the documents
// stand as cards grouped by kind, with their chips in English and Russian;
// the next version of the document in force is started from its card, the new draft's source is
// edited in the Markdown editor and saved (publishing is refused on this
// platform), the signed archive is downloaded and read back, and a new
// draft of another kind is written in the upload dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_date_picker.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/markdown/markdown_editor_dialog.h"
#include "app/view/apps/admin/legal_bundle_list_screen.h"
#include "app/view/apps/admin/legal_document_dialogs.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "tests/support/destroy_watch.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/window_sizes.h"

namespace {

using test::ok;

quenlo::LegalDocumentItem item(std::string id, std::string kind, std::string status, std::string title,
                               bool file, bool signature) {
  quenlo::LegalDocumentItem d;
  d.set_id(std::move(id));
  d.set_kind(std::move(kind));
  d.set_status(std::move(status));
  d.set_title(std::move(title));
  d.set_version("2026.1");
  d.set_has_file(file);
  d.set_has_signature(signature);
  return d;
}

quenlo::LegalDocumentItem item(std::string id, std::string kind, std::string status, std::string title,
                               bool file) {
  return item(std::move(id), std::move(kind), std::move(status), std::move(title), file, file);
}

std::string read_command(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  return out;
}

// The documents as the server holds them; the responders run on the
// server's threads.
struct ServerDocuments {
  std::mutex mutex;
  std::vector<quenlo::LegalDocumentItem> documents{
      item("d-offer", "offer", "current", "Public offer <b>2026</b>", true)};
  std::vector<quenlo::UploadLegalDocumentRequest> uploads;
  std::string archive;
};

class LegalBundlesInTheApp : public test::AdminInAppTest {
 protected:
  LegalBundlesInTheApp() {
    window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
    server.respond("/quenlo.LegalService/ListLegalDocuments", [this](const test::CapturedCall&) {
      std::lock_guard lock(state->mutex);
      quenlo::ListLegalDocumentsResponse answer;
      for (const auto& d : state->documents) *answer.add_items() = d;
      return ok(answer);
    });
    server.respond("/quenlo.LegalService/UploadLegalDocument", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::UploadLegalDocumentRequest>();
      std::lock_guard lock(state->mutex);
      state->uploads.push_back(request);
      // One draft per kind: a saved source replaces the draft's text.
      auto draft = item(request.kind() + "-draft", request.kind(), "draft", "", false);
      if (std::none_of(state->documents.begin(), state->documents.end(),
                       [&draft](const auto& d) { return d.id() == draft.id(); }))
        state->documents.push_back(draft);
      return ok(draft);
    });
    server.respond("/quenlo.LegalService/DownloadLegalDocument", [this](const test::CapturedCall& call) {
      const auto id = call.request<quenlo::DownloadLegalFileRequest>().id();
      std::lock_guard lock(state->mutex);
      quenlo::LegalFileResponse file;
      if (id == "d-offer:archive") {
        file.set_filename("../../.config/offer\u202E.zip");
        file.set_data(state->archive);
      } else if (id == "d-offer") {
        file.set_filename("offer.pdf");
        file.set_data("%PDF-1.4\n%%EOF\n");
      } else {
        file.set_filename("source.md");
        file.set_data("# Offer\n\nThe old text.");
      }
      return ok(file);
    });
  }

  // A tap on the card of `id`, where its heading stands.
  static bool tap_card(app::LegalBundleListScreen& screen, const std::string& id) {
    auto* card = screen.card(id);
    if (!card || !card->get_mapped()) return false;
    test::click_center(card->heading());
    return true;
  }
  static std::size_t index_of(const app::LegalBundleListScreen& screen, const std::string& id) {
    const auto& cards = screen.cards();
    for (std::size_t i = 0; i < cards.size(); ++i)
      if (cards[i]->document().id == id) return i;
    return cards.size();
  }

  std::vector<quenlo::UploadLegalDocumentRequest> uploads() {
    std::lock_guard lock(state->mutex);
    return state->uploads;
  }

  // The date picker's own choice taken as the draft's effective date.
  bool choose_effective_date(app::LegalDocumentDetailsContent& details) {
    test::click_button(*details.date_button());
    if (!top_dialog<app::AppDatePicker>()) return false;
    auto* ok_date = top_button(app::tr("OK"));
    if (!ok_date) return false;
    test::click_button(*ok_date);
    return test::run_until([&] { return details.effective_at().has_value(); });
  }

  std::shared_ptr<ServerDocuments> state = std::make_shared<ServerDocuments>();
};

TEST_F(LegalBundlesInTheApp, ForkEditSaveDownloadAndWriteANewDraft) {
  std::ofstream(dir / "offer.md") << "# Offer\n";
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && zip -q offer.zip offer.md").c_str()), 0);
  {
    std::ifstream in(dir / "offer.zip", std::ios::binary);
    state->archive.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto* screen = sign_in_and_open<app::LegalBundleListScreen>("/app/admin/legal-bundles");
  ASSERT_NE(screen, nullptr) << route();
  const auto cards = [&] { return screen->cards().size(); };
  ASSERT_TRUE(test::run_until([&] { return cards() == 1u && screen->cards()[0]->get_mapped(); }));
  // The server's title is plain text.
  EXPECT_EQ(screen->card("d-offer")->heading().get_text(), "Public offer <b>2026</b>");
  ASSERT_EQ(screen->kind_headings().size(), 1u);
  EXPECT_EQ(screen->kind_headings()[0]->get_text(), app::legal_kind_label("offer"));
  painted_twice();

  // The next version, from the card.
  test::click_button(screen->card("d-offer")->copy_chip());
  ASSERT_TRUE(test::run_until([&] { return cards() == 2u && !screen->controller().busy(); }));
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].version(), "d-offer");
  EXPECT_EQ(uploads()[0].filename(), "fork");

  // The draft opens with its source; the text is edited in the Markdown
  // editor, the date chosen, and sign-and-publish saves it first.
  painted_twice();
  ASSERT_TRUE(tap_card(*screen, "offer-draft"));
  auto* details = top_dialog<app::LegalDocumentDetailsContent>();
  ASSERT_NE(details, nullptr);
  ASSERT_TRUE(test::run_until([&] { return details->source().text() == "# Offer\n\nThe old text."; }));
  ASSERT_NE(details->source_field(), nullptr);
  details->source_field()->open();
  auto* editor = top_dialog<app::MarkdownEditorDialog>();
  ASSERT_NE(editor, nullptr);
  editor->buffer()->set_text("# Offer\n\nThe new text.  ");
  test::click_button(*editor->save_button());
  ASSERT_TRUE(test::run_until([&] { return details->source().text() == "# Offer\n\nThe new text.  "; }));
  // Without a date publishing is refused before anything is sent.
  test::click_button(*details->publish_button());
  EXPECT_TRUE(shows_notice("Fill in the required fields correctly."));
  EXPECT_EQ(uploads().size(), 1u);
  notices().clear();
  painted_twice();
  ASSERT_TRUE(choose_effective_date(*details));
  painted_twice();
  test::click_button(*details->publish_button());
  EXPECT_TRUE(shows_notice(app::LegalBundleListController::kSigningUnavailable));
  ASSERT_TRUE(test::run_until([&] { return !details->busy(); }));
  ASSERT_EQ(uploads().size(), 2u);
  EXPECT_EQ(uploads()[1].kind(), "offer");
  EXPECT_EQ(uploads()[1].filename(), "");
  EXPECT_EQ(uploads()[1].data(), "# Offer\n\nThe new text.");
  // Refused signing keeps the dialog open.
  ASSERT_EQ(on_top<app::LegalDocumentDetailsContent>(), details);
  painted_twice();
  test::save_png(window, "legal_document_details");
  test::click_button(on_top<app::FormModalTemplate>()->close_button());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));

  // The signed archive, saved under a safe base name and read back.
  const auto saved_to = dir / "saved.zip";
  plugins.files->saves.push_back({saved_to.string(), std::nullopt});
  painted_twice();
  test::click_button(screen->card("d-offer")->download_chip());
  ASSERT_TRUE(test::run_until([&] { return plugins.files->save_requests.size() == 1; }));
  const auto& request = plugins.files->save_requests[0];
  EXPECT_EQ(request.options.suggested_name, "offer.zip");
  std::ofstream(saved_to, std::ios::binary)
      .write(reinterpret_cast<const char*>(request.bytes.data()),
             static_cast<std::streamsize>(request.bytes.size()));
  EXPECT_EQ(read_command("unzip -p '" + saved_to.string() + "' offer.md"), "# Offer\n");

  // A document with a file opens its PDF; the heading names the file.
  painted_twice();
  ASSERT_TRUE(tap_card(*screen, "d-offer"));
  app::DocumentPreviewDialogContent* preview = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    preview = on_top<app::DocumentPreviewDialogContent>();
    return preview && !preview->controller().loading();
  }));
  EXPECT_EQ(preview->controller().file_name(), "Public offer <b>2026</b>.pdf");
  EXPECT_EQ(last_request<quenlo::DownloadLegalFileRequest>("/quenlo.LegalService/DownloadLegalDocument").id(),
            "d-offer");
  test::press_key(window, GDK_KEY_Escape);
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));

  // A new draft of another kind: an empty text is refused, the kind stays
  // chosen when its box is cleared, the text is saved trimmed.
  painted_twice();
  test::click_button(screen->create_button());
  auto* upload = top_dialog<app::LegalDocumentUploadContent>();
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(upload->kind(), "offer");
  upload->kind_box(2).tap();
  upload->kind_box(2).tap();
  EXPECT_EQ(upload->kind(), "pdn");
  EXPECT_FALSE(upload->kind_box(0).value());
  test::click_button(upload->save_button());
  EXPECT_TRUE(shows_notice("Fill in the required fields correctly."));
  EXPECT_EQ(uploads().size(), 2u);
  upload->source().set_text("  # Personal data\n");
  painted_twice();
  test::save_png(window, "legal_document_upload");
  test::click_button(upload->save_button());
  ASSERT_TRUE(test::run_until(
      [&] { return layer().empty() && cards() == 3u && index_of(*screen, "pdn-draft") == 2; }));
  ASSERT_EQ(uploads().size(), 3u);
  EXPECT_EQ(uploads()[2].kind(), "pdn");
  EXPECT_EQ(uploads()[2].data(), "# Personal data");
  painted_twice();
  test::save_png(window, "legal_bundles_list");
  expect_no_not_found();
}

// The draft's dialog closed with Escape while its source is being saved:
// the save and the publishing are one operation of the screen's controller,
// so the publishing step still comes, and its word is told.
TEST_F(LegalBundlesInTheApp, ADraftsDialogClosedWhileItIsSavedStillPublishes) {
  state->documents.push_back(item("offer-draft", "offer", "draft", "", false));
  auto* screen = sign_in_and_open<app::LegalBundleListScreen>("/app/admin/legal-bundles");
  ASSERT_NE(screen, nullptr) << route();
  ASSERT_TRUE(
      test::run_until([&] { return screen->cards().size() == 2u && screen->cards()[1]->get_mapped(); }));
  painted_twice();
  ASSERT_TRUE(tap_card(*screen, "offer-draft"));
  auto* details = top_dialog<app::LegalDocumentDetailsContent>();
  ASSERT_NE(details, nullptr);
  ASSERT_TRUE(test::run_until([&] { return details->source().text() == "# Offer\n\nThe old text."; }));
  painted_twice();
  ASSERT_TRUE(choose_effective_date(*details));
  server.hold("/quenlo.LegalService/UploadLegalDocument");
  painted_twice();
  test::click_button(*details->publish_button());
  ASSERT_TRUE(test::run_until([&] { return server.held("/quenlo.LegalService/UploadLegalDocument") == 1u; }));
  const test::DestroyWatch dialog(*details);
  test::press_key(window, GDK_KEY_Escape);
  // The dialog and its own tasks are gone before the answer comes.
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && dialog.gone(); }));
  server.release("/quenlo.LegalService/UploadLegalDocument");
  EXPECT_TRUE(shows_notice(app::LegalBundleListController::kSigningUnavailable))
      << "the publishing step never came";
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].data(), "# Offer\n\nThe old text.");
  expect_no_not_found();
}

// The documents as the administrator sees them, in English and Russian:
// kind groups in their order under their labels, a card per document with
// what it allows, the document in force framed and marked green, 40×40
// chips; while an action runs no card or chip answers, the header's and the
// floating button do; an empty list says so.
TEST_F(LegalBundlesInTheApp, DocumentsStandAsCardsGroupedByKind) {
  state->documents = {item("t1", "tariffs", "current", "Tariffs 2026", true),
                      item("c1", "cookie", "archived", "", false),
                      item("o1", "offer", "draft", "Offer draft", false),
                      item("o2", "offer", "draft", "Offer with file", true, false),
                      item("x1", "zz-kind", "scheduled", "Other", true, false)};
  auto* screen = sign_in_and_open<app::LegalBundleListScreen>("/app/admin/legal-bundles");
  ASSERT_NE(screen, nullptr) << route();
  ASSERT_TRUE(
      test::run_until([&] { return screen->cards().size() == 5u && screen->cards()[0]->get_mapped(); }));
  const struct Expected {
    const char* id;
    bool opens;
    bool copy;
    bool download;
  } expected[] = {{"o1", true, false, false},
                  {"o2", true, false, false},
                  {"t1", true, true, true},
                  {"c1", false, true, false},
                  {"x1", true, true, false}};
  for (const char* language : {"en", "ru"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(switch_language(language));
    ASSERT_TRUE(test::run_until([&] {
      return screen->kind_headings().size() == 4u &&
             screen->kind_headings()[0]->get_text() == app::legal_kind_label("offer") &&
             screen->cards()[0]->get_mapped() && test::shows_text(*screen, app::tr("admin_legal_bundles"));
    }));
    painted_twice();
    std::vector<std::string> headings;
    for (auto* h : screen->kind_headings()) headings.push_back(h->get_text());
    EXPECT_EQ(headings,
              (std::vector<std::string>{app::legal_kind_label("offer"), app::legal_kind_label("tariffs"),
                                        app::legal_kind_label("cookie"), "zz-kind"}));
    EXPECT_EQ(screen->kind_headings()[0]->options().font_weight, 700);
    ASSERT_EQ(screen->cards().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      const Expected& e = expected[i];
      SCOPED_TRACE(e.id);
      auto& card = *screen->cards()[i];
      EXPECT_EQ(card.document().id, e.id);
      EXPECT_EQ(card.opens(), e.opens);
      EXPECT_EQ(card.copy_chip().get_sensitive(), e.copy);
      EXPECT_EQ(card.download_chip().get_sensitive(), e.download);
      EXPECT_TRUE(card.delete_chip().get_sensitive());
      EXPECT_EQ(card.copy_chip().get_tooltip_text(), app::tr("admin_legal_copy"));
      EXPECT_EQ(card.download_chip().get_tooltip_text(), app::tr("admin_legal_download_archive"));
      EXPECT_EQ(card.delete_chip().get_tooltip_text(), app::tr("delete"));
      for (app::LegalActionChip* chip : {&card.copy_chip(), &card.download_chip(), &card.delete_chip()}) {
        EXPECT_EQ(chip->get_allocated_width(), 40);
        EXPECT_EQ(chip->get_allocated_height(), 40);
      }
      // Only the document in force is framed, and only its state is green.
      const bool current = std::string(e.id) == "t1";
      EXPECT_EQ(card.options().border.value_or(""), current ? "1.5px solid #2E7D32" : "");
      std::vector<std::string> green;
      for (auto* m : card.meta_items())
        if (m->options().color == std::optional<app::CssColor>("#2E7D32")) green.push_back(m->get_text());
      EXPECT_EQ(green, current ? std::vector<std::string>{app::tr("admin_legal_current")}
                               : std::vector<std::string>{});
    }
    // Without a title the kind's label heads the card.
    EXPECT_EQ(screen->card("c1")->heading().get_text(), app::legal_kind_label("cookie"));
    painted_twice();
    test::save_png(window, std::string("legal_bundles_cards_") + language);
  }

  // While the next version is being made nothing else can be started.
  server.hold("/quenlo.LegalService/UploadLegalDocument");
  test::click_button(screen->card("t1")->copy_chip());
  ASSERT_TRUE(test::run_until([&] { return server.held("/quenlo.LegalService/UploadLegalDocument") == 1u; }));
  ASSERT_TRUE(test::run_until([&] { return screen->controller().busy(); }));
  for (auto* card : screen->cards()) {
    SCOPED_TRACE(card->document().id);
    EXPECT_FALSE(card->opens());
    EXPECT_FALSE(card->copy_chip().get_sensitive());
    EXPECT_FALSE(card->download_chip().get_sensitive());
    EXPECT_FALSE(card->delete_chip().get_sensitive());
  }
  EXPECT_TRUE(screen->refresh_button().get_sensitive());
  EXPECT_TRUE(screen->create_button().get_sensitive());
  server.release("/quenlo.LegalService/UploadLegalDocument");
  ASSERT_TRUE(test::run_until([&] { return !screen->controller().busy(); }));

  // An empty list says so once it is read.
  {
    std::lock_guard lock(state->mutex);
    state->documents.clear();
  }
  test::click_button(screen->refresh_button());
  ASSERT_TRUE(test::run_until([&] { return screen->cards().empty() && screen->empty_text().get_visible(); }));
  EXPECT_EQ(screen->empty_text().get_text(), app::tr("no_data"));
  EXPECT_FALSE(screen->spinner().get_visible());
  expect_no_not_found();
}

}  // namespace
