// The own profile in the whole application, against the stand-in server:
// the dialog opened from the account menu's slot, saving the name, the
// password dialog's checks and the account's self-deletion down to the
// sign-in page.
#include <gtest/gtest.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <typeinfo>

#include "app/app_startup.h"
#include "app/controller/profile/self_deletion_state.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/my_app.h"
#include "app/view/auth/login_screen.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/profile/account_deletion.h"
#include "app/view/profile/profile_screen.h"
#include "app/view/profile/profile_wiring.h"
#include "app/view/widget_route_content.h"
#include "quenlo/consent.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/user.pb.h"
#include "tests/support/camera_photo.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/window_sizes.h"

namespace {

using namespace std::chrono_literals;
using app::Application;

constexpr const char* kUpdateName = "/quenlo.UserService/UpdateName";
constexpr const char* kChangePassword = "/quenlo.UserService/ChangePassword";
constexpr const char* kRequestDeletion = "/quenlo.UserService/RequestSelfDeletion";
constexpr const char* kConfirmDeletion = "/quenlo.UserService/ConfirmSelfDeletion";
constexpr const char* kCancelDeletion = "/quenlo.UserService/CancelSelfDeletion";
constexpr const char* kUploadAvatar = "/quenlo.UserService/UploadAvatar";

// Walks the widget tree depth first, so the texts come out in the order in which the containers
// list their children. The visibility test looks at the label's own flag, not at its ancestors or
// at whether it is mapped, so a visible label inside a hidden box is still collected.
void collect_texts(Gtk::Widget& widget, std::vector<std::string>& out) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    if (label->is_visible() && !label->get_text().empty()) out.push_back(label->get_text());
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) collect_texts(*child, out);
  }
}

