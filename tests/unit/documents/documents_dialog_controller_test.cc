// The documents dialog's state without a display: "download all" packs the
// record's documents into one ZIP off the main loop.
#include "app/controller/documents/documents_dialog_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/domain/repositories/documents_repository.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "tests/support/main_loop.h"

namespace {

// The record's documents, each downloaded as its bytes; the rest is not used.
class StoredDocuments final : public app::DocumentsRepository {
 public:
  // The entity arguments are ignored, and the map hands the documents out sorted by id, so the
  // list always runs doc0, doc1, doc2.
  app::Task<std::vector<app::Document>> list_by_entity(std::string, std::string) override {
    std::vector<app::Document> docs;
    for (const auto& [id, bytes] : contents) {
      app::Document d;
      d.id = id;
      d.filename = id + ".bin";
      docs.push_back(std::move(d));
    }
    co_return docs;
  }
  // The hook runs before the bytes are handed over; an id that is not in contents makes at() throw
  // out_of_range.
  app::Task<app::DocumentContent> download(std::string id) override {
    if (on_download) on_download();
    co_return app::DocumentContent{contents.at(id)};
  }
  app::Task<app::Document> get_document(std::string id) override {
    app::Document d;
    d.id = std::move(id);
    co_return d;
  }
  // The hook comes before the refusal, so a test can close the dialog while the request is open
  // and then let either outcome arrive. The rename and delete fakes keep the same order.
  app::Task<app::Document> upload(app::DocumentUpload upload) override {
    if (on_change) on_change();
    if (refuse) throw std::runtime_error("refused");
    app::Document d;
    d.id = "new";
    d.filename = upload.filename;
    co_return d;
  }
  app::Task<app::Document> update_filename(std::string stem, std::string id) override {
    if (on_change) on_change();
    if (refuse) throw std::runtime_error("refused");
    app::Document d;
    d.id = std::move(id);
    d.filename = stem + ".bin";
    co_return d;
  }
  app::Task<void> unlink(std::string, std::string, std::string) override { co_return; }
  app::Task<std::string> delete_document(std::string) override {
    if (on_change) on_change();
    if (refuse) throw std::runtime_error("refused");
    co_return std::string();
  }

