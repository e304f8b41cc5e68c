// The conversion tool against the stand-in server: the history, an upload
// through the dialog's file chooser and by dropping a file, the conversion,
// downloads of source and result, renaming and deleting.
#include <gtest/gtest.h>

#include <map>

#include "app/controller/appearance.h"
#include "app/controller/apps/tools/ombrel_converter_controller.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/ombrel_use_cases.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/view/apps/tools/ombrel_converter_screen.h"
#include "quenlo/ombrel.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/documents/documents_fixture.h"
#include "tests/ui/window_sizes.h"
#include "tests/unit/archive/archive_fixtures.h"

namespace {

using app::FileBytes;

using test::ok;

// A picked file that reads as the given bytes.
class BytesFile final : public app::PlatformFile {
 public:
  BytesFile(std::string name, FileBytes bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
  std::string name() const override { return name_; }
  std::string uri() const override { return ""; }
  // All three reads hand back the same bytes and ignore the size argument, so a test sees the same
  // content whichever one the controller uses. The bytes are copied out and not moved, so one file
  // can be read more than once.
  app::Task<FileBytes> read_content(std::size_t) override { co_return bytes_; }
  app::Task<FileBytes> read_held(std::size_t) override { co_return bytes_; }
  app::Task<FileBytes> read_stream(std::size_t) override { co_return bytes_; }

 private:
  std::string name_;
  FileBytes bytes_;
};

// State shared by the request handlers and the test bodies, so both take the mutex before touching
// it. The handlers keep the newest item first, and total is counted apart from items: whoever adds
// an item directly must raise total too.
struct ServerConversions {
  std::mutex mutex;
  std::vector<quenlo::OmbrelConversion> items;
  std::int64_t total = 0;
};

// The conversion service over `s`.
void serve_conversions(test::StandInGrpcServer& server, std::shared_ptr<ServerConversions> s) {
  // The expectations pin the one query the tool may send: first page, 20 rows, newest first by
  // creation time. The handler does no sorting or paging itself and replies in stored order, so
  // the order of items is what the client shows. The captured shared pointer keeps the state alive
  // as long as the handler.
  server.respond("/quenlo.OmbrelService/ListConversions", [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::ListOmbrelConversionsRequest>();
    EXPECT_EQ(r.page(), 1);
    EXPECT_EQ(r.limit(), 20);
    EXPECT_EQ(r.sort_by(), "created_at");
    EXPECT_EQ(r.sort_order(), "desc");
    std::lock_guard lock(s->mutex);
    quenlo::OmbrelConversionsListResponse reply;
    for (const auto& c : s->items) *reply.add_conversions() = c;
    reply.set_total(s->total);
    return ok(reply);
  });
  server.respond("/quenlo.OmbrelService/Convert", [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::OmbrelConvertRequest>();
    std::lock_guard lock(s->mutex);
    quenlo::OmbrelConversion c;
    // The id counts the items held at that moment: an empty store gives "c1", a store with one
    // earlier item gives "c2".
    c.set_id("c" + std::to_string(s->items.size() + 1));
    c.set_source_filename(r.filename());
    // The same result name is given for every upload, so a test can tell whether the client
    // proposes this name or one made from the uploaded file.
    c.set_result_filename("result.xlsx");
    c.set_created_at("2026-12-14T10:05:00Z");
    // Goes to the front because the list handler replies in stored order and the client asked for
    // the newest first.
    s->items.insert(s->items.begin(), c);
    ++s->total;
    quenlo::OmbrelConvertResponse reply;
    *reply.mutable_conversion() = c;
    // The uploaded bytes come back behind a fixed prefix, so an upload of "{}" returns
    // "PK-xlsx:{}" and proves that the content made the whole trip.
    reply.set_xlsx_data("PK-xlsx:" + r.data());
    return ok(reply);
  });
  server.respond("/quenlo.OmbrelService/DownloadSource", [](const test::CapturedCall&) {
    quenlo::OmbrelFileResponse reply;
    reply.set_data("{\"a\":1}");
    reply.set_filename("server-name.json");
    return ok(reply);
  });
  server.respond("/quenlo.OmbrelService/DownloadResult", [](const test::CapturedCall&) {
    quenlo::OmbrelFileResponse reply;
    reply.set_data("PK");
    return ok(reply);
  });
  server.respond("/quenlo.OmbrelService/UpdateName", [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::UpdateOmbrelConversionNameRequest>();
    std::lock_guard lock(s->mutex);
    quenlo::OmbrelConversionResponse reply;
    // An id that matches nothing still gets an OK reply, only without a conversion in it.
    for (auto& c : s->items) {
      if (c.id() == r.id()) {
        c.set_name(r.name());
        *reply.mutable_conversion() = c;
      }
    }
    return ok(reply);
  });
  server.respond("/quenlo.OmbrelService/DeleteConversion", [s](const test::CapturedCall& call) {
    const auto id = call.request<quenlo::DeleteOmbrelConversionRequest>().id();
    std::lock_guard lock(s->mutex);
    std::erase_if(s->items, [&](const auto& c) { return c.id() == id; });
    // Lowered on each call, whether or not the id was found, so this count follows the calls and
    // not the size of items.
    --s->total;
    return ok(quenlo::MessageResponse());
  });
}

class ConverterAgainstServer : public test::DocumentsViewsTest {
 protected:
  ConverterAgainstServer() {
    serve_conversions(server, conversions);

    app::OmbrelConverterEnvironment env;
    // The environment reaches the fixture through callbacks that hold this, so the controller must
    // not be used after the fixture is gone.
    env.repository = [this]() -> app::OmbrelRepository& { return ombrel_repo; };
    // Only the fallback text is kept and the exception is dropped. A test that expects no trouble
    // checks that errors stayed empty.
    env.show_error = [this](std::exception_ptr, std::string fallback) { errors.push_back(fallback); };
    controller = std::make_unique<app::OmbrelConverterController>(appearance, env);

    app::PlatformFiles files;
    // The lambda passes this to a static coroutine and is not a coroutine itself. Parameters are
    // copied into the coroutine's frame, whereas the captures of a lambda coroutine live in the
    // lambda object and would dangle if that went away before the task finished.
    files.pick = [this](app::PickFilesOptions options) { return pick(this, std::move(options)); };
    files.save = [this](std::string name, std::string, app::SharedBytes bytes) {
      return save(this, std::move(name), bytes.to_vector());
    };
    // The factory captures a copy of files, since the local is gone by the time the service is
    // first asked for.
    app::ServiceLocator::instance().register_lazy<app::PlatformFiles>(
        [files] { return std::make_shared<app::PlatformFiles>(files); });
  }
  // The locator is shared by the whole process. Without the reset, the registered functions would
  // keep pointing at this destroyed fixture and a later test could call them.
  ~ConverterAgainstServer() override { app::ServiceLocator::instance().reset(); }