// Matches the whole text of one label, not a part of it: "Verified" is not found in a label that
// reads "Not verified". A text split over two labels is not found either.
bool shows(Gtk::Widget& widget, const std::string& text) {
  std::vector<std::string> texts;
  collect_texts(widget, texts);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

using test::ok;

// The account as the server holds it: the name follows UpdateName (the
// responders run on the server's threads).
struct ServerAccount {
  // Guards the fields below against the responders, which read and write them on the server's
  // threads. The tests set verified and avatar_id without the lock, and do so before start(),
  // while no profile has been asked for yet.
  std::mutex mutex;
  std::string name = "Anna Petrova";
  bool verified = false;
  std::string avatar_id;  // none when empty
};

class ProfileInApp : public test::AppRoadTest {
 protected:
  ProfileInApp() {
    // The answer is built from the account at each call, so a profile loaded after UpdateName
    // carries the new name without a second registration.
    server.respond("/quenlo.UserService/GetCurrentUser", [this](const test::CapturedCall&) {
      std::lock_guard lock(account->mutex);
      quenlo::UserResponse user;
      user.mutable_user()->set_id("u1");
      user.mutable_user()->set_name(account->name);
      user.mutable_user()->set_email("Anna@Example.org");
      user.mutable_user()->set_vemail(account->verified);
      user.mutable_user()->set_has_password(true);
      // Bit 7 alone, that is 128, and the same bit as the role in the GetAclInfo reply below. The
      // two have to agree for the account to end up with exactly one access right.
      user.mutable_user()->set_acl(std::int64_t{1} << 7);
      if (!account->avatar_id.empty()) user.mutable_user()->set_avatar_id(account->avatar_id);
      return ok(user);
    });
    server.respond(kUpdateName, [this](const test::CapturedCall& call) {
      std::lock_guard lock(account->mutex);
      // Stores the name exactly as it arrived. Any trimming seen in a test was therefore done by
      // the application before sending.
      account->name = call.request<quenlo::UpdateNameRequest>().name();
      return ok(quenlo::MessageResponse());
    });
    quenlo::AclInfoResponse roles;
    auto* role = roles.add_roles();
    role->set_name("Storekeeper");
    role->set_bit(7);
    server.reply("/quenlo.InfoService/GetAclInfo", roles);
    quenlo::LegalCurrentResponse legal;
    legal.set_registration_enabled(true);
    legal.add_documents()->set_kind("offer");
    server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
    // Plain successes as defaults. A test that needs another answer for one of these calls
    // registers it in its own body before start().
    server.reply(kChangePassword, quenlo::MessageResponse());
    server.reply(kConfirmDeletion, quenlo::MessageResponse());
    server.reply(kCancelDeletion, quenlo::MessageResponse());
  }
  // Starts signed in and waits for the home screen's welcome.
  void start() {
    start_signed_in();
    // A fatal assertion inside start_signed_in() returns from that function only, so without this
    // check the wait below would run its full 20 seconds on an application that never started. The
    // same holds for callers of start(): its failures do not end the test body by themselves.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(test::run_until(
        [&] {
          auto* home = screen_as<app::HomeScreen>();
          return home && home->shows_welcome() && home->get_mapped();
        },
        20s));
  }
  // The content of the uppermost dialog: the first child of its card. It is null both with no
  // dialog open and with an empty card, so waiting conditions can poll it while a dialog is being
  // built or closed.
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  // The profile through the account menu's slot, loaded.
  app::ProfileView& open_profile() {
    // The view is looked up afresh at each poll. Waiting for the progress to end, for no rebuild
    // to be pending and for the name field to be mapped keeps callers from taking hold of child
    // widgets that the next rebuild would replace.
    root().frame().slots.show_profile();
    app::ProfileView* view = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      if (!top()) return false;
      auto found = test::find_all<app::ProfileView>(*top());
      view = found.empty() ? nullptr : found.front();
      return view && !view->shows_progress() && !view->rebuild_pending() && view->name_field() &&
             view->name_field()->get_mapped();
    })) << "the profile dialog did not open";
    return *view;
  }
  // Looks at the notice being shown, not at those waiting behind it, so a text still in the queue
  // counts once the notices ahead of it have gone.
  bool notice_is(const std::string& text) {
    return test::run_until([&] { return notices().current() && notices().current()->message == text; });
  }
  // The key goes to the window and from there to the focused widget, which is why callers that
  // mean a certain field call grab_focus() on it first.
  void enter() { test::press_key(window, GDK_KEY_Return); }
  // The password dialog over the profile: its current, new and repeated
  // password fields once shown.
  std::vector<app::QuenloTextField*> open_password_dialog() {
    // Two layers mean the profile with the password dialog over it. The expectation is not fatal
    // and the vector is returned even after a timeout, so callers assert its size of 3 before
    // indexing into it.
    open_profile().open_password_dialog();
    std::vector<app::QuenloTextField*> fields;
    EXPECT_TRUE(test::run_until([&] {
      if (layer().size() != 2u || !top()) return false;
      fields = test::find_all<app::QuenloTextField>(*top());
      return fields.size() == 3u && fields[0]->get_mapped();
    }));
    return fields;
  }

  // Initialised before the constructor's body runs, so it exists by the time the responders that
  // read it are registered.
  std::shared_ptr<ServerAccount> account = std::make_shared<ServerAccount>();
};

// --- the dialog from the account menu -----------------------------------------

class ProfileShows : public ProfileInApp, public ::testing::WithParamInterface<bool> {};

// Each case ends with the dialog still open: the application's end takes the
// controller's registry before the dialog's content goes, and the next case
// starts in the same process.
TEST_P(ProfileShows, NameEmailAndRolesFromTheController) {
  // The parameter is the server's verified flag. It has to be in the account before start(), since
  // the profile is loaded from there.
  const bool verified = GetParam();
  account->verified = verified;
  start();
  app::ProfileView& view = open_profile();
  EXPECT_EQ(layer().size(), 1u);
  EXPECT_EQ(view.name_field()->entry().get_text(), "Anna Petrova");
  EXPECT_TRUE(shows(view, "anna@example.org")) << "the e-mail, normalised";
  EXPECT_EQ(view.shows_verified_pill(), verified);
  EXPECT_EQ(shows(view, "Verified"), verified);
  // The pill and the verify button exclude each other: a verified address shows the pill and has
  // no button, an unverified one the reverse.
  EXPECT_EQ(view.verify_button() != nullptr, !verified);
  // One right is expected because the account's mask has one bit set and the role list holds that
  // bit. The name is then taken from the controller, so the check below compares the view with its
  // controller and not with the literal in the server's reply.
  const auto& rights = view.controller().access_rights();
  ASSERT_EQ(rights.size(), 1u);
  EXPECT_TRUE(shows(view, rights[0].name)) << rights[0].name;
  EXPECT_TRUE(shows(view, "Access rights"));
  if (!verified) test::save_png(window, "profile_dialog_light_en");
}