  std::map<std::string, std::vector<std::uint8_t>> contents;
  std::function<void()> on_download;
  // Each change as it is sent (the dialog may close meanwhile).
  std::function<void()> on_change;
  // Makes upload, rename and delete throw once their hook has run; listing and downloading still
  // work, so a refused test can load first.
  bool refuse = false;
};

// Bytes that deflate poorly, so packing them takes a while.
std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> out(size);
  for (auto& b : out) {
    // A linear congruential step that relies on unsigned wrap-around. The top byte is taken
    // because the low bits of such a generator repeat after a short period, which would give
    // deflate something to compress. The same seed always gives the same bytes.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

// Ticks of the main loop serve as the clock here: the count is noted at the last download and
// again at the save, and the packing lies between the two. Packing that held the loop would let no
// tick through.
TEST(DocumentsDialogState, DownloadAllPacksLargeFilesWhileTheMainLoopTurns) {
  StoredDocuments repo;
  app::DocumentsUseCases use_cases{repo};
  for (std::uint32_t i = 0; i < 3; ++i)
    repo.contents["doc" + std::to_string(i)] = noise(8 * 1024 * 1024, i + 1);
  test::MainLoopTicks ticks;
  // Both start at -1, which no real count gives, so a save that never happened is told apart from
  // one at tick 0.
  int ticks_at_last_download = -1;
  int ticks_at_save = -1;
  std::size_t saved_size = 0;
  // Each download overwrites the value, so the last of the three remains.
  repo.on_download = [&] { ticks_at_last_download = ticks.count(); };
  app::DocumentsDialogEnvironment env;
  env.use_cases = [&]() -> app::DocumentsUseCases& { return use_cases; };
  // A plain lambda, not a coroutine: it notes the tick and size at the moment of the call. The
  // task comes from an inner lambda without captures, whose parameter is copied into the coroutine
  // frame, so the task needs nothing from a closure that may already be gone.
  env.save = [&](std::string, app::SharedBytes bytes) -> app::Task<bool> {
    ticks_at_save = ticks.count();
    saved_size = bytes.size();
    return [](bool saved) -> app::Task<bool> { co_return saved; }(true);
  };
  env.can_attach = [] { return true; };
  std::vector<std::string> errors;
  env.show_error = [&](std::exception_ptr, std::string key) { errors.push_back(key); };
  env.show_info = [](std::string) {};
  // Returning the key as its own text keeps the test free of translations.
  env.text = [](std::string_view key) { return std::string(key); };
  app::DocumentsDialogArgs args;
  args.entity_type = "stock_journal";
  args.entity_id = "j1";
  app::DocumentsDialogController controller(args, env);
  test::run_task(controller.load());
  ASSERT_EQ(controller.documents().size(), 3u);

  test::run_task(controller.download_all(), std::chrono::seconds(120));
  EXPECT_TRUE(errors.empty());
  ASSERT_GE(ticks_at_save, 0) << "nothing was saved";
  // Three files of 8 MiB are 25,165,824 bytes. Stored noise plus the ZIP headers must exceed that,
  // so a smaller result means that a file is missing or cut short.
  EXPECT_GT(saved_size, 3u * 8 * 1024 * 1024) << "noise does not shrink";
  // Strictly greater: equal counts would mean that the loop stood still from the last download to
  // the save.
  EXPECT_GT(ticks_at_save, ticks_at_last_download) << "the ZIP was packed on the UI thread";
  EXPECT_FALSE(controller.downloading_all());
}

// An attach, rename or delete answered tells the list the dialog was opened
// from, also once the dialog has closed (the user moved on meanwhile); a
// refused one does not.
TEST(DocumentsDialogState, EachAnsweredChangeTellsTheListItWasOpenedFromEvenOnceClosed) {
  // All four pairs of refused and closed run with a fresh repository and controller, so nothing
  // carries over from one to the next.
  for (const bool refused : {false, true}) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(refused ? "refused" : "answered") + (closed ? ", the dialog closed" : ""));
      StoredDocuments repo;
      repo.contents["doc0"] = {1, 2, 3};
      repo.contents["doc1"] = {4, 5, 6};
      app::DocumentsUseCases use_cases{repo};
      app::DocumentsDialogEnvironment env;
      env.use_cases = [&]() -> app::DocumentsUseCases& { return use_cases; };
      env.pick_files = []() -> app::Task<std::vector<app::PickedFileBytes>> {
        std::vector<app::PickedFileBytes> files(1);
        files[0].filename = "act.pdf";
        co_return files;
      };
      env.can_attach = [] { return true; };
      env.show_error = [](std::exception_ptr, std::string) {};
      env.show_info = [](std::string) {};
      env.text = [](std::string_view key) { return std::string(key); };
      app::DocumentsDialogArgs args;
      args.entity_type = "stock_journal";
      args.entity_id = "j1";
      // Counts the calls to args.stored, the callback through which the opener learns of a change.
      int told = 0;
      args.stored = [&told] { ++told; };
      // The controller is declared after the repository, use cases and environment that its
      // callbacks refer to, so it is destroyed before them.
      app::DocumentsDialogController controller(args, env);
      test::run_task(controller.load());
      // Set after loading, so that the refusal meets the changes and not the preparation.
      repo.refuse = refused;
      // Closed while each change is on its way.
      if (closed) repo.on_change = [&controller] { controller.detach(); };
      // One picked file, one rename and one delete make three changes. With closed set, the first
      // of them already detaches the controller, and the other two must still go through and call
      // detach() again.
      test::run_task(controller.attach(""));
      test::run_task(controller.rename("doc0", "act"));
      test::run_task(controller.remove("doc1"));
      // The expected count depends on refused alone: 3 when answered, 0 when refused, whether or
      // not the dialog was closed.
      EXPECT_EQ(told, refused ? 0 : 3);
    }
  }
}

// Closing the dialog while a batch is uploaded stops it: the files not sent
// yet stay unsent and no success is shown; the failure of the upload that
// was running is still told.
TEST(DocumentsDialogState, ClosingTheDialogStopsAnUploadBatch) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the running upload refused" : "the running upload answered");
    StoredDocuments repo;
    app::DocumentsUseCases use_cases{repo};
    app::DocumentsDialogEnvironment env;
    env.use_cases = [&]() -> app::DocumentsUseCases& { return use_cases; };
    env.pick_files = []() -> app::Task<std::vector<app::PickedFileBytes>> {
      // Three files, so that two are still waiting when the first upload closes the dialog.
      std::vector<app::PickedFileBytes> files(3);
      files[0].filename = "a.pdf";
      files[1].filename = "b.pdf";
      files[2].filename = "c.pdf";
      co_return files;
    };
    env.can_attach = [] { return true; };
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    env.show_error = [&](std::exception_ptr, std::string key) { errors.push_back(key); };
    env.show_info = [&](std::string text) { infos.push_back(text); };
    env.text = [](std::string_view key) { return std::string(key); };
    app::DocumentsDialogArgs args;
    args.entity_type = "stock_journal";
    args.entity_id = "j1";
    app::DocumentsDialogController controller(args, env);
    test::run_task(controller.load());
    int uploads = 0;
    repo.refuse = refused;
    // Installed after load() and run inside upload(), before its answer or refusal: the controller
    // is detached with exactly one request under way.
    repo.on_change = [&] {
      ++uploads;
      controller.detach();
    };
    test::run_task(controller.attach(""));
    EXPECT_EQ(uploads, 1) << "the remaining files were still sent";
    // The message is evaluated just when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(infos.empty()) << infos.front();
    // A refusal must be reported once, for the upload that ran; the two unsent files add no errors
    // of their own.
    EXPECT_EQ(errors,
              refused ? std::vector<std::string>{"documents.upload.failed"} : std::vector<std::string>{});
  }
}

}  // namespace
