/*
 * Builds the about dialog's content and opens it on the frame's modal layer. A stack switches
 * between a loading page with a spinner and a text page that is laid out once, in the constructor.
 * The two version labels wait for loaded data: the controller's update signal leads to refresh(),
 * which fills them and swaps the page. The signal is connected before the load starts and cut in
 * the destructor. show_about_program_modal() stays suspended until the dialog it opened ends.
 */
#include "app/view/layouts/about_box.h"

#include <gtkmm/separator.h>
#include <pango/pango.h>

#include <memory>
#include <optional>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/view/layouts/frame_widgets.h"
#include "quenlo/config.h"

namespace app {
namespace {

Gtk::Widget* divider() {
  auto* line = Gtk::make_managed<Gtk::Separator>();
  add_classes(*line, {"frame-about-divider"});
  return line;
}

Gtk::Label* section_title(const char* key) {
  auto* title = make_label(tr(TrKey(key)), {"frame-about-section"});
  title->set_xalign(0);
  title->set_margin_bottom(8);
  return title;
}

// The factor goes in as a Pango attribute: 1.5 makes a line one and a half times its natural
// height. The list takes ownership of the attribute and the label takes its own reference to the
// list, so just the local reference is dropped at the end.
void set_line_height(Gtk::Label& label, double factor) {
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_line_height_new(factor));
  gtk_label_set_attributes(label.gobj(), attrs);
  pango_attr_list_unref(attrs);
}

}  // namespace