// Values become readable suffixes, so the cases end in /verified and /unverified instead of /0 and
// /1.
INSTANTIATE_TEST_SUITE_P(Email, ProfileShows, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "verified" : "unverified";
                         });

// --- saving the name ------------------------------------------------------------

TEST_F(ProfileInApp, ASavedNameIsSentOnceAndShown) {
  start();
  app::ProfileView& view = open_profile();
  // Two spaces before and one after, to show that the edges are trimmed while the space between
  // the two words stays.
  view.name_field()->entry().set_text("  Boris Ivanov ");
  view.name_field()->entry().grab_focus();
  // Two presses of Enter and a click follow each other with no wait between them, so the later
  // ones can meet a save still under way. One UpdateName call in total is the rule under test. The
  // button is checked for null because the view may no longer have one by then.
  enter();
  enter();
  if (view.save_button()) test::click_button(*view.save_button());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); })) << "a successful save closes the profile";
  EXPECT_EQ(calls_to(kUpdateName), 1u);
  EXPECT_EQ(last_request<quenlo::UpdateNameRequest>(kUpdateName).name(), "Boris Ivanov") << "sent trimmed";
  // The session's copy of the name has to follow the save too, not just the server's. The profile
  // is then opened again to see the name come back through a fresh view.
  EXPECT_EQ(app::AuthService::instance().current_user_name(), "Boris Ivanov");
  app::ProfileView& again = open_profile();
  EXPECT_EQ(again.name_field()->entry().get_text(), "Boris Ivanov");
}

// --- the avatar --------------------------------------------------------------------

// A camera photo over 5 MB, picked in the file dialog, is re-encoded and
// uploaded: the limit is that of the upload, not of the picked file.
TEST_F(ProfileInApp, ACameraPhotoOverFiveMegabytesBecomesTheAvatar) {
  quenlo::AvatarResponse stored;
  // The id that the upload's reply hands out; the end of the test looks for the same 64 characters
  // in the session.
  stored.set_id(std::string(64, 'c'));
  server.reply(kUploadAvatar, stored);
  test::TempDir dir;
  const auto path = dir.path() / "IMG_0042.JPG";
  const auto photo = test::write_camera_photo(path, 3000, 2000);
  // Checks the test's own premise: with a photo of 5,242,880 bytes or less the test would pass
  // without showing anything about larger files.
  ASSERT_GT(photo.size(), 5u * 1024 * 1024);
  // GLib allocates the returned string, so it is copied into a std::string and then released with
  // g_free.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  const std::string address(uri);
  g_free(uri);
  // The pick and the read are tied together by the URI: the fake file dialog returns this address,
  // and the photo's bytes are queued under the same address for the read that follows.
  plugins.files->picks.push_back({quenlo::embedding::PickedFile{"IMG_0042.JPG", address, path.string()}});
  plugins.files->reads[address].push_back(quenlo::embedding::ReadResult{photo, std::nullopt});
  start();
  app::ProfileView& view = open_profile();
  ASSERT_TRUE(view.avatar_upload_button());
  test::click_button(*view.avatar_upload_button());
  // The limit is generous since a 3000 by 2000 picture has to be decoded and encoded again before
  // the call can go out.
  ASSERT_TRUE(test::run_until([&] { return calls_to(kUploadAvatar) == 1; }, 60s)) << "the photo was refused";
  const auto sent = last_request<quenlo::UploadAvatarRequest>(kUploadAvatar);
  EXPECT_LT(sent.data().size(), 5u * 1024 * 1024);
  // The extension goes from .JPG to .jpg while the rest of the name stays.
  EXPECT_EQ(sent.filename(), "IMG_0042.jpg");
  // The call having reached the server does not mean that its reply has been handled, so the id in
  // the session is waited for separately.
  ASSERT_TRUE(test::run_until(
      [&] { return app::AuthService::instance().current_user_avatar_id() == std::string(64, 'c'); }));
}

