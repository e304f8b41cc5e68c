// The documents dialog against the stand-in server, driven as a user would:
// upload several files (one past the size limit), rename, download all as
// one ZIP read back with unzip, and delete a document linked to two records.
#include "app/helpers/widgets/documents/documents_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "quenlo/documents.pb.h"
#include "tests/ui/documents/documents_fixture.h"
#include "tests/unit/archive/archive_fixtures.h"

namespace {

using app::FileBytes;
using app::PickedFileBytes;

class DocumentsDialogInWindow : public test::DocumentsViewsTest {
 protected:
  DocumentsDialogInWindow() { serve_documents(); }

  app::DocumentsDialogEnvironment environment() {
    app::DocumentsDialogEnvironment env;
    env.use_cases = [this]() -> app::DocumentsUseCases& { return documents; };
    // As with saving below, a plain lambda hands this to a static coroutine, so the running task
    // depends on its own copied parameter and not on the lambda's captures.
    env.pick_files = [this] { return next_pick(this); };
    env.save = [this](std::string name, app::SharedBytes bytes) {
      return record_save(this, std::move(name), std::move(bytes));
    };
    // Read at the time the dialog asks, so a test sets the member before opening the dialog.
    env.can_attach = [this] { return can_attach; };
    env.show_error = [this](std::exception_ptr, std::string fallback) { errors.push_back(fallback); };
    env.show_info = [this](std::string text) { infos.push_back(text); };
    env.text = [](std::string_view key) { return app::tr(app::TrKey(key)); };
    return env;
  }
  // Each opening of the chooser takes the first prepared list and removes it. With none left it
  // yields an empty list.
  static app::Task<std::vector<PickedFileBytes>> next_pick(DocumentsDialogInWindow* self) {
    std::vector<PickedFileBytes> files;
    if (!self->picks.empty()) {
      files = std::move(self->picks.front());
      self->picks.erase(self->picks.begin());
    }
    co_return files;
  }
  static app::Task<bool> record_save(DocumentsDialogInWindow* self, std::string name,
                                     app::SharedBytes bytes) {
    self->saves.emplace_back(std::move(name), std::move(bytes));
    co_return true;
  }

  // Searches only the topmost dialog, so the result is null while a rename or a confirmation lies
  // over the documents dialog, and also when no dialog is open.
  app::DocumentsDialogContent* content() {
    if (!top()) return nullptr;
    auto found = test::find_all<app::DocumentsDialogContent>(*top());
    return found.empty() ? nullptr : found.front();
  }
  // The dialog, loaded and settled.
  app::DocumentsDialogContent& dialog() {
    app::DocumentsDialogContent* c = nullptr;
    // A pending rebuild replaces the tiles and buttons, so the dialog counts as ready only once
    // that is over. Tests call this again for each step and do not hold on to widgets from before
    // a change.
    EXPECT_TRUE(test::run_until([&] {
      c = content();
      return c && !c->controller().loading() && !c->rebuild_pending();
    }));
    return *c;
  }
  // Tests the given condition only when the documents dialog is on top again, nothing is running
  // and no rebuild is due. Waiting on the condition alone could return while the old tiles are
  // still in place.
  bool settled(const std::function<bool(app::DocumentsDialogContent&)>& done) {
    return test::run_until([&] {
      auto* c = content();
      return c && !c->rebuild_pending() && !c->controller().busy() && done(*c);
    });
  }
  std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const auto& d : dialog().controller().documents()) names.push_back(d.filename);
    return names;
  }

  bool can_attach = true;
  // One entry for each opening of the chooser; an entry may hold several files.
  std::vector<std::vector<PickedFileBytes>> picks;
  std::vector<std::pair<std::string, app::SharedBytes>> saves;
  std::vector<std::string> errors;
  std::vector<std::string> infos;
};

FileBytes bytes_of(const std::string& s) {
  return FileBytes(s.begin(), s.end());
}

