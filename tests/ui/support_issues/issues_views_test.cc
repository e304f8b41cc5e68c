// The support issues' views on a display: the create-issue dialog's send
// rules, its files and its closing after a send, the compose and files
// dialogs, and the administrators' count badge of the left menu.
#include <gtest/gtest.h>

#include "app/controller/apps/support/issues/admin_issues_badge_service.h"
#include "app/controller/apps/support/issues/issue_attachments.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/apps/support/issues/create_issue_dialog.h"
#include "app/view/apps/support/issues/issue_compose_dialog.h"
#include "app/view/apps/support/issues/issue_files_dialog.h"
#include "app/view/apps/support/issues/issues_wiring.h"
#include "app/view/notifications/inbox_count_badge.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/unit/support_issues/scripted_issues_repository.h"

namespace {

using namespace std::chrono_literals;

// The environment's lambdas call named coroutines such as this one instead of being coroutines
// themselves, so no suspended coroutine depends on a lambda's captures staying alive.
app::Task<std::string> version() {
  co_return std::string("1.0");
}
// The version passed in is ignored. The answer is ten bytes of value 1 under the name logs.zip,
// the filename the send test later finds in the repository.
app::Task<app::SupportLogArchive> archive(std::string) {
  co_return app::SupportLogArchive{"logs.zip", std::vector<std::uint8_t>(10, 1)};
}

// Runs the real dialogs and controller over a scripted repository. The callbacks given to the
// controller count errors and record event keys, so a test reads the outcome of a send from
// errors, events and repo.created.
class IssuesViews : public test::DialogWindowTest {
 protected:
  // Builds a new controller per call. Its callbacks hold the fixture's this pointer, so it must
  // not be used once the fixture is gone.
  std::shared_ptr<app::CreateIssueController> controller() {
    app::CreateIssueEnvironment e;
    e.server_version = [] { return version(); };
    e.build_archive = [](std::string v) { return archive(std::move(v)); };
    // The return type is written out because a deduced one would drop the reference and try to
    // return the use cases by value.
    e.use_cases = [this]() -> app::IssuesUseCases& { return use_cases; };
    e.show_error = [this](std::exception_ptr, const std::string&) { ++errors; };
    e.show_event = [this](const std::string& key) { events.push_back(key); };
    return std::make_shared<app::CreateIssueController>(std::move(e));
  }
  // Null when something other than the create-issue dialog is on top. Tests that open a second
  // dialog above it therefore keep the pointer they got first.
  app::CreateIssueDialogContent* dialog() { return dynamic_cast<app::CreateIssueDialogContent*>(top()); }