// The profile rebuilds at each busy mark and each failed password attempt:
// its new avatar shows the picture at once, never the glyph while the
// picture is decoded again.
TEST_F(ProfileInApp, TheAvatarKeepsItsPictureAcrossRebuilds) {
  // A non-empty id makes GetCurrentUser include it in its answer, which gives the profile a
  // picture to download.
  account->avatar_id = std::string(64, 'd');
  quenlo::AvatarContentResponse picture;
  const auto photo = test::camera_photo_jpeg(640, 480);
  picture.set_data(std::string(photo.begin(), photo.end()));
  server.reply("/quenlo.UserService/DownloadAvatar", picture);
  start();
  app::ProfileView& view = open_profile();
  // The first picture may take its time, so it is waited for. The checks after each rebuild must
  // not wait in the same way.
  ASSERT_TRUE(test::run_until([&] { return view.avatar() && view.avatar()->shows_picture(); }))
      << "the picture was never shown";
  for (int rebuild = 0; rebuild < 3; ++rebuild) {
    // Asks for a rebuild by hand. Once none is pending, the avatar is fetched from the view again,
    // since the earlier widget has been replaced, and is checked without polling: a wait here
    // would also accept an avatar that shows the glyph first and the picture a moment later.
    view.controller().update();
    ASSERT_TRUE(test::run_until([&] { return !view.rebuild_pending(); }));
    ASSERT_TRUE(view.avatar());
    EXPECT_TRUE(view.avatar()->shows_picture()) << "rebuild " << rebuild << " shows the glyph";
  }
}

// --- the password dialog --------------------------------------------------------

struct PasswordCase {
  const char* what;
  const char* current;
  const char* fresh;
  const char* confirmation;
  const char* refusal;  // the message shown, or null when sent
};

TEST_F(ProfileInApp, PasswordDialogRefusesBadEntriesWithoutACallAndSendsAGoodOne) {
  start();
  const std::vector<app::QuenloTextField*> fields = open_password_dialog();
  ASSERT_EQ(fields.size(), 3u);
  // The order matters. The refused entries come first, so the call count is still 0 after each of
  // them and exactly 1 after the valid one. In the second case "secret-one" and three spaces also
  // differ, yet the message is the one about blank fields: blankness is checked before the
  // comparison.
  const PasswordCase cases[] = {
      {"mismatch", "old-pass", "secret-one", "secret-two", "The new password and its confirmation differ."},
      {"blank confirmation", "old-pass", "secret-one", "   ", "Fill in all password fields."},
      {"blank current password", "  ", "secret-one", "secret-one", "Fill in all password fields."},
      {"valid", " old-pass ", "secret-one", "secret-one", nullptr},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Two cases in a row expect the same message. Without clearing, the notice left by the earlier
    // one would satisfy the wait of the next.
    notices().clear();
    // The same field pointers serve every case, which works because a refusal leaves the dialog
    // and its fields in place.
    fields[0]->entry().set_text(c.current);
    fields[1]->entry().set_text(c.fresh);
    fields[2]->entry().set_text(c.confirmation);
    fields[2]->entry().grab_focus();
    enter();
    if (c.refusal) {
      ASSERT_TRUE(notice_is(c.refusal));
      EXPECT_EQ(calls_to(kChangePassword), 0u);
      EXPECT_EQ(layer().size(), 2u) << "the dialog stays with its entries";
      EXPECT_EQ(fields[1]->entry().get_text(), c.fresh);
    } else {
      // From two layers to one: the password dialog has gone and the profile is left.
      ASSERT_TRUE(test::run_until([&] { return layer().size() == 1u; })) << "a changed password closes it";
      ASSERT_EQ(calls_to(kChangePassword), 1u);
      auto sent = last_request<quenlo::ChangePasswordRequest>(kChangePassword);
      EXPECT_EQ(sent.old_password(), " old-pass ") << "as typed, as the sign-in sends it";
      EXPECT_EQ(sent.new_password(), "secret-one");
      EXPECT_EQ(sent.confirm_password(), "secret-one");
    }
  }
  ASSERT_NE(top(), nullptr);
  EXPECT_FALSE(test::find_all<app::ProfileView>(*top()).empty()) << "the profile stays open beneath";
}