TEST_F(DocumentsDialogInWindow, UploadsRenamesDownloadsAllAndDeletesForABoundRecord) {
  // The first stored document gets the id "d1", which the check after the delete relies on. Of its
  // two links, only the stock_journal one belongs to the record opened here.
  put_document("act.pdf", "%PDF-act", {{"stock_journal", "j1"}, {"supply_plan", "p9"}});
  app::DocumentsDialogArgs args;
  args.entity_type = "stock_journal";
  args.entity_id = "j1";
  args.product_model = "  M-6 ";
  test::DialogResult<std::vector<std::string>> result;
  // The dialog runs on in the background, and result is filled only when it closes.
  start(app::show_documents_dialog(page_label_, args, environment()), result);
  EXPECT_EQ(listed_names(), std::vector<std::string>{"act.pdf"});

  // Three files, the second past 25 MiB (refused by the pick before it was
  // read): the others are uploaded with the note, the refusal is told.
  picks.push_back(
      {{bytes_of("first"), "scan one.png"}, {{}, "huge.bin", true}, {bytes_of("third"), "notes.txt"}});
  // The blanks around the note are there to be trimmed: the store is expected to hold "signed".
  dialog().note_field()->controller()->set_text("  signed  ");
  press(dialog().add_button());
  // Three are the stored document and the two accepted files.
  ASSERT_TRUE(settled([](auto& c) { return c.controller().documents().size() == 3; }));
  EXPECT_EQ(listed_names(), (std::vector<std::string>{"act.pdf", "scan one.png", "notes.txt"}));
  EXPECT_EQ(infos, std::vector<std::string>{app::tr("ws_document_uploaded")});
  EXPECT_EQ(errors, std::vector<std::string>{"common.payload_too_large"});
  // One call for each accepted file. The refused one must not reach the server.
  EXPECT_EQ(calls_to("/quenlo.DocumentsService/Upload"), 2u);
  {
    std::lock_guard lock(store->mutex);
    for (const auto& [id, d] : store->documents) {
      if (d.filename == "notes.txt") {
        EXPECT_EQ(d.note, "signed");
        EXPECT_EQ(d.links, (std::vector<std::pair<std::string, std::string>>{{"stock_journal", "j1"}}));
      }
    }
  }
  // The note belongs to one upload only, so the field is emptied once that has gone through.
  EXPECT_EQ(dialog().note_field()->controller()->text(), "");
  screenshot("documents_dialog_bound");

  // Rename "notes.txt": another extension is refused in the dialog, the stem is sent.
  press(dialog().tiles()[2].rename);
  app::QuenloTextField* field = nullptr;
  // The rename field lies in a dialog of its own that takes time to appear, so it is searched for
  // in the top card until it is mapped.
  ASSERT_TRUE(test::run_until([&] {
    auto fields = test::find_all<app::QuenloTextField>(card());
    field = fields.empty() ? nullptr : fields.front();
    return field && field->get_mapped();
  }));
  EXPECT_EQ(field->text(), "notes");
  field->controller()->set_text("minutes.docx");
  enter();
  ASSERT_TRUE(test::run_until([&] { return field->error().has_value(); }));
  // The same extension in other letter case is accepted and cut off. Only "minutes" is sent, and
  // the stored extension stays, which gives "minutes.txt".
  field->controller()->set_text("minutes.TXT");
  enter();
  ASSERT_TRUE(settled([](auto& c) { return c.controller().documents()[2].filename == "minutes.txt"; }));
  // Looks at the latest call of all, so it expects no other request to follow the rename.
  EXPECT_EQ(server.calls().back().request<quenlo::UpdateDocumentFilenameRequest>().filename(), "minutes");

  // Download all: one ZIP with every file, read back with unzip.
  press(&dialog().download_all_button());
  ASSERT_TRUE(test::run_until([&] { return saves.size() == 1; }));
  EXPECT_EQ(saves[0].first, app::tr("ws_document_archive_filename"));
  archive_test::write_file(dir.path() / "all.zip", saves[0].second.to_vector());
  // A separate program unpacks the archive, so a mistake shared by the application's own writer
  // and reader could not hide. The machine running the tests needs unzip.
  ASSERT_TRUE(archive_test::run({"unzip", "-q", "all.zip", "-d", "out"}, dir.path()));
  EXPECT_EQ(archive_test::to_string(archive_test::read_file(dir.path() / "out" / "act.pdf")), "%PDF-act");
  EXPECT_EQ(archive_test::to_string(archive_test::read_file(dir.path() / "out" / "scan one.png")), "first");
  EXPECT_EQ(archive_test::to_string(archive_test::read_file(dir.path() / "out" / "minutes.txt")), "third");

  // Delete "act.pdf", linked to two records: both links go, then the document.
  press(dialog().tiles()[0].remove);
  // Two layers are the documents dialog and the confirmation over it. From here on, the card is
  // the confirmation's.
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 2; }));
  auto buttons = test::find_all<app::FormTextActionButton>(card());
  ASSERT_FALSE(buttons.empty());
  press(buttons.front());  // the confirmation's delete
  ASSERT_TRUE(settled([](auto& c) { return c.controller().documents().size() == 2; }));
  // One call for each link, including the supply_plan one that this dialog was not opened for.
  EXPECT_EQ(calls_to("/quenlo.DocumentsService/Unlink"), 2u);
  EXPECT_EQ(calls_to("/quenlo.DocumentsService/Delete"), 1u);
  {
    std::lock_guard lock(store->mutex);
    EXPECT_EQ(store->documents.count("d1"), 0u);
  }
  EXPECT_EQ(infos.back(), app::tr("ws_document_deleted"));

  // Closing without "continue" gives the listed ids.
  press(&dialog().cancel_button());
  // The result is there only after the dialog's task has ended, so that is awaited before the
  // value is read.
  ASSERT_TRUE(finish(result));
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.value->size(), 2u);
}