  // Must stay declared before use_cases: members are initialised in declaration order, and
  // use_cases takes repo in its initialiser.
  test::ScriptedIssuesRepository repo;
  app::IssuesUseCases use_cases{repo};
  int errors = 0;
  std::vector<std::string> events;
};

TEST_F(IssuesViews, CreateIssueSendsOnlyWhenAllowedAndClosesAfterTheSend) {
  bool done = false;
  // The dialog runs as a task in the fixture's scope while the test goes on; done tells when that
  // task has ended, which is how the closing is observed.
  scope_.spawn(test::collect_void(app::show_create_issue_dialog_with(layer(), controller()), &done));
  // Waits for the end of the preparation as well, so that the missing send action checked next
  // comes from the empty form and not from work still going on.
  ASSERT_TRUE(test::run_until([&] { return dialog() && !dialog()->controller().preparing(); }));
  auto* d = dialog();
  EXPECT_FALSE(d->send_button().has_action());

  // Three spaces together with a given consent single out the summary rule: consent alone must not
  // allow the send.
  d->summary_field().entry().set_text("   ");
  d->consent_box().set_active(true);
  ASSERT_TRUE(test::run_until([&] { return d->controller().consent(); }));
  // Nothing is expected to change here, so there is no condition to wait for. The loop just turns
  // for 30 ms, giving a wrong update the time to show itself.
  test::pump_for(30ms);
  EXPECT_FALSE(d->send_button().has_action());  // a blank summary is not enough

  // Enter in the description while sending is not allowed does nothing.
  d->description_field().text_view().grab_focus();
  // The key goes to the focused description. An unwanted send would show up twice: as done being
  // set and as an entry in repo.created.
  enter();
  test::pump_for(60ms);
  EXPECT_FALSE(done);
  EXPECT_TRUE(repo.created.empty());

  // Consent is still set from above, so a summary with real text is the one thing that was
  // missing.
  d->summary_field().entry().set_text("Totals are wrong");
  ASSERT_TRUE(test::run_until([&] { return d->send_button().has_action(); }));
  test::click_button(d->send_button());
  ASSERT_TRUE(test::run_until([&] { return done; }));
  // Exactly one entry: a send that ran twice would fail here even though the dialog closed
  // properly.
  ASSERT_EQ(repo.created.size(), 1u);
  EXPECT_EQ(repo.created[0].summary, "Totals are wrong");
  EXPECT_EQ(repo.created[0].filename, "logs.zip");
  EXPECT_EQ(events, (std::vector<std::string>{"issues.created"}));
  EXPECT_EQ(errors, 0);
}

// The bytes are taken by value so that they live in the coroutine's own frame; a reference could
// dangle once the caller's temporary is gone.
app::Task<std::vector<std::uint8_t>> bytes_of(std::vector<std::uint8_t> bytes) {
  co_return bytes;
}
// Stands for a user choosing one file. The stated size, 3, matches the three bytes the loader
// gives, and the loader ignores the size argument it is called with.
app::Task<std::vector<app::PickedIssueFile>> one_pick() {
  std::vector<app::PickedIssueFile> files;
  files.push_back(app::PickedIssueFile{"trace.txt", 3, [](std::size_t) { return bytes_of({7, 8, 9}); }});
  co_return files;
}

// The create-issue dialog's files go through the issue files dialog: what
// it continues with is sent with the issue, a cancelled one keeps the list.
TEST_F(IssuesViews, CreateIssueAttachesThroughTheFilesDialog) {
  // The picker is found through the process-wide service locator, so it is registered before the
  // dialog opens and the locator is reset at the end of the test.
  auto picker = std::make_shared<app::IssueFilePicker>();
  picker->pick = [] { return one_pick(); };
  app::ServiceLocator::instance().register_instance<app::IssueFilePicker>(picker);
  bool done = false;
  scope_.spawn(test::collect_void(app::show_create_issue_dialog_with(layer(), controller()), &done));
  ASSERT_TRUE(test::run_until([&] { return dialog() && !dialog()->controller().preparing(); }));
  auto* d = dialog();
  // The label is compared with the resolved text for a count of 0, not with a literal, so the
  // check does not depend on the interface language.
  EXPECT_EQ(d->attach_button().label()->get_text(), app::issue_attach_label(0).resolve());
  // Looks the files dialog up anew on each call and gives null while it is not in the current
  // card. The layer is tested first because card() needs a card to return.
  auto files = [&]() -> app::IssueFilesDialogContent* {
    if (layer().empty()) return nullptr;
    auto found = test::find_all<app::IssueFilesDialogContent>(card());
    return found.empty() ? nullptr : found.front();
  };

  // A card mapped before its first allocation takes no click.
  ASSERT_TRUE(
      test::run_until([&] { return test::clickable(card()) && test::clickable(d->attach_button()); }));
  test::pump_for(50ms);
  test::click_button(d->attach_button());
  ASSERT_TRUE(test::run_until([&] { return files() != nullptr; }));
  test::click_button(files()->add_button());
  ASSERT_TRUE(test::run_until([&] { return files()->drafts().size() == 1; }));
  test::click_button(files()->continue_button());
  // Two things must hold: the files dialog has gone, leaving the first dialog on top, and its
  // controller has taken over the one file.
  ASSERT_TRUE(test::run_until([&] { return top() == d && d->controller().attachments().size() == 1; }));
  ASSERT_TRUE(test::run_until(
      [&] { return d->attach_button().label()->get_text() == app::issue_attach_label(1).resolve(); }));

  // A second pick, then Cancel: the dialog's list stays as it was.
  test::click_button(d->attach_button());
  ASSERT_TRUE(test::run_until([&] { return files() != nullptr; }));
  // The reopened dialog starts from the held list, so the first file is already there as a tile
  // before anything is added.
  ASSERT_EQ(files()->tiles().size(), 1u);
  test::click_button(files()->add_button());
  // The picker gives trace.txt again, and the second draft is kept beside the first although both
  // come from the same pick.
  ASSERT_TRUE(test::run_until([&] { return files()->drafts().size() == 2; }));
  escape();
  // Waiting for the attach button's action as well makes sure the dialog is ready for use again
  // before its list is checked.
  ASSERT_TRUE(test::run_until([&] { return top() == d && d->attach_button().has_action(); }));
  EXPECT_EQ(d->controller().attachments().size(), 1u);

  d->summary_field().entry().set_text("Totals are wrong");
  d->consent_box().set_active(true);
  ASSERT_TRUE(test::run_until([&] { return d->send_button().has_action(); }));
  test::click_button(d->send_button());
  ASSERT_TRUE(test::run_until([&] { return done; }));
  ASSERT_EQ(repo.created.size(), 1u);
  ASSERT_EQ(repo.created[0].files.size(), 1u);
  EXPECT_EQ(repo.created[0].files[0].filename, "trace.txt");
  // The content is compared too: 7, 8, 9 come from the picker's loader, which shows that the
  // picked bytes travelled through both dialogs into the request.
  EXPECT_EQ(repo.created[0].files[0].data, (std::vector<std::uint8_t>{7, 8, 9}));
  app::ServiceLocator::instance().reset();
}

// The issues entry of the left menu carries the inbox's count badge: over
// the icon in the condensed menu, the mark alone in the full one; it follows
// the administrators' count, ripples when it grows and hides at zero.
TEST_F(IssuesViews, MenuCountBadgeFollowsTheService) {
  // The environment keeps a plain pointer to this clock, so the clock is declared before the
  // service and outlives the local use of it.
  test::FakeClock clock;
  // The badge shows the sum over the statuses: 2 open and 1 in progress give the 3 awaited below.
  repo.totals = {{"open", 2}, {"in_progress", 1}};
  app::AdminIssuesBadgeEnvironment e;
  e.clock = &clock;
  e.signed_in = [] { return true; };
  e.privileged = [] { return true; };
  e.use_cases = [this]() -> app::IssuesUseCases* { return &use_cases; };
  auto service = std::make_shared<app::AdminIssuesBadgeService>(e);
  app::ServiceLocator::instance().register_instance<app::AdminIssuesBadgeService>(service);
  app::FrameSlots slots;
  app::install_issue_frame_slots(slots);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("dialog-question-symbolic", Gtk::ICON_SIZE_BUTTON);
  // With a widget the slot wraps it and draws the badge over it; with null, in the next line, it
  // gives the badge alone.
  auto over = slots.issue_badge(icon);
  auto mark = slots.issue_badge(nullptr);
  auto* condensed = dynamic_cast<app::InboxCountBadgeHost*>(over.get());
  auto* full = dynamic_cast<app::InboxCountBadgeHost*>(mark.get());
  // Both casts are checked before the hosts are used, since each gives null if the slot returned
  // another type of widget.
  ASSERT_TRUE(condensed && full);
  EXPECT_TRUE(icon->is_ancestor(*condensed));
  page_.pack_start(*condensed, Gtk::PACK_SHRINK);
  page_.pack_start(*full, Gtk::PACK_SHRINK);
  page_.show_all();
  // show_all() has just gone through the page's children, yet the badge must remain hidden while
  // the count is zero.
  EXPECT_FALSE(full->badge().get_visible());

  service->start();
  // The two hosts listen to one service, so both have to reach 3 after a single start.
  ASSERT_TRUE(test::run_until([&] { return condensed->count() == 3 && full->count() == 3; }));
  EXPECT_TRUE(condensed->rippling());
  EXPECT_TRUE(full->badge().get_visible());
  EXPECT_TRUE(condensed->badge().get_visible());
  // The mark is drawn over the icon's corner: the host keeps the icon's size.
  ASSERT_TRUE(test::run_until([&] { return condensed->get_allocated_width() > 1; }));
  // GTK reports a width of 1 until the first allocation, hence the wait above; comparing earlier
  // could match two widgets that are not laid out.
  EXPECT_EQ(condensed->get_allocated_width(), icon->get_allocated_width());
  EXPECT_GT(full->get_allocated_width(), 1);

  // Stopping puts the count back to zero within the call, so the checks that follow do not wait.
  service->stop();
  EXPECT_EQ(full->count(), 0);
  EXPECT_FALSE(full->badge().get_visible());
  EXPECT_TRUE(icon->get_visible());  // the icon stays
  // The hosts leave the page while over and mark still hold them, before these go out of scope.
  page_.remove(*condensed);
  page_.remove(*full);
  app::ServiceLocator::instance().reset();
}

// Plays the part of a files dialog that adds shot.png to what it was given. An empty optional
// would be the cancelled answer.
app::Task<std::optional<std::vector<app::IssueAttachment>>> one_file(std::vector<app::IssueAttachment> held) {
  held.push_back({"shot.png", {1, 2, 3}, std::nullopt});
  co_return held;
}

class ComposeViews : public IssuesViews {
 protected:
  app::IssueComposeDialogContent* compose() { return dynamic_cast<app::IssueComposeDialogContent*>(top()); }
  // The dialog once its content is laid out in the height it is given.
  app::IssueComposeDialogContent* shown_compose() {
    // Gives null if the compose dialog is not on top or its button does not become clickable in
    // time, so callers assert on the result before pressing anything.
    auto* c = compose();
    if (!c || !test::run_until([&] { return test::clickable(c->ok_button()); })) return nullptr;
    return c;
  }
  // Options under which blank text alone cannot be submitted. edit_files is replaced so that
  // pressing attach adds a file at once, with no second dialog to work through.
  app::IssueComposeOptions bulk_comment() {
    app::IssueComposeOptions o;
    o.label = app::UiText::key("issue_comment_hint");
    o.title = app::UiText::key("issue_bulk_comment_title");
    o.require_content = true;
    o.edit_files = [](Gtk::Widget&, std::vector<app::IssueAttachment> held) {
      return one_file(std::move(held));
    };
    return o;
  }
};

TEST_F(ComposeViews, BulkCommentNeedsTextOrAFile) {
  test::DialogResult<app::IssueComposeResult> result;
  start(app::show_issue_compose_dialog(layer(), bulk_comment()), result);
  ASSERT_NE(compose(), nullptr);
  auto* c = compose();
  // The field is built into the scroll that keeps it above a keyboard,
  // spread over the height given, and takes the focus as it is shown.
  ASSERT_TRUE(test::run_until([&] { return c->field().text_view().has_focus(); }))
      << "the field had no focus on opening";
  // Climbs the parents from the field until a keyboard scroll is met; reaching the top without one
  // leaves null, which the assertion reports.
  Gtk::Widget* keyboard = c->field().get_parent();
  while (keyboard && !dynamic_cast<app::ModalKeyboardScroll*>(keyboard)) keyboard = keyboard->get_parent();
  ASSERT_NE(keyboard, nullptr) << "the content is not in a keyboard scroll";
  // The wait's result is dropped on purpose: the expectation after it repeats the condition and
  // prints both heights on failure. The 150 pixels are the room left for the rest of the content,
  // so a scroll of 500 needs a field of at least 350.
  test::run_until(
      [&] { return c->field().get_allocated_height() + 150 >= keyboard->get_allocated_height(); });
  EXPECT_GE(c->field().get_allocated_height() + 150, keyboard->get_allocated_height());
  EXPECT_FALSE(c->ok_button().has_action());
  c->field().controller()->set_text("   ");
  test::pump_for(30ms);
  EXPECT_FALSE(c->ok_button().has_action());
  c->field().text_view().grab_focus();
  enter();  // blank and no files: nothing
  test::pump_for(60ms);
  EXPECT_FALSE(result.done);

  ASSERT_NE(c->attach_button(), nullptr);
  test::click_button(*c->attach_button());
  ASSERT_TRUE(test::run_until([&] { return c->attachments().size() == 1; }));
  // The text is still three spaces, so it is the file alone that makes the dialog submittable.
  EXPECT_TRUE(c->ok_button().has_action());
  test::click_button(c->ok_button());
  ASSERT_TRUE(finish(result));
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.value->text, "   ");  // untrimmed: callers trim
  ASSERT_EQ(result.value->attachments.size(), 1u);
  EXPECT_EQ(result.value->attachments[0].filename, "shot.png");
}