// Three failed attempts in a row, the last refused by the server: the
// notices queue and show one at a time, in the order of the presses; a later
// error neither takes the shown one's place nor drops those waiting.
TEST_F(ProfileInApp, FailedAttemptsShowTheirErrorsInTurn) {
  // Takes the place of the success that the fixture registered for this call.
  server.fail(kChangePassword, grpc::StatusCode::INVALID_ARGUMENT, "current password is wrong");
  start();
  const std::vector<app::QuenloTextField*> fields = open_password_dialog();
  ASSERT_EQ(fields.size(), 3u);
  struct Attempt {
    const char* current;
    const char* fresh;
    const char* confirmation;
  };
  // The first attempt fails on blank fields and the second on the differing confirmation, both
  // before any call. The third passes those checks, so its error has to come from the server.
  const Attempt attempts[] = {
      {"", "", ""}, {"old-pass", "secret-one", "secret-two"}, {"wrong-pass", "secret-one", "secret-one"}};
  std::string first;
  // The notice on display is not counted as waiting, so attempt i is complete when i notices wait:
  // 0 after the first, 1 after the second, 2 after the third. Waiting for that count before the
  // next attempt fixes the order of the queue, although the last error arrives only after a round
  // trip.
  for (std::size_t i = 0; i < std::size(attempts); ++i) {
    const Attempt& a = attempts[i];
    SCOPED_TRACE(a.confirmation);
    fields[0]->entry().set_text(a.current);
    fields[1]->entry().set_text(a.fresh);
    fields[2]->entry().set_text(a.confirmation);
    fields[2]->entry().grab_focus();
    enter();
    // The attempt's error has come once it is shown or waits in the queue.
    ASSERT_TRUE(test::run_until([&] { return notices().current() && notices().waiting() == i; }))
        << "the attempt's error is not in the queue; waiting " << notices().waiting();
    // Remembers the text on display after the first attempt. Nothing is dismissed inside this
    // loop, so the same text must still be there after the later ones.
    if (i == 0) first = notices().current()->message;
    EXPECT_EQ(notices().current()->message, first) << "a later error took the first one's place";
  }
  // Three attempts but one call: the first two were stopped in the dialog.
  EXPECT_EQ(calls_to(kChangePassword), 1u);

  // Each is read in turn.
  std::vector<std::string> shown{notices().current()->message};
  // Each dismissal has to bring up the next notice and shorten the queue by exactly one, here from
  // 2 to 1 and then from 1 to 0. A drop by more than one would mean that an error was lost, and
  // the wait would fail.
  while (shown.size() < std::size(attempts)) {
    const std::size_t waiting = notices().waiting();
    notices().dismiss_current();
    ASSERT_TRUE(test::run_until([&] { return notices().current() && notices().waiting() + 1 == waiting; }))
        << "the waiting error was not shown next";
    shown.push_back(notices().current()->message);
  }
  EXPECT_EQ(shown[0], "Fill in all password fields.");
  EXPECT_EQ(shown[1], "The new password and its confirmation differ.");
  // The wording for the server's refusal is left open: it only has to be non-empty and different
  // from the message before it.
  EXPECT_NE(shown[2], shown[1]) << "the server's refusal";
  EXPECT_FALSE(shown[2].empty());
}