  static app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> pick(ConverterAgainstServer* self,
                                                                         app::PickFilesOptions options) {
    self->pick_options.push_back(options);
    std::vector<std::shared_ptr<app::PlatformFile>> out;
    // The exchange empties next_pick, so a prepared file is handed over once. A further pick, or
    // one with nothing prepared, returns an empty list.
    if (self->next_pick) out.push_back(std::exchange(self->next_pick, nullptr));
    co_return out;
  }
  static app::Task<bool> save(ConverterAgainstServer* self, std::string name, FileBytes bytes) {
    self->saves.emplace_back(std::move(name), std::string(bytes.begin(), bytes.end()));
    co_return true;
  }

  app::AppearanceNotifier appearance;
  std::shared_ptr<ServerConversions> conversions = std::make_shared<ServerConversions>();
  std::unique_ptr<app::OmbrelConverterController> controller;
  std::shared_ptr<app::PlatformFile> next_pick;
  std::vector<app::PickFilesOptions> pick_options;
  std::vector<std::pair<std::string, std::string>> saves;
  std::vector<std::string> errors;
};

TEST_F(ConverterAgainstServer, UploadConvertsSavesAndTheHistoryFollows) {
  test::run_task(controller->load_history());
  EXPECT_TRUE(controller->history().empty());

  // The upload dialog's content: choose a file through the chooser, convert.
  bool converted = false;
  // The page's container takes over the managed widget. The callback writes to a local by
  // reference, which holds because the local lives until the test ends.
  auto* content = Gtk::make_managed<app::OmbrelUploadContent>(*controller, [&] { converted = true; });
  page_.pack_start(*content);
  content->show_all();
  // The name has two dots on purpose: only the last extension may be exchanged, so
  // "Report.2026.json" has to become "Report.2026.xlsx" and not "Report.xlsx".
  next_pick = std::make_shared<BytesFile>("Report.2026.json", app::FileBytes{'{', '}'});
  // Choosing runs as a task in the background, so the name is waited for and not read straight
  // away.
  content->choose_file();
  ASSERT_TRUE(test::run_until([&] { return controller->selected_file_name() == "Report.2026.json"; }));
  EXPECT_EQ(pick_options.back().extensions, std::vector<std::string>{"json"});
  // The button may not exist yet or may not take clicks until the content has been updated for the
  // chosen file, so both are awaited before the click.
  ASSERT_TRUE(test::run_until(
      [&] { return content->convert_button() && test::clickable(*content->convert_button()); }));
  screenshot("converter_upload_chosen");
  test::click_button(*content->convert_button());
  ASSERT_TRUE(test::run_until([&] { return converted; }));

  // The click only ran the callback given above. The conversion is started here by the test, which
  // is why the history below holds one entry and not two.
  auto result = test::run_task(controller->convert());
  ASSERT_TRUE(result);
  EXPECT_EQ(std::string(result->xlsx_data.begin(), result->xlsx_data.end()), "PK-xlsx:{}");
  // The server named it "result.xlsx": the save proposes the upload's name.
  EXPECT_EQ(app::converted_result_name(result->result_filename, "Report.2026.json"), "Report.2026.xlsx");
  // The history is read again in the background after the conversion. Waiting for the size alone
  // could stop while a load is still running, and the checks below would then race with it.
  ASSERT_TRUE(
      test::run_until([&] { return controller->history().size() == 1 && !controller->history_loading(); }));
  EXPECT_EQ(controller->history_total(), 1);
  // No name has been set yet, so the source file's name is shown. After the rename further down,
  // the given name takes its place.
  EXPECT_EQ(app::conversion_display_name(controller->history()[0]), "Report.2026.json");

  // A dropped ".JSON" file is taken; a ".csv" one and all but the first are not.
  archive_test::write_file(dir.path() / "DROP.JSON", std::string("[1]"));
  archive_test::write_file(dir.path() / "data.csv", std::string("a"));
  // The ".csv" file comes first, so the whole drop is ignored although a fitting file follows: the
  // content does not search the list for one it could take.
  content->drop_files({(dir.path() / "data.csv").string(), (dir.path() / "DROP.JSON").string()});
  // There is no event to wait for when nothing should happen, so the loop is pumped for a while to
  // let a wrongly accepted file show itself.
  test::pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(controller->selected_file_name(), "Report.2026.json");
  content->drop_files({(dir.path() / "DROP.JSON").string()});
  ASSERT_TRUE(test::run_until([&] { return controller->selected_file_name() == "DROP.JSON"; }));

  // Downloads, rename and delete.
  const std::string id = controller->history()[0].id;
  // The id was copied out of the history because the delete below empties the list, and the id is
  // needed once more after that.
  auto source = test::run_task(controller->download_source(id));
  ASSERT_TRUE(source);
  // The name in the server's reply wins over the source name known from the history,
  // "Report.2026.json".
  EXPECT_EQ(source->filename, "server-name.json");
  EXPECT_TRUE(test::run_task(controller->update_conversion_name(id, "Q4 report")));
  EXPECT_EQ(app::conversion_display_name(controller->history()[0]), "Q4 report");
  test::run_task(controller->delete_conversion(id));
  EXPECT_TRUE(controller->history().empty());
  EXPECT_EQ(controller->history_total(), 0);
  // Deleting again with nothing left keeps the total at 0.
  test::run_task(controller->delete_conversion(id));
  EXPECT_EQ(controller->history_total(), 0);
  EXPECT_TRUE(errors.empty());
}

// The screen opened while an earlier screen's change still ran read the
// history before that change ended: once it ends (the route's registry calls
// this), the history is read again and shows it.
TEST_F(ConverterAgainstServer, ReadsTheHistoryAgainOnceAChangeRunElsewhereEnds) {
  test::run_task(controller->load_history());
  ASSERT_TRUE(controller->history().empty());
  {
    // The item goes straight into the server's store, past the controller, as a change run by
    // another screen would. The controller still holds its empty list until it is told to read
    // again.
    std::lock_guard lock(conversions->mutex);
    quenlo::OmbrelConversion c;
    c.set_id("cv-elsewhere");
    c.set_source_filename("April.json");
    conversions->items.push_back(c);
    ++conversions->total;
  }
  // The reload runs on its own and gives the test nothing to run to its end, so the outcome is
  // awaited by size and loading state.
  controller->reload_after_change();
  ASSERT_TRUE(
      test::run_until([&] { return controller->history().size() == 1 && !controller->history_loading(); }));
  EXPECT_EQ(controller->history()[0].id, "cv-elsewhere");
  EXPECT_EQ(controller->history_total(), 1);
}

TEST(ConverterNames, ResultAndEditNames) {
  EXPECT_EQ(app::xlsx_name_from_source("data.json"), "data.xlsx");
  // A name without an extension is passed through unchanged and gets no ".xlsx"; only an empty
  // name falls back to "result.xlsx".
  EXPECT_EQ(app::xlsx_name_from_source("noext"), "noext");
  EXPECT_EQ(app::xlsx_name_from_source(""), "result.xlsx");
  // The server's name is kept when it says something, as "named.xlsx" does. When it is empty, the
  // name is made from the source, so "a.json" gives "a.xlsx".
  EXPECT_EQ(app::converted_result_name("", "a.json"), "a.xlsx");
  EXPECT_EQ(app::converted_result_name("named.xlsx", "a.json"), "named.xlsx");
  EXPECT_EQ(app::strip_last_extension("a.b.json"), "a.b");
  // A trailing dot with nothing after it does not count as an extension, so the name stays whole.
  EXPECT_EQ(app::strip_last_extension("dot."), "dot.");
}

// The tool inside the running application, as a signed-in user opens it.
class ConverterInTheApp : public test::AppRoadTest {
 protected:
  // Seeds one earlier conversion before the handlers are installed, so the first load already
  // finds a row. The tests below count from that one row.
  ConverterInTheApp() {
    std::lock_guard lock(conversions->mutex);
    quenlo::OmbrelConversion earlier;
    earlier.set_id("c0");
    earlier.set_source_filename("Estimate.json");
    earlier.set_result_filename("Estimate.xlsx");
    earlier.set_created_at("2026-12-01T09:00:00Z");
    conversions->items.push_back(earlier);
    conversions->total = 1;
    serve_conversions(server, conversions);
  }