AboutBox::AboutBox(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(frame.health) {
  add_classes(*this, {"frame-about"});
  spinner_.set_size_request(32, 32);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  loading_box_.set_size_request(-1, 200);
  loading_box_.pack_start(spinner_, Gtk::PACK_EXPAND_WIDGET);
  stack_.add(loading_box_, "loading");
  add_classes(body_, {"frame-about-body"});
  stack_.add(body_, "info");
  // Only the shown page counts, so the box is no taller than the ring
  // while it loads.
  stack_.set_homogeneous(false);
  pack_start(stack_, Gtk::PACK_EXPAND_WIDGET);

  build_body();
  // Must come before the page is chosen: a GtkStack ignores a request to show a child that is not
  // itself visible.
  show_all();
  stack_.set_visible_child("loading");
  spinner_.start();
  // Connected before load(), so an update raised during that call is not missed. The refresh()
  // after it covers a controller that already holds its info by then.
  updated_ = controller_.signal_update().connect([this](const std::vector<std::string>&) { refresh(); });
  controller_.load();
  refresh();
}

AboutBox::~AboutBox() {
  // A sigc::connection does not disconnect when it is destroyed, and controller_, declared first,
  // outlives the labels and the stack during teardown. Cutting it here keeps an update from
  // reaching half-destroyed widgets.
  updated_.disconnect();
}

// Packs the page from top to bottom, so the order of the blocks here is the order on screen. It
// runs once: the version labels are members and can have just one parent, so a second call would
// first need body_ emptied.
void AboutBox::build_body() {
  auto* emblem = Gtk::make_managed<Gtk::Box>();
  add_classes(*emblem, {"frame-about-emblem"});
  emblem->set_size_request(64, 64);
  emblem->set_halign(Gtk::ALIGN_CENTER);
  auto* mark = make_glyph(Glyph::brand_mark, 32);
  // The glyph's widget fills the emblem and the picture is centred in it: (64 - 32) / 2 = 16 px on
  // each side before styling.
  mark->set_hexpand(true);
  mark->set_vexpand(true);
  emblem->pack_start(*mark, Gtk::PACK_EXPAND_WIDGET);
  body_.pack_start(*emblem, Gtk::PACK_SHRINK);

  body_.pack_start(*make_gap(12, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*make_label(tr("app_name"), {"frame-about-name"}), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(4, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  auto* tagline = make_label(tr("about_program_tagline"), {"frame-muted"});
  tagline->set_line_wrap(true);
  tagline->set_justify(Gtk::JUSTIFY_CENTER);
  body_.pack_start(*tagline, Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(20, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  auto* intro = make_label(tr("about_program_intro"));
  intro->set_line_wrap(true);
  intro->set_justify(Gtk::JUSTIFY_FILL);
  intro->set_xalign(0);
  // Caps the natural width of the wrapping text at about 60 characters, so a long translation adds
  // lines rather than width.
  intro->set_max_width_chars(60);
  set_line_height(*intro, 1.5);
  body_.pack_start(*intro, Gtk::PACK_SHRINK);

  body_.pack_start(*make_gap(20, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*divider(), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(16, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*section_title("about_program_features_title"), Gtk::PACK_SHRINK);
  const std::pair<Glyph, const char*> features[] = {
      {Glyph::orgs, "about_program_feature_orgs"},
      {Glyph::feature_products, "about_program_feature_products"},
      {Glyph::warehouses, "about_program_feature_warehouse"},
      {Glyph::journal, "about_program_feature_journals"},
      {Glyph::feature_supply_plans, "about_program_feature_supply_plans"},
      {Glyph::feature_reports, "about_program_feature_reports"},
      {Glyph::users, "about_program_feature_team"},
      {Glyph::cross_platform, "about_program_feature_crossplatform"},
  };
  for (const auto& [glyph, key] : features) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    add_classes(*row, {"frame-about-feature"});
    auto* image = make_glyph(glyph, 16);
    // Keeps the glyph beside the first line when the text wraps to several.
    image->set_valign(Gtk::ALIGN_START);
    add_classes(*image, {"frame-accent"});
    row->pack_start(*image, Gtk::PACK_SHRINK);
    row->pack_start(*make_gap(10), Gtk::PACK_SHRINK);
    auto* text = make_label(tr(TrKey(key)), {"frame-about-feature-text"});
    text->set_xalign(0);
    text->set_line_wrap(true);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
  }

  body_.pack_start(*make_gap(16, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*divider(), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(16, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*section_title("about_program_versions_title"), Gtk::PACK_SHRINK);
  // The values point at the member labels, which refresh() fills later; they are not managed, so
  // body_ shows them without owning them.
  for (auto [key, value] :
       {std::pair{"client_version", &client_version_}, std::pair{"server_version", &server_version_}}) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    add_classes(*row, {"frame-about-version"});
    auto* label = make_label(tr(TrKey(key)), {"frame-about-version-label"});
    label->set_xalign(0);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    add_classes(*value, {"frame-about-version-value"});
    // The server's text is shown as it stands, so a "<" or "&" in it is not parsed as Pango
    // markup.
    value->set_use_markup(false);
    value->set_selectable(true);
    row->pack_end(*value, Gtk::PACK_SHRINK);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
  }

  body_.pack_start(*make_gap(16, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*divider(), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(16, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*section_title("about_program_contact_title"), Gtk::PACK_SHRINK);
  auto* contact = make_label(tr("about_program_contact_message"), {"frame-muted"});
  contact->set_xalign(0);
  contact->set_line_wrap(true);
  body_.pack_start(*contact, Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  auto* mail_row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* mail = make_glyph(Glyph::mail, 16);
  add_classes(*mail, {"frame-accent"});
  mail_row->pack_start(*mail, Gtk::PACK_SHRINK);
  mail_row->pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  auto* address = make_label(operator_contact_email(), {"frame-about-mail"});
  address->set_selectable(true);
  mail_row->pack_start(*address, Gtk::PACK_SHRINK);
  body_.pack_start(*mail_row, Gtk::PACK_SHRINK);
}

// Shows what the controller holds at the moment, so it can be run repeatedly. Without info the
// version labels are left untouched and the loading page is shown.
void AboutBox::refresh() {
  const auto& info = controller_.info();
  if (!info) {
    stack_.set_visible_child("loading");
    return;
  }
  client_version_.set_text(info->client_version);
  server_version_.set_text(info->server_version);
  spinner_.stop();
  stack_.set_visible_child("info");
}

std::string operator_contact_email() {
  return std::string("support@") + quenlo::config::kWebHost;
}

// The frame is held by reference across the suspension and inside the builder, so it must outlive
// the open dialog.
Task<void> show_about_program_modal(FrameContext& frame) {
  if (!frame.modal) co_return;
  Task<std::optional<bool>> dialog = show_modal<bool>(*frame.modal, [&frame](DialogHandle<bool>) {
    auto* body = Gtk::make_managed<AboutBox>(frame);
    FormModalOptions options;
    options.title = UiText::key("about_program");
    options.sizing = FormModalSizing{
        .max_width = 520, .min_width = 520, .width = 460, .min_height = 480, .max_height_factor = 0.9};
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormModalTemplate>(*body, std::move(options)));
  });
  // Closed with the cross, Escape or a click beside it: no result to read.
  [[maybe_unused]] std::optional<bool> closed = co_await std::move(dialog);
}

}  // namespace app