// --- the account's self-deletion ------------------------------------------------

TEST_F(ProfileInApp, DeletionRequestsACodeConfirmsAndLandsSignedOutOnTheSignIn) {
  quenlo::SelfDeletionRequestResponse challenge;
  // Makes the form ask for a password besides the code, which the test relies on when it looks for
  // password_field() after the request.
  challenge.set_password_required(true);
  auto* owned = challenge.add_owned_workspaces();
  owned->set_id("w1");
  owned->set_name("Stroy Yard LLC");
  owned->set_balance("12,50");
  server.reply(kRequestDeletion, challenge);
  start();
  app::ProfileView& view = open_profile();
  ASSERT_NE(view.delete_account_button(), nullptr);
  // The dialog may still settle its width class and rebuild, replacing the
  // button between finding and pressing it: a button pressed is never pressed
  // again, a new one is.
  app::AccountDeletionForm* form = nullptr;
  Gtk::Button* pressed = nullptr;
  // The condition acts as well as checks: at each poll it looks for the form and, while there is
  // none, presses the delete button the view holds at that moment. The button is asked for again
  // each time because a pointer kept from before a rebuild would point to a widget that is gone.
  ASSERT_TRUE(test::run_until([&] {
    form = top() ? dynamic_cast<app::AccountDeletionForm*>(top()) : nullptr;
    if (form && form->get_mapped()) return true;
    Gtk::Button* button = view.delete_account_button();
    if (!form && button && button != pressed && test::clickable(*button)) {
      pressed = button;
      test::click_button(*button);
    }
    return false;
  })) << "layers "
      << layer().size() << ", on top " << (top() ? typeid(*top()).name() : "nothing") << ", pressed "
      << (pressed != nullptr) << ", deleting " << view.controller().deleting();
  EXPECT_EQ(layer().size(), 2u);
  EXPECT_EQ(form->code_field(), nullptr) << "no challenge before the request";

  // The first confirmation sends the request. The code field appears only once the server's
  // challenge has come back.
  enter();
  ASSERT_TRUE(test::run_until([&] { return form->code_field() && form->code_field()->get_mapped(); }));
  EXPECT_EQ(calls_to(kRequestDeletion), 1u);
  EXPECT_TRUE(shows(*form, "Stroy Yard LLC"));
  ASSERT_NE(form->password_field(), nullptr);

  // A blank code is ignored.
  form->code_field()->entry().set_text("  ");
  form->submit();
  // An absent call cannot be waited for, so the loop runs for a while to give a wrongly sent one
  // time to reach the server.
  test::pump_for(100ms);
  EXPECT_EQ(calls_to(kConfirmDeletion), 0u);

  // What the session holds at the moment the sign-in page comes.
  std::optional<bool> tokens_at_sign_in;
  std::optional<bool> signed_in_at_sign_in;
  // Samples the session inside the route change itself, because a check after the wait below could
  // not tell tokens cleared in time from tokens cleared a little late. The first arrival counts
  // and later changes are ignored. The optionals stay empty if the page never came, which the test
  // tells apart from a recorded false.
  sigc::connection watch = root().navigator().signal_changed().connect([&] {
    if (route() != "/auth/login" || tokens_at_sign_in) return;
    tokens_at_sign_in = app::ServiceLocator::instance().get<app::AuthTokenManager>().pair().has_value();
    signed_in_at_sign_in = app::AuthService::instance().is_logged_in();
  });
  form->code_field()->entry().set_text("123456");
  form->password_field()->entry().set_text(" pass word ");
  test::click_button(form->content().confirm_button());
  ASSERT_TRUE(test::run_until(
      [&] {
        auto* login = screen_as<app::LoginScreen>();
        return route() == "/auth/login" && login && login->get_mapped();
      },
      10s));
  // The handler holds references to local variables, so it is disconnected before they go out of
  // scope.
  watch.disconnect();
  ASSERT_EQ(calls_to(kConfirmDeletion), 1u);
  auto sent = last_request<quenlo::ConfirmSelfDeletionRequest>(kConfirmDeletion);
  EXPECT_EQ(sent.code(), "123456");
  EXPECT_EQ(sent.password(), " pass word ") << "the password goes as typed";
  ASSERT_TRUE(tokens_at_sign_in.has_value());
  EXPECT_FALSE(*tokens_at_sign_in) << "the tokens are gone before the sign-in page shows";
  EXPECT_FALSE(*signed_in_at_sign_in);
  // The secret store is checked apart from the token manager: tokens gone from memory but left in
  // the store would still be there at the next start.
  EXPECT_EQ(test::run_task(secrets->get("quenlo_access_token")), std::nullopt);
  ASSERT_TRUE(notice_is("The account has been deleted."));
  EXPECT_TRUE(layer().empty()) << "no profile left over the sign-in page";
  EXPECT_EQ(calls_to(kCancelDeletion), 0u) << "a finished deletion cancels nothing";
}