  // The mapped kit button of the window whose caption is the translation of `key`.
  app::FormButtonBase* kit_button(const std::string& key) {
    // Searches by the translated caption, so it works in whichever language is active. Buttons
    // that cannot be clicked are passed over, and the result is null when none fits, which lets
    // callers poll it while a dialog is still coming up.
    for (auto* b : test::find_all<app::FormButtonBase>(window)) {
      if (b->label() && b->label()->get_text() == app::tr(app::TrKey(key)) && test::clickable(*b)) return b;
    }
    return nullptr;
  }

  // The screen's upload dialog, its choose button ready; the chooser will
  // hand over a small JSON file. None when the dialog does not come.
  app::OmbrelUploadContent* open_upload_with_a_pick(app::OmbrelConverterScreen& screen) {
    namespace e = quenlo::embedding;
    // The pick and the read are prepared before the click, and the read is filed under the same
    // file URI that the pick carries. Each call adds one of both, so the helper can be used again
    // for every opening of the dialog.
    plugins.files->picks.push_back(
        {e::PickedFile{"Report.json", "file:///tmp/Report.json", "/tmp/Report.json"}});
    plugins.files->reads["file:///tmp/Report.json"].push_back(e::ReadResult{{'{', '}'}, std::nullopt});
    test::click_button(screen.upload_button());
    app::OmbrelUploadContent* upload = nullptr;
    // The dialog appears some time after the click, so the content is searched for again on each
    // round. The pointer is returned only if the last round found the choose button clickable.
    const bool ready = test::run_until([&] {
      upload = test::find_widget<app::OmbrelUploadContent>(window);
      return upload && upload->choose_button() && test::clickable(*upload->choose_button());
    });
    return ready ? upload : nullptr;
  }

