/*
 * Puts the shell's overlay into a real window and checks its layers: the notice view fed by the
 * snack bar queue, the modal layer for dialogs, and the host that shows the navigator's current
 * screen. Two kinds of time run side by side. The queue moves only when a test advances the fake
 * clock, while mapping, layout and the notice's reveal need the real main loop to be pumped. A
 * test therefore advances the clock to change which notice is due, and pumps or waits before it
 * reads what is drawn.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/view/app_overlay.h"
#include "app/view/navigator_host.h"
#include "app/view/widget_route_content.h"
#include "app/view/window_lifecycle.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

using namespace std::chrono_literals;

// The style lookup hands back an allocated colour that the caller must free, so it is copied out
// first. A null result reads as fully transparent black.
GdkRGBA background_of(Gtk::Widget& widget) {
  GdkRGBA* color = nullptr;
  gtk_style_context_get(widget.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL, "background-color", &color,
                        nullptr);
  GdkRGBA out = color ? *color : GdkRGBA{0, 0, 0, 0};
  if (color) gdk_rgba_free(color);
  return out;
}

// Channels are compared on the 0 to 255 scale with half a step of tolerance, so 211 passes for
// 210.5 to 211.5 and a neighbouring shade fails.
void expect_colour(const GdkRGBA& got, int r, int g, int b, double a, const char* what) {
  EXPECT_NEAR(got.red * 255, r, 0.5) << what;
  EXPECT_NEAR(got.green * 255, g, 0.5) << what;
  EXPECT_NEAR(got.blue * 255, b, 0.5) << what;
  EXPECT_NEAR(got.alpha, a, 0.005) << what;
}

// The card lies two levels down: the view's child is a frame, and the frame's child carries the
// background colour. Null comes back if the frame is absent or is not a single-child container.
Gtk::Widget* card_of(app::SnackBarView& view) {
  auto* frame = dynamic_cast<Gtk::Bin*>(view.get_child());
  return frame ? frame->get_child() : nullptr;
}

// Reports its own destruction through a counter owned by the test, which must outlive every label
// holding the reference.
class CountedLabel : public Gtk::Label {
 public:
  CountedLabel(const std::string& text, int& destroyed) : Gtk::Label(text), destroyed_(destroyed) {}
  ~CountedLabel() override { ++destroyed_; }

 private:
  int& destroyed_;
};

class ShellView : public ::testing::Test {
 protected:
  void SetUp() override {
    window.set_default_size(800, 600);
    window.add(overlay);
    window.show_all();
    test::run_until([&] { return window.get_mapped(); }, 2s);
  }

  // Declaration order matters: the queue is built on the clock and the overlay on the queue, so
  // destruction in reverse takes the overlay down before what it refers to.
  test::FakeClock clock;
  app::SnackBarQueue queue{clock};
  Gtk::Window window;
  app::AppOverlay overlay{queue};
};

TEST_F(ShellView, TheOverlayStacksPageModalAndNoticeLayers) {
  Gtk::Label page("page");
  overlay.set_page(page);
  EXPECT_EQ(overlay.page(), &page);
  auto children = overlay.get_children();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1], &overlay.modal_layer());
  EXPECT_EQ(children[2], &overlay.notice_layer());
  EXPECT_FALSE(overlay.modal_layer().get_visible()) << "no dialog, no scrim";
}

TEST_F(ShellView, NoticesFollowTheOneQueueWithTheirStatusColours) {
  app::AppMessageCatalog catalog("unused");
  app::AppMessageResolver resolver(catalog);
  app::Translator translator("unused");
  ASSERT_TRUE(translator.load(app::Language::from_code("en"),
                              {std::string(R"({"msg_error": ["Error"], "msg_info": ["Information"],
                                               "msg_warning": ["Warning"]})")}));
  app::AppTooltipNotifier notifier(resolver, translator, queue);

  // All three notices are queued at fake time 0 and shown one after another. Each has a turn of
  // 5000 ms, its last 1000 ms spent leaving, so the turns start at 0, 5000 and 10000 and the queue
  // is empty at 15000.
  notifier.show_error_text("<b>Not markup</b>");
  notifier.show_resolved({app::AppMessageStatus::info, "Saved", std::nullopt});
  notifier.show_resolved({app::AppMessageStatus::warn, "3 of 5 rows", std::nullopt});
  test::pump_for(50ms);

  auto& view = overlay.notice_layer();
  Gtk::Widget* card = card_of(view);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(view.get_visible());
  EXPECT_TRUE(view.get_reveal_child());
  EXPECT_EQ(view.title_label().get_text(), "Error");
  EXPECT_EQ(view.message_label().get_text(), "<b>Not markup</b>") << "server text is shown as plain text";
  expect_colour(background_of(*card), 211, 47, 47, 0.92, "error");
  // Drawn in frame by frame, then fully shown.
  ASSERT_TRUE(test::run_until([&] { return view.shown_fraction() == 1.0; }, 10s));
  // A click does not end it.
  Gtk::Widget* frame = view.get_child();
  ASSERT_NE(frame, nullptr);
  // The event lives on the stack and only borrows the window pointer, so no reference is taken and
  // it must not be passed to GDK's event free function.
  GdkEventButton press{};
  press.type = GDK_BUTTON_PRESS;
  press.window = frame->get_window()->gobj();
  press.button = 1;
  frame->event(reinterpret_cast<GdkEvent*>(&press));
  EXPECT_FALSE(queue.leaving());

  clock.advance(4000ms);
  EXPECT_FALSE(view.get_reveal_child()) << "on its way out";
  // The fake clock only starts the exit; the fraction falls as real frames are drawn. The old text
  // has to stay meanwhile, or the next notice would flash up inside the one leaving.
  ASSERT_TRUE(test::run_until([&] { return view.shown_fraction() == 0.0; }, 10s));
  EXPECT_EQ(view.message_label().get_text(), "<b>Not markup</b>");
  clock.advance(1000ms);
  EXPECT_TRUE(view.get_reveal_child());
  EXPECT_EQ(view.title_label().get_text(), "Information");
  expect_colour(background_of(*card), 56, 142, 60, 0.92, "info");

  clock.advance(5000ms);
  EXPECT_EQ(view.message_label().get_text(), "3 of 5 rows");
  expect_colour(background_of(*card), 255, 143, 0, 0.95, "warn");
  EXPECT_EQ(view.style_class(), "quenlo-notice-warn");

  clock.advance(5000ms);
  EXPECT_FALSE(queue.current());
  EXPECT_FALSE(view.get_visible());
}

TEST(SnackBarCurve, EaseOutCircular) {
  EXPECT_EQ(app::SnackBarView::ease_out_circular(0), 0);
  // The curve is sqrt(1 - (t - 1)^2), so t = 0.5 gives sqrt(1 - 0.25), about 0.866.
  EXPECT_NEAR(app::SnackBarView::ease_out_circular(0.5), std::sqrt(0.75), 1e-9);
  EXPECT_EQ(app::SnackBarView::ease_out_circular(1), 1);
  // Without clamping, t = 2 would give sqrt(1 - 1) = 0 and hide a notice whose animation ran past
  // its end.
  EXPECT_EQ(app::SnackBarView::ease_out_circular(2), 1);
}

TEST_F(ShellView, ModalLayerShowsOnlyTheTopDialog) {
  Gtk::Label first("first");
  Gtk::Label second("second");
  auto& modal = overlay.modal_layer();
  std::vector<app::ModalLayer::DialogId> dismissed;
  modal.signal_dismiss_requested().connect([&](app::ModalLayer::DialogId id) { dismissed.push_back(id); });

  const auto a = modal.open(first);
  const auto b = modal.open(second);
  test::pump_for(50ms);
  EXPECT_TRUE(modal.get_visible());
  EXPECT_EQ(modal.top(), b);
  EXPECT_FALSE(modal.card(a)->get_parent()) << "covered dialogs are not shown";
  EXPECT_TRUE(modal.card(b)->get_mapped());

  GdkEventKey escape{};
  escape.type = GDK_KEY_PRESS;
  escape.window = modal.get_window()->gobj();
  escape.keyval = GDK_KEY_Escape;
  // Escape only emits the dismiss signal with the top dialog's id. The handler here merely records
  // it, so both dialogs stay open.
  gtk_widget_event(GTK_WIDGET(modal.gobj()), reinterpret_cast<GdkEvent*>(&escape));
  EXPECT_EQ(dismissed, std::vector<app::ModalLayer::DialogId>{b}) << "the owner decides";
  EXPECT_EQ(modal.size(), 2u);

  // The allocation is valid only because the loop was pumped after opening. Presses are aimed
  // relative to it: 2 pixels inside the corner hits the card, 5 pixels outside hits the scrim.
  const Gtk::Allocation card = modal.card(b)->get_allocation();
  auto press = [&](double x, double y) {
    GdkEventButton event{};
    event.type = GDK_BUTTON_PRESS;
    event.window = modal.get_window()->gobj();
    event.button = 1;
    event.x = x;
    event.y = y;
    gtk_widget_event(GTK_WIDGET(modal.gobj()), reinterpret_cast<GdkEvent*>(&event));
  };
  press(card.get_x() + 2, card.get_y() + 2);
  EXPECT_EQ(dismissed.size(), 1u) << "a press on the card itself";
  press(card.get_x() - 5, card.get_y() - 5);
  EXPECT_EQ(dismissed, (std::vector<app::ModalLayer::DialogId>{b, b})) << "a press on the scrim";
  EXPECT_FALSE(overlay.get_child()->get_sensitive()) << "the page beneath takes no input";

  EXPECT_TRUE(modal.close(b));
  // An id is good for one close; a second attempt reports false and leaves the dialog below
  // untouched.
  EXPECT_FALSE(modal.close(b));
  test::pump_for(50ms);
  EXPECT_TRUE(modal.card(a)->get_mapped());
  EXPECT_TRUE(modal.close(a));
  EXPECT_FALSE(modal.get_visible());
  EXPECT_TRUE(overlay.get_child()->get_sensitive());
  EXPECT_EQ(first.get_parent(), nullptr) << "the caller keeps its widget";
}

TEST_F(ShellView, TheHostShowsTheCurrentScreen) {
  app::ControllerRegistry registry;
  app::Navigator navigator(registry);
  int destroyed = 0;
  // Builds a page factory for the navigator. The inner lambda copies the text because it runs
  // later, when the route is opened; the counter is shared by reference and is declared before the
  // navigator so that it outlives the screens.
  auto screen = [&destroyed](std::string text) {
    return [&destroyed, text] {
      return std::make_unique<app::WidgetRouteContent>(std::make_unique<CountedLabel>(text, destroyed));
    };
  };
  navigator.set_pages({{"/", screen("home"), {}}, {"/next", screen("next"), {}}});
  app::NavigatorHost host(navigator);
  overlay.set_page(host);

  ASSERT_TRUE(navigator.to("/"));
  ASSERT_TRUE(navigator.to("/next"));
  auto* shown = dynamic_cast<Gtk::Label*>(host.shown());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->get_text(), "next");
  EXPECT_EQ(host.get_children().size(), 1u);

  ASSERT_TRUE(navigator.back());
  // The pointer must be fetched again, since going back destroyed the label it referred to.
  shown = dynamic_cast<Gtk::Label*>(host.shown());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->get_text(), "home");
  // Exactly one destruction also proves that the home screen was kept while covered: had it been
  // dropped and rebuilt, the count would be 2.
  EXPECT_EQ(destroyed, 1) << "the popped screen is gone";
  test::pump_for(50ms);
  EXPECT_TRUE(shown->get_mapped());
}

TEST_F(ShellView, EndOfFrameCompletesForAShownWindow) {
  app::WindowLifecycle lifecycle(window);
  test::run_task(lifecycle.end_of_frame(), 5s);
  window.hide();
  // A hidden window draws no frames, so this wait must complete without one; otherwise code
  // awaiting the end of a frame would hang while the window is hidden.
  test::run_task(lifecycle.end_of_frame(), 5s);
  EXPECT_FALSE(lifecycle.resumed());
}

}  // namespace