// After the re-authentication for a deletion the page takes the request
// over; the dialogs still open under it no longer own it, so closing them
// cancels nothing. Leaving the page does.
TEST_F(ProfileInApp, TheReauthenticationLandingKeepsTheRequestWhenTheOldDialogsClose) {
  quenlo::SelfDeletionRequestResponse challenge;
  challenge.set_reauth_required(true);
  server.reply(kRequestDeletion, challenge);
  server.reply(kCancelDeletion, quenlo::MessageResponse());
  start();
  app::ProfileView& view = open_profile();
  view.open_account_deletion();
  app::AccountDeletionForm* dialog_form = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    dialog_form = top() ? dynamic_cast<app::AccountDeletionForm*>(top()) : nullptr;
    return dialog_form && dialog_form->get_mapped();
  }));
  // Sends the request straight from the form. The challenge it then holds is what the sign-in's
  // landing has to find.
  dialog_form->submit();
  ASSERT_TRUE(test::run_until([&] { return dialog_form->holds_challenge(); }));

  // What the re-authentication's start and the sign-in's landing do.
  app::install_deletion_reauth_hook();
  // Hands the dialog's challenge to the shared state before the landing opens. The landing is
  // given no target of its own, so reaching the deletion page depends on the request pending
  // there.
  app::SelfDeletionState::instance().begin_reauth(*dialog_form->challenge());
  test::run_task(app::PostAuthNavigator::instance().open_landing(std::nullopt));
  app::AccountDeletionScreen* page = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    page = screen_as<app::AccountDeletionScreen>();
    return route() == "/app/account-deletion" && page && page->get_mapped();
  }));
  EXPECT_TRUE(page->form().holds_challenge()) << "the page adopts the pending request";
  ASSERT_EQ(layer().size(), 2u) << "the profile and the deletion dialog are still open";

  // The dialog goes with this click, so dialog_form must not be used after it.
  test::click_button(dialog_form->content().cancel_button());
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 1u; }));
  // The profile under it goes too.
  layer().signal_dismiss_requested().emit(layer().top());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  // Gives a cancellation sent by the closing dialogs time to arrive before the count is checked
  // for 0.
  test::pump_for(100ms);
  EXPECT_EQ(calls_to(kCancelDeletion), 0u) << "the closed dialogs no longer own the request";
  EXPECT_TRUE(app::SelfDeletionState::instance().pending_challenge().has_value());
  test::save_png(window, "account_deletion_landing");

  // Replaces the whole route and so takes the page away, now the one holder of the request. The
  // count goes from 0 to exactly 1, which shows both that the page cancels and that nobody else
  // did.
  ASSERT_TRUE(root().navigator().off_all("/"));
  ASSERT_TRUE(test::run_until([&] { return calls_to(kCancelDeletion) == 1u; }))
      << "leaving the page cancels the request it held";
}