  std::shared_ptr<ServerConversions> conversions = std::make_shared<ServerConversions>();
};

TEST_F(ConverterInTheApp, OpensFromTheRouteConvertsAnUploadAndDeletesIt) {
  auto* screen = sign_in_and_open<app::OmbrelConverterScreen>("/app/tools/ombrel-converter");
  ASSERT_NE(screen, nullptr) << route();
  auto& table = screen->table();
  // Asks the table's model each time it is called, so the waits below see rows come and go.
  const auto rows = [&] { return table.model().grid().row_count(); };
  // Rows can be in the model before the grid is on screen, so the wait asks for both.
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u && table.grid_view().get_mapped(); },
                              std::chrono::seconds(20)));
  EXPECT_EQ(table.model().grid().row(0).text("name"), "Estimate.json");

  // Upload: the chooser hands over a small JSON file, the tool converts it.
  app::OmbrelUploadContent* upload = open_upload_with_a_pick(*screen);
  ASSERT_NE(upload, nullptr);
  test::click_button(*upload->choose_button());
  // The content is looked up afresh on each round because it may be replaced after the pick, and
  // the earlier pointer would then be stale.
  ASSERT_TRUE(test::run_until([&] {
    upload = test::find_widget<app::OmbrelUploadContent>(window);
    return upload && upload->convert_button() && test::clickable(*upload->convert_button());
  }));
  test::click_button(*upload->convert_button());
  // Two rows are the seeded one and the new one. The call count makes sure that one click
  // converted once.
  ASSERT_TRUE(
      test::run_until([&] { return rows() == 2u && calls_to("/quenlo.OmbrelService/Convert") == 1u; }));
  EXPECT_EQ(table.model().grid().row(0).text("name"), "Report.json") << "the newest first";
  ASSERT_TRUE(
      test::run_until([&] { return test::find_widget<app::OmbrelUploadContent>(window) == nullptr; }));
  painted_twice();
  test::save_png(window, "converter_in_app_light_en");

  // Delete the new one through its confirmation.
  const auto& columns = table.model().columns();
  // The column is found by its field and not by a fixed position, so adding or moving columns does
  // not break the test. The distance from the first column is its index: the fourth column gives
  // 3.
  const auto action =
      std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.field == "action"; });
  ASSERT_NE(action, columns.end());
  ASSERT_TRUE(test::click_cell_button(table, 0, static_cast<std::size_t>(action - columns.begin()),
                                      app::tr("delete")));
  app::FormButtonBase* confirm = nullptr;
  // The assignment inside the condition keeps the button found in the last round for the click
  // below.
  ASSERT_TRUE(test::run_until([&] { return (confirm = kit_button("delete")) != nullptr; }));
  // The button in the row may only ask. Nothing may reach the server until the confirmation is
  // pressed.
  EXPECT_EQ(calls_to("/quenlo.OmbrelService/DeleteConversion"), 0u);
  test::click_button(*confirm);
  ASSERT_TRUE(test::run_until(
      [&] { return rows() == 1u && calls_to("/quenlo.OmbrelService/DeleteConversion") == 1u; }));
  EXPECT_EQ(table.model().grid().row(0).text("name"), "Estimate.json");
  expect_no_not_found();
}

}  // namespace