TEST_F(DocumentsDialogInWindow, DraftModeFetchesTrimmedIdsAndContinueHandsThemBack) {
  const std::string a = put_document("a.pdf", "A", {});
  const std::string b = put_document("b.xlsx", "B", {});
  // An entity id of blanks is no record: draft mode.
  app::DocumentsDialogArgs args;
  args.entity_type = "stock_journal";
  args.entity_id = "  ";
  // Ids are trimmed and empty ones dropped, so these three entries fetch two documents.
  args.initial_document_ids = {"  " + a + " ", "", b};
  args.show_continue = true;
  test::DialogResult<std::vector<std::string>> result;
  start(app::show_documents_dialog(page_label_, args, environment()), result);
  EXPECT_FALSE(dialog().controller().bound());
  EXPECT_EQ(listed_names(), (std::vector<std::string>{"a.pdf", "b.xlsx"}));
  picks.push_back({{bytes_of("c"), "c.txt"}});
  press(dialog().add_button());
  ASSERT_TRUE(settled([](auto& c) { return c.controller().documents().size() == 3; }));
  {
    std::lock_guard lock(store->mutex);
    EXPECT_TRUE(store->documents["d3"].links.empty());  // uploaded without a link
  }
  press(dialog().continue_button());
  ASSERT_TRUE(finish(result));
  // The ids come back trimmed and in listed order, the given ones first and the upload after them.
  EXPECT_EQ(result.value, (std::vector<std::string>{a, b, "d3"}));
}

TEST_F(DocumentsDialogInWindow, WithoutTheManagerRoleOnlyPreviewAndDownloadAreOffered) {
  // Has to be set before the dialog opens, since it decides which controls are built.
  can_attach = false;
  put_document("act.pdf", "%PDF", {{"stock_journal", "j1"}});
  app::DocumentsDialogArgs args;
  args.entity_type = "stock_journal";
  args.entity_id = "j1";
  args.show_continue = true;
  test::DialogResult<std::vector<std::string>> result;
  start(app::show_documents_dialog(page_label_, args, environment()), result);
  auto& d = dialog();
  EXPECT_EQ(d.add_button(), nullptr);
  // The note field may be missing or merely hidden; either will do.
  EXPECT_FALSE(d.note_field() && d.note_field()->get_mapped());
  ASSERT_EQ(d.tiles().size(), 1u);
  // A null pointer in a tile means that the action is not offered there.
  EXPECT_NE(d.tiles()[0].preview, nullptr);
  EXPECT_NE(d.tiles()[0].download, nullptr);
  EXPECT_EQ(d.tiles()[0].rename, nullptr);
  EXPECT_EQ(d.tiles()[0].remove, nullptr);
  // Cancel with show_continue gives nothing.
  press(&d.cancel_button());
  ASSERT_TRUE(finish(result));
  EXPECT_FALSE(result.value.has_value());
}

TEST(DocumentIds, AnEmptyListIsSentAsNoField) {
  // An empty list becomes no value at all, which differs from a value that holds an empty list.
  EXPECT_EQ(app::document_ids_or_null({}), std::nullopt);
  EXPECT_EQ(app::document_ids_or_null({"a"}), std::vector<std::string>{"a"});
}

TEST(DocumentsDialogTitle, BaseAndProductLabel) {
  app::DocumentsDialogArgs args;
  EXPECT_EQ(app::documents_dialog_title(args, "Documents"), "Documents");
  args.product_name = "Bolt";
  // A blank article counts as none, so the label falls back to the product's name.
  args.product_article = " ";
  EXPECT_EQ(app::documents_dialog_title(args, "Documents"), "Documents \u2014 Bolt");
  // A real article wins over the name, which is still set to "Bolt", and the title given next
  // replaces the base text.
  args.product_article = "A-1";
  args.title = "Import";
  EXPECT_EQ(app::documents_dialog_title(args, "Documents"), "Import \u2014 A-1");
}

}  // namespace
