// Opening inbox items (from the panel and from a clicked desktop
// notification), the desktop-notification payload and the count badge's
// numbers.
#include "app/controller/notifications/inbox_open.h"

#include <gtest/gtest.h>

#include "app/controller/notifications/broadcast_dialog_controller.h"
#include "app/controller/notifications/inbox_badge_model.h"
#include "app/helpers/services/notifications/notification_payload.h"
#include "app/utils/motion/ease_out.h"
#include "tests/support/main_loop.h"

namespace {

using app::AppNotification;

// Records the opener's callbacks in one shared list, so a test checks their order as well as their
// presence. The lambdas from env() point back at the rig, which therefore has to outlive the task
// that uses them.
struct OpenRig {
  std::vector<std::string> events;
  bool card_available = true;
  bool fail_mark = false;
  std::vector<app::Task<void>> background;

  app::Task<void> note(std::string what) {
    events.push_back(std::move(what));
    co_return;
  }
  // Logs before it throws, so a refused marking still shows as "mark:n1" followed by whatever the
  // opener does about it.
  app::Task<void> mark(std::string id) {
    events.push_back("mark:" + id);
    if (fail_mark) throw std::runtime_error("refused");
    co_return;
  }

  app::InboxOpenEnvironment env() {
    app::InboxOpenEnvironment e;
    e.show_legal_from_inbox = [this] { return note("legal"); };
    e.open_broadcast = [this](AppNotification n) { return note("broadcast:" + n.title); };
    // An empty optional means that no card can be opened. The panel then falls back to marking the
    // item read, the desktop path to the notifications route.
    e.open_issue_card = [this](bool admin, std::string id) -> std::optional<app::Task<void>> {
      if (!card_available) return std::nullopt;
      return note(std::string(admin ? "card-admin:" : "card-user:") + id);
    };
    e.mark_read = [this](std::string id) { return mark(std::move(id)); };
    // The work is stored and not awaited here, so the log shows "background" but no "mark:n1" from
    // it.
    e.spawn_quietly = [this](app::Task<void> work) {
      events.push_back("background");
      background.push_back(std::move(work));
    };
    e.navigate = [this](std::string route) { events.push_back("go:" + route); };
    e.yield = [this] { return note("yield"); };
    e.show_error = [this](std::exception_ptr) { events.push_back("error"); };
    return e;
  }
};

// The fixed id and title are what appear in the expected logs as "mark:n1" and "broadcast:T".
AppNotification item(std::string type, std::string entity_type, std::string entity_id = "",
                     std::string audience = "") {
  AppNotification n;
  n.id = "n1";
  n.type = std::move(type);
  n.entity_type = std::move(entity_type);
  n.entity_id = std::move(entity_id);
  n.audience = std::move(audience);
  n.title = "T";
  return n;
}

TEST(InboxOpen, FromThePanel) {
  struct Case {
    AppNotification n;
    bool card;
    std::vector<std::string> events;
  };
  AppNotification read_plain = item("other", "other");
  // A read item is closed and yielded for like the others, but has nothing left to mark, so its
  // log ends there.
  read_plain.read_at = app::DateTime::local(1);
  // The close and the yield come first for each kind of item. A reply opens the admin card and a
  // comment the user card, with the entity id trimmed from " 42 " to "42". Items that open nothing
  // are marked in the foreground, not through spawn_quietly.
  const std::vector<Case> cases = {
      {item("legal_bundle", ""), true, {"close", "yield", "legal"}},
      {item("admin_broadcast", ""), true, {"close", "yield", "background", "broadcast:T"}},
      {item("user_issue_reply", "user_issue", " 42 "),
       true,
       {"close", "yield", "background", "card-admin:42"}},
      {item("user_issue_comment", "user_issue", "42"),
       true,
       {"close", "yield", "background", "card-user:42"}},
      {item("user_issue_comment", "user_issue", "42"), false, {"close", "yield", "mark:n1"}},
      {item("other", "other"), true, {"close", "yield", "mark:n1"}},
      {read_plain, true, {"close", "yield"}},
  };
  // A new rig for each row keeps one row's events out of the next row's log.
  for (const auto& c : cases) {
    OpenRig rig;
    rig.card_available = c.card;
    test::run_task(app::open_inbox_item_from_panel(
        rig.env(), [&rig] { rig.events.push_back("close"); }, c.n));
    EXPECT_EQ(rig.events, c.events) << c.n.type;
  }
  OpenRig failing;
  failing.fail_mark = true;
  // The close callback may be empty, so no "close" is logged. The refused marking ends in
  // show_error and does not escape from the task, or run_task would throw here.
  test::run_task(app::open_inbox_item_from_panel(failing.env(), {}, item("other", "other")));
  EXPECT_EQ(failing.events, (std::vector<std::string>{"yield", "mark:n1", "error"}));
}

TEST(InboxOpen, FromADesktopNotification) {
  struct Case {
    std::string payload;
    bool card;
    std::vector<std::string> events;
  };
  // There is no panel here, so no close or yield is expected. An issue comment opens the admin
  // card only when the audience is "global_admins". A blank entity id, a missing card and an
  // unhandled entity type all lead to the notifications route after the background work, while a
  // payload that gives no map goes there directly.
  const std::vector<Case> cases = {
      {R"({"id":"n1","type":"legal_bundle"})", true, {"legal"}},
      {R"({"id":"n1","entity_type":"notification_broadcast","type":"x","title":"Hi"})",
       true,
       {"background", "broadcast:Hi"}},
      {R"({"id":"n1","entity_type":"user_issue","entity_id":"7","type":"user_issue_reply"})",
       true,
       {"background", "card-admin:7"}},
      {R"({"id":"n1","entity_type":"user_issue","entity_id":"7","type":"user_issue_comment","audience":"global_admins"})",
       true,
       {"background", "card-admin:7"}},
      {R"({"id":"n1","entity_type":"user_issue","entity_id":"7","type":"user_issue_comment","audience":"me"})",
       true,
       {"background", "card-user:7"}},
      {R"({"id":"n1","entity_type":"user_issue","entity_id":"7","type":"user_issue_comment"})",
       false,
       {"background", "go:/app/notifications"}},
      {R"({"id":"n1","entity_type":"user_issue","entity_id":"  ","type":"user_issue_reply"})",
       true,
       {"background", "go:/app/notifications"}},
      {R"({"id":"n1","entity_type":"workspace","type":"invite"})",
       true,
       {"background", "go:/app/notifications"}},
      {"[1,2]", true, {"go:/app/notifications"}},
      {"not json", true, {"go:/app/notifications"}},
  };
  for (const auto& c : cases) {
    OpenRig rig;
    rig.card_available = c.card;
    test::run_task(app::open_inbox_notification_from_payload(rig.env(), c.payload));
    EXPECT_EQ(rig.events, c.events) << c.payload;
  }
}

TEST(NotificationPayload, RoundTripsAndDecodesDefensively) {
  AppNotification n = item("user_issue_reply", "user_issue", "42", "global_admins");
  // Quotes, Cyrillic letters, a line break and a dash all have to survive the trip through JSON.
  n.title = "Ответ \"по\" заявке";
  n.body = "line 1\nline 2 — ok";
  const std::string payload = app::encode_os_notification_payload(n);
  // The line break in the body must be written as an escape, which keeps the payload on a single
  // line.
  EXPECT_EQ(payload.find('\n'), std::string::npos);
  EXPECT_NE(payload.find("Ответ"), std::string::npos);  // written unescaped
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; it
  // also pins the order of the first three keys.
  EXPECT_EQ(payload.rfind(R"({"id":"n1","entity_id":"42","entity_type":"user_issue",)", 0), 0u);
  const auto map = app::decode_os_notification_payload(payload);
  const AppNotification back = app::notification_from_open_map(map);
  EXPECT_EQ(back.id, n.id);
  EXPECT_EQ(back.entity_id, n.entity_id);
  EXPECT_EQ(back.entity_type, n.entity_type);
  EXPECT_EQ(back.type, n.type);
  EXPECT_EQ(back.audience, n.audience);
  EXPECT_EQ(back.title, n.title);
  EXPECT_EQ(back.body, n.body);

  // A wrong JSON type, blank text and broken JSON all give an empty map instead of an exception.
  for (const char* bad : {"[]", "null", "  ", "{broken"}) {
    EXPECT_TRUE(app::decode_os_notification_payload(bad).empty()) << bad;
  }
  // Seven entries come back although the input has three keys: the number 15 becomes the text
  // "15", while null and absent fields become empty strings.
  const auto numeric = app::decode_os_notification_payload(R"({"id":15,"extra":"x","body":null})");
  EXPECT_EQ(numeric.size(), 7u);
  EXPECT_EQ(numeric.at("id"), "15");
  EXPECT_EQ(numeric.at("title"), "");
  EXPECT_EQ(numeric.at("body"), "");

  // An empty map is read as an active admin broadcast. The is_active value is text, so "false" has
  // to be compared as a string.
  const AppNotification defaults = app::notification_from_open_map({});
  EXPECT_EQ(defaults.type, "admin_broadcast");
  EXPECT_EQ(defaults.entity_type, "notification_broadcast");
  EXPECT_TRUE(defaults.is_active);
  EXPECT_FALSE(app::notification_from_open_map({{"is_active", "false"}}).is_active);
}

TEST(InboxBadge, LabelRippleAndPulse) {
  EXPECT_EQ(app::badge_label(5), "5");
  EXPECT_EQ(app::badge_label(99), "99");
  EXPECT_EQ(app::badge_label(120), "99+");
  // Only a rising count ripples; an equal or falling one does not.
  EXPECT_TRUE(app::badge_ripples(3, 4));
  EXPECT_FALSE(app::badge_ripples(4, 3));
  EXPECT_FALSE(app::badge_ripples(4, 4));

  // The scale starts and ends at exactly 1, so the badge does not jump when the animation begins
  // or stops. In between it has reached 1.28 at 0.28 and is shrinking again by 0.5.
  EXPECT_DOUBLE_EQ(app::badge_pulse(0), 1);
  EXPECT_DOUBLE_EQ(app::badge_pulse(1), 1);
  EXPECT_NEAR(app::badge_pulse(0.28), 1.28, 1e-9);
  EXPECT_GT(app::badge_pulse(0.14), 1.0);
  EXPECT_LT(app::badge_pulse(0.9), app::badge_pulse(0.5));
  EXPECT_NEAR(app::ease_out(0.5), 0.6846, 0.001);  // the CSS ease-out at half time

  EXPECT_TRUE(app::badge_rings(0).empty());
  // The three values fit u = (t - 0.16 * i) / 0.72 for ring i: 0.36 / 0.72 = 0.5, 0.20 / 0.72 =
  // 0.278 and 0.04 / 0.72 = 0.055.
  const auto rings = app::badge_rings(0.36);  // u = 0.5, 0.278, 0.055
  ASSERT_EQ(rings.size(), 3u);
  // At u = 0.5 the radius is 15, the line width 2.2 * 0.725 = 1.595 and the opacity 0.275: a ring
  // grows while it thins and fades.
  EXPECT_NEAR(rings[0].radius, 8 + 14 * 0.5, 1e-9);
  EXPECT_NEAR(rings[0].line_width, 2.2 * (1 - 0.55 * 0.5), 1e-9);
  EXPECT_NEAR(rings[0].opacity, 0.55 * 0.5, 1e-9);
  // By the same formula u is 1.375, 1.153 and 0.931 here, and a ring is dropped once it passes 1.
  EXPECT_EQ(app::badge_rings(0.99).size(), 1u);  // the first two rings have ended
}

}  // namespace