TEST_F(ComposeViews, ResolutionAcceptsAnEmptyNoteAndWithdrawalHasNoFiles) {
  test::DialogResult<app::IssueComposeResult> resolved;
  start(app::show_issue_resolve_note_dialog(layer(), true), resolved);
  ASSERT_NE(shown_compose(), nullptr);
  ASSERT_NE(compose()->attach_button(), nullptr);
  // No text has been entered, so this dialog, unlike the bulk comment, accepts empty content.
  ASSERT_TRUE(compose()->ok_button().has_action());
  test::click_button(compose()->ok_button());
  ASSERT_TRUE(finish(resolved));
  ASSERT_TRUE(resolved.value);
  EXPECT_EQ(resolved.value->text, "");
  EXPECT_TRUE(resolved.value->attachments.empty());

  test::DialogResult<std::string> withdrawn;
  start(app::show_issue_note_dialog(layer(), app::UiText::key("issue_withdraw_reason"),
                                    app::UiText::key("issue_withdraw_title")),
        withdrawn);
  ASSERT_NE(shown_compose(), nullptr);
  // The plain note dialog answers just a string, and it offers no attach button.
  EXPECT_EQ(compose()->attach_button(), nullptr);
  compose()->field().controller()->set_text("no longer needed");
  compose()->field().text_view().grab_focus();
  // With real text in the field, Enter submits; the earlier test shows that the same key does
  // nothing on blank content.
  enter();
  ASSERT_TRUE(finish(withdrawn));
  ASSERT_TRUE(withdrawn.value);
  EXPECT_EQ(*withdrawn.value, "no longer needed");
}