namespace {

// The history that cannot be read says so, with a retry that reads it,
// never that there are no conversions.
TEST_F(ConverterInTheApp, AFailedHistorySaysSoAndRetries) {
  // Set before the screen opens, so that its very first load is the one that fails.
  server.fail("/quenlo.OmbrelService/ListConversions", grpc::StatusCode::UNAVAILABLE, "down");
  auto* screen = sign_in_and_open<app::OmbrelConverterScreen>("/app/tools/ombrel-converter");
  ASSERT_NE(screen, nullptr) << route();
  auto& table = screen->table();
  ASSERT_TRUE(test::run_until(
      [&] { return !screen->controller().history_loading() && table.retry_button().get_mapped(); },
      std::chrono::seconds(20)))
      << "no retry after the failed load";
  painted_twice();
  EXPECT_TRUE(test::shows_text(table, app::tr("table_load_failed")));
  EXPECT_FALSE(test::shows_text(table, app::tr("no_data"))) << "a failed load read as an empty history";

  // Installing the handlers again takes the place of the failure set above, so the retry can
  // succeed and show the one seeded row.
  serve_conversions(server, conversions);
  table.retry_button().clicked();
  ASSERT_TRUE(
      test::run_until([&] { return table.model().grid().row_count() == 1u; }, std::chrono::seconds(20)));
  EXPECT_FALSE(test::shows_text(table, app::tr("table_load_failed")));
}

// The upload dialog at the opening size in both languages: before a pick
// the zone's texts stand centred under its icon, as its choose button does;
// after one the zone's choose button and Convert are the dialog's only
// buttons, each shown once.
TEST_F(ConverterInTheApp, TheUploadDialogShowsEachButtonOnceAndCentresItsZone) {
  window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
  auto* screen = sign_in_and_open<app::OmbrelConverterScreen>("/app/tools/ombrel-converter");
  ASSERT_NE(screen, nullptr) << route();
  // One screen serves both languages, but the dialog is opened anew in each, so every round starts
  // with an empty zone.
  for (const char* language : {"en", "ru"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(switch_language(language));
    app::OmbrelUploadContent* upload = open_upload_with_a_pick(*screen);
    ASSERT_NE(upload, nullptr);
    painted_twice();
    Gtk::Box* card = layer().card(layer().top());
    ASSERT_NE(card, nullptr);
    // Gives the horizontal middle of a widget in the card's coordinates, or -1 when its area there
    // cannot be told.
    const auto centre = [card](Gtk::Widget& w) {
      const auto area = test::area_in(w, *card);
      return area ? area->get_x() + area->get_width() / 2 : -1;
    };
    const int button_centre = centre(*upload->choose_button());
    for (const char* key : {"tools_converter_drop_hint", "tools_converter_drop_or"}) {
      std::vector<app::MyText*> texts;
      for (auto* text : test::find_all<app::MyText>(*upload))
        if (text->get_mapped() && text->get_text() == app::tr(app::TrKey(key))) texts.push_back(text);
      ASSERT_EQ(texts.size(), 1u) << key;
      // Where the glyphs stand: the label's box and its alignment inside it.
      const auto area = test::area_in(*texts.front(), *card);
      ASSERT_TRUE(area);
      const int drawn = texts.front()->get_layout()->get_pixel_logical_extents().get_width();
      // The label's box can be wider than its text, so the box's centre alone would prove nothing.
      // With a box at 100, 200 wide, and text 80 wide, an alignment of 0.5 gives 100 + 60 + 40 =
      // 200, the true centre, while 0 gives 100 + 0 + 40 = 140.
      const int glyphs_centre = area->get_x() +
                                static_cast<int>((area->get_width() - drawn) * texts.front()->get_xalign()) +
                                drawn / 2;
      // Halving whole pixels rounds down in several places, so a difference of up to 2 is
      // accepted.
      EXPECT_NEAR(glyphs_centre, button_centre, 2) << key << " beside the centred button";
    }
    test::save_png(window, std::string("converter_upload_empty_") + language);
    test::click_button(*upload->choose_button());
    ASSERT_TRUE(test::run_until([&] {
      upload = test::find_widget<app::OmbrelUploadContent>(window);
      return upload && upload->convert_button() && test::clickable(*upload->convert_button());
    }));
    painted_twice();
    // The card is fetched again, since the dialog may have been rebuilt for the picked file.
    card = layer().card(layer().top());
    std::map<std::string, int> captions;
    for (auto* b : test::find_all<app::FormButtonBase>(*card))
      if (b->get_mapped() && b->label()) ++captions[b->label()->get_text()];
    // The prefix keeps drawn texts apart from button captions in the same map. A second label with
    // the choose caption elsewhere in the card would bring this count to 2.
    for (auto* text : test::find_all<app::MyText>(*card))
      if (text->get_mapped() && text->get_text() == app::tr("tools_converter_upload_btn"))
        ++captions["(text) " + text->get_text()];
    // Looking up a caption that was never counted gives 0, so a missing button fails here just as
    // a doubled one does.
    EXPECT_EQ(captions[app::tr("tools_converter_upload_btn")], 1);
    EXPECT_EQ(captions[app::tr("tools_converter_convert_btn")], 1);
    EXPECT_EQ(captions["(text) " + app::tr("tools_converter_upload_btn")], 1)
        << "the choose caption drawn once";
    test::save_png(window, std::string("converter_upload_picked_") + language);
    // The dialog has to be gone before the next language is set, or the next search could find the
    // old content.
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  }
}

}  // namespace