namespace {

// Scripts the two places a broadcast can be looked up in, the local preview and the server, and
// counts the server requests so that a test can tell which one supplied the item.
struct BroadcastRig {
  std::vector<AppNotification> preview;
  std::optional<AppNotification> server;
  bool fail = false;
  int fetches = 0;
  std::vector<std::string> marked;

  app::Task<std::optional<AppNotification>> find(std::string) {
    // Counted before the throw, so a failed request is a request too.
    ++fetches;
    if (fail) throw std::runtime_error("down");
    co_return server;
  }
  app::BroadcastDialogEnvironment env() {
    app::BroadcastDialogEnvironment e;
    e.preview = [this] { return preview; };
    e.find_by_id = [this](std::string id) { return find(std::move(id)); };
    e.mark_read = [this](std::string id) { marked.push_back(id); };
    return e;
  }
};

TEST(BroadcastDialog, ResolvesFromTheGivenItemThePreviewOrTheServer) {
  // Has an id with blanks around it and no text, so it cannot be shown as it is. Finding the full
  // item under "b1" in the preview works only if the id is trimmed first.
  AppNotification bare;
  bare.id = " b1 ";
  AppNotification full = bare;
  full.id = "b1";
  full.title = "  Maintenance  ";
  full.body = "Tonight";
  struct Case {
    const char* name;
    AppNotification given;
    std::vector<AppNotification> preview;
    std::optional<AppNotification> server;
    bool fail;
    int fetches;
    bool missing;
    std::string title;
  };
  AppNotification no_id;
  // The fetch count shows the order of the sources: a complete item or a preview hit costs no
  // request, and only an incomplete item absent from the preview costs one. An item without an id
  // is missing at once, as there is nothing to look up.
  const std::vector<Case> cases = {
      {"given", full, {}, std::nullopt, false, 0, false, "Maintenance"},
      {"no id", no_id, {}, std::nullopt, false, 0, true, ""},
      {"preview", bare, {full}, std::nullopt, false, 0, false, "Maintenance"},
      {"server", bare, {}, full, false, 1, false, "Maintenance"},
      {"not found", bare, {}, std::nullopt, false, 1, true, ""},
      {"failed", bare, {}, std::nullopt, true, 1, true, ""},
  };
  for (const auto& c : cases) {
    BroadcastRig rig;
    rig.preview = c.preview;
    rig.server = c.server;
    rig.fail = c.fail;
    app::BroadcastDialogController controller(rig.env());
    test::run_task(controller.resolve(c.given));
    EXPECT_EQ(rig.fetches, c.fetches) << c.name;
    EXPECT_EQ(controller.missing(), c.missing) << c.name;
    // Loading has to end on each path, the failed request included, or the dialog would wait
    // forever.
    EXPECT_FALSE(controller.loading()) << c.name;
    EXPECT_EQ(controller.title(), c.title) << c.name;
    // Only a broadcast that was found is marked read, once and under its trimmed id.
    EXPECT_EQ(rig.marked, c.missing ? std::vector<std::string>{} : std::vector<std::string>{"b1"}) << c.name;
  }
}

}  // namespace