// The files about to be sent: one removed and one renamed before the list
// goes back to the compose dialog; cancelling answers nothing.
TEST_F(IssuesViews, AttachmentsCanBeRemovedAndRenamedBeforeSending) {
  // Kept for the whole test, because the last check compares the returned file's storage with this
  // list's.
  const std::vector<app::IssueAttachment> held{{"report.pdf", {1, 2}, std::nullopt},
                                               {"shot.png", {3}, std::nullopt}};
  test::DialogResult<std::vector<app::IssueAttachment>> result;
  start(app::show_issue_attachments_dialog(layer(), held), result);
  // Gives null while the confirmation or the rename dialog is on top, and the waits below use that
  // to tell which dialog is showing.
  auto files = [&]() -> app::IssueFilesDialogContent* {
    if (layer().empty()) return nullptr;
    auto found = test::find_all<app::IssueFilesDialogContent>(card());
    return found.empty() ? nullptr : found.front();
  };
  ASSERT_NE(files(), nullptr);
  ASSERT_EQ(files()->tiles().size(), 2u);
  EXPECT_NE(files()->tiles()[0]->button("ws_document_preview"), nullptr);  // a PDF can be previewed

  // Tile 1 is shot.png, so after the deletion report.pdf remains as tile 0.
  test::click_button(*files()->tiles()[1]->button("delete"));
  ASSERT_TRUE(test::run_until([&] { return top() && !files(); }));    // the confirmation
  auto confirms = test::find_all<app::FormTextActionButton>(*top());  // the delete choice
  ASSERT_EQ(confirms.size(), 1u);
  test::click_button(*confirms.front());
  ASSERT_TRUE(test::run_until([&] { return files() && files()->drafts().size() == 1; }));

  test::click_button(*files()->tiles()[0]->button("ws_document_rename"));
  ASSERT_TRUE(test::run_until(
      [&] { return top() && !files() && !test::find_all<app::QuenloTextField>(*top()).empty(); }));
  auto* field = test::find_all<app::QuenloTextField>(*top()).front();
  // The field offers the name without its extension.
  EXPECT_EQ(field->text(), "report");
  field->controller()->set_text("summary.docx");  // another extension is refused
  enter();
  ASSERT_TRUE(test::run_until([&] { return field->error().has_value(); }));
  // A bare name is accepted and keeps the file's extension, so "summary" becomes summary.pdf.
  field->controller()->set_text("summary");
  enter();
  ASSERT_TRUE(test::run_until([&] { return files() && files()->drafts()[0].name == "summary.pdf"; }));

  test::click_button(files()->continue_button());
  ASSERT_TRUE(finish(result));
  ASSERT_TRUE(result.value);
  ASSERT_EQ(result.value->size(), 1u);
  EXPECT_EQ((*result.value)[0].filename, "summary.pdf");
  // Equal holders mean that the result shares the bytes of the original list: renaming changed the
  // name and left the data in place.
  EXPECT_EQ((*result.value)[0].data.holder(), held[0].data.holder()) << "the file was copied";
}