// The legal consents at the opening size in both languages and both themes:
// each card's texts and buttons lie inside its border and padding, the
// cookie card's history line after a withdrawal and a new grant included.
TEST_F(ProfileInApp, TheConsentCardsHoldTheirContentInsideTheirBorder) {
  quenlo::ConsentsListResponse consents;
  // Fills in what the entries have in common, so that the calls below differ only in id, kind,
  // action and time.
  const auto add = [&consents](const char* id, const char* kind, const char* action, const char* at) {
    auto* c = consents.add_items();
    c->set_id(id);
    c->set_consent_id("consent-1");
    c->set_kind(kind);
    c->set_action(action);
    c->set_policy_version("2.1");
    c->set_created_at(at);
  };
  // Four entries but two cards: c1 makes the offer's card, while c2 to c4 are one history of
  // granting, withdrawing and granting again within the cookie card.
  add("c1", "offer", "granted", "2026-11-02T09:15:00Z");
  // Index 0 is c1, the one entry added so far; these two fields are given to the offer alone.
  consents.mutable_items(0)->set_document_id("doc-1");
  consents.mutable_items(0)->set_valid_from("2026-11-02T09:15:00Z");
  add("c2", "cookie", "granted", "2026-11-02T09:16:00Z");
  add("c3", "cookie", "withdrawn", "2026-11-20T18:40:00Z");
  add("c4", "cookie", "granted", "2026-12-01T08:05:00Z");
  server.reply("/quenlo.ConsentService/ListUserConsents", consents);
  window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
  start();
  ASSERT_FALSE(HasFatalFailure());
  struct Look {
    const char* language;
    app::ThemeMode theme;
    const char* name;
  };
  const Look looks[] = {{"en", app::ThemeMode::light, "en_light"},
                        {"ru", app::ThemeMode::light, "ru_light"},
                        {"en", app::ThemeMode::dark, "en_dark"},
                        {"ru", app::ThemeMode::dark, "ru_dark"}};
  // Each round sets the language and the theme before it opens the dialog and closes it at the
  // end, so every look is measured on newly opened cards.
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    ASSERT_TRUE(switch_language(look.language));
    root().frame().actions.set_theme(look.theme);
    root().frame().slots.show_legal_consents();
    std::vector<Gtk::EventBox*> cards;
    ASSERT_TRUE(test::run_until([&] {
      // The list is emptied at each poll. Cards gathered in an earlier one would otherwise be
      // counted twice or may already have been replaced.
      cards.clear();
      if (layer().empty()) return false;
      for (auto* box : test::find_all<Gtk::EventBox>(*layer().card(layer().top())))
        if (box->get_style_context()->has_class("legal-consent-card") && box->get_mapped())
          cards.push_back(box);
      return cards.size() == 2u;
    })) << "the offer's card and the cookie card";
    painted_twice();
    for (Gtk::EventBox* card : cards) {
      auto style = card->get_style_context();
      const Gtk::Border border = style->get_border(style->get_state());
      const Gtk::Border padding = style->get_padding(style->get_state());
      Gtk::Widget* content = card->get_child();
      ASSERT_NE(content, nullptr);
      const auto inner = test::area_in(*content, *card);
      ASSERT_TRUE(inner);
      // The card's inner rectangle in its own coordinates. With a border of 1 and a padding of 16
      // on each side, a card 300 wide leaves its content the span from 17 to 283.
      const int left = border.get_left() + padding.get_left(), top = border.get_top() + padding.get_top();
      const int right = card->get_allocated_width() - border.get_right() - padding.get_right();
      const int bottom = card->get_allocated_height() - border.get_bottom() - padding.get_bottom();
      // Not fatal, so one overflowing card does not hide the result for the other card or for the
      // looks that follow.
      EXPECT_TRUE(inner->get_x() >= left && inner->get_y() >= top &&
                  inner->get_x() + inner->get_width() <= right &&
                  inner->get_y() + inner->get_height() <= bottom)
          << "the card's content at " << test::describe(*inner) << " in a card of "
          << card->get_allocated_width() << "x" << card->get_allocated_height() << " with " << left << "/"
          << top << " of border and padding";
    }
    test::save_png(window, std::string("legal_consents_") + look.name);
    // Closes the dialog, and the wait for an empty layer keeps the next round from finding this
    // round's cards.
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  }
}

}  // namespace