// Notes at which main-loop tick the save came and how large the ZIP was. The pointers lead to the
// test's locals, which have to outlive the task.
app::Task<bool> saved_at(int* at, const test::MainLoopTicks* ticks, std::size_t* size,
                         app::SharedBytes bytes) {
  *at = ticks->count();
  *size = bytes.size();
  co_return true;
}

// "Download all" of the files about to be sent packs them into one ZIP on a
// worker: the main loop turns between the press and the save.
TEST_F(IssuesViews, DownloadAllPacksTheFilesWhileTheMainLoopTurns) {
  std::vector<app::IssueAttachment> held;
  // The seed runs on from file to file, so the three files differ from each other.
  std::uint32_t seed = 1;
  for (int i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> noise(8u * 1024 * 1024);
    // A simple generator in wrapping 32-bit arithmetic, of which the top byte is used. From seed 1
    // the first value is 1015568748, and shifted right by 24 bits that gives 60. Such bytes hardly
    // compress, which keeps the packing long enough to be seen.
    for (auto& b : noise) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    held.push_back({"scan " + std::to_string(i) + ".bin", std::move(noise), std::nullopt});
  }
  test::MainLoopTicks ticks;
  // -1 means not saved yet; any tick count from 0 up ends the wait below.
  int ticks_at_save = -1;
  std::size_t saved = 0;
  // Replaces the real saver, so the ZIP goes to the lambda and no file is written.
  app::ServiceLocator::instance().register_instance<app::LegalFileSaver>(
      std::make_shared<app::LegalFileSaver>(app::LegalFileSaver{[&](std::string, app::SharedBytes bytes) {
        return saved_at(&ticks_at_save, &ticks, &saved, std::move(bytes));
      }}));
  test::DialogResult<std::vector<app::IssueAttachment>> result;
  start(app::show_issue_attachments_dialog(layer(), held), result);
  app::IssueFilesDialogContent* files = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    auto found = layer().empty() ? std::vector<app::IssueFilesDialogContent*>{}
                                 : test::find_all<app::IssueFilesDialogContent>(card());
    files = found.empty() ? nullptr : found.front();
    return files && files->get_mapped();
  }));
  const int ticks_at_press = ticks.count();
  test::click_button(files->download_all_button());
  // Packing 24 MiB can be slow on a loaded machine, hence a limit far above the default wait.
  ASSERT_TRUE(test::run_until([&] { return ticks_at_save >= 0; }, 120s));
  EXPECT_GT(ticks_at_save, ticks_at_press) << "the ZIP was packed on the UI thread";
  // The input is 3 * 8 * 1024 * 1024 = 25165824 bytes. Data that cannot be compressed plus the
  // ZIP's own headers must come out larger, so a smaller result would mean missing files.
  EXPECT_GT(saved, 3u * 8 * 1024 * 1024) << "noise does not shrink";
}

TEST(ComposeRules, ContentAndButtonArrangement) {
  // The arguments are whether content is required, the text and the number of files. When nothing
  // is required, even an empty text with no file passes.
  EXPECT_TRUE(app::issue_compose_can_submit(false, "", 0));
  EXPECT_FALSE(app::issue_compose_can_submit(true, " \n ", 0));
  EXPECT_TRUE(app::issue_compose_can_submit(true, "", 1));
  EXPECT_TRUE(app::issue_compose_can_submit(true, "x", 0));
  // Width, height and whether the buttons are stacked. 700x1000 is taller than wide and still not
  // stacked, so an upright window alone does not decide it.
  const std::vector<std::tuple<double, double, bool>> windows{
      {390, 844, true}, {599, 599, true}, {844, 390, false}, {1280, 720, false}, {700, 1000, false}};
  for (const auto& [w, h, stacked] : windows)
    EXPECT_EQ(app::issue_compose_stacks_buttons(w, h), stacked) << w << "x" << h;
}

}  // namespace
