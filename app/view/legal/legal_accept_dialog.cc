/*
 * Turns a set of legal documents into a sentence with links and collects the user's agreement to
 * it. The same line widget serves the check box row, which reports ticks through a callback, and
 * the modal dialog, which completes its handle with an acceptance or dismisses it. In the dialog
 * the tick sets accepted_, and submit() does nothing without it. Links are opened by tasks spawned
 * in a scope that the caller supplies.
 */
#include "app/view/legal/legal_accept_dialog.h"

#include <glibmm/markup.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/widgets/form_modal_template.h"

namespace app {
namespace {

constexpr const char* kLinkCss = "label link, label link:link, label link:visited { color: #1E88E5; }";

void style_links(Gtk::Label& label) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kLinkCss);
  label.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Text and page are both escaped, since the result is parsed as markup: a bare ampersand in a
// title would otherwise make the whole line invalid. A part without a page stays plain text.
std::string line_markup(const std::vector<LegalDocument>& documents) {
  std::string markup;
  for (const auto& part : legal_acceptance_line_parts(documents)) {
    const std::string text = Glib::Markup::escape_text(part.text);
    if (part.page) {
      markup += "<a href=\"" + Glib::Markup::escape_text(*part.page) + "\">" + text + "</a>";
    } else {
      markup += text;
    }
  }
  return markup;
}

// The target is taken by value so that the coroutine owns it across the wait. Without a registered
// URL service the press has no effect.
Task<void> go_to(std::string target) {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<UrlService>()) co_return;
  auto open = locator.get<UrlService>().go_to_url(std::move(target));
  co_await std::move(open);
}

}  // namespace

void open_legal_link(UiScope& scope, std::string target) {
  scope.spawn(go_to(std::move(target)));
}

LegalAcceptanceLine::LegalAcceptanceLine(std::vector<LegalDocument> documents) {
  set_line_wrap(true);
  set_xalign(0);
  set_halign(Gtk::ALIGN_FILL);
  set_track_visited_links(false);
  style_links(*this);
  signal_activate_link().connect([this](const Glib::ustring& uri) { return activate_page(uri); }, false);
  set_documents(std::move(documents));
}

// An empty list hides the label and also blocks show_all(), or a parent's show_all() would bring
// back a blank row. A later call with documents undoes both.
void LegalAcceptanceLine::set_documents(std::vector<LegalDocument> documents) {
  // The body text at a line height of 1.45.
  set_markup("<span line_height=\"1.45\">" + line_markup(documents) + "</span>");
  if (documents.empty()) {
    set_no_show_all(true);
    hide();
  } else {
    set_no_show_all(false);
    show();
  }
}

bool LegalAcceptanceLine::activate_page(const std::string& page) {
  open_legal_link(scope_, page);
  return true;
}

LegalAcceptanceCheckbox::LegalAcceptanceCheckbox(std::vector<LegalDocument> documents, bool value,
                                                 std::function<void(bool)> on_changed)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), line_(documents), on_changed_(std::move(on_changed)) {
  // Emptiness is judged on the list put in accept order, not on the raw argument. The line above
  // received a copy, so documents is still intact here.
  const bool empty = legal_documents_in_accept_order(documents).empty();
  // A transparent box with the link colour for the tick and the border.
  check_.get_style_context()->add_class("legal-accept-check");
  check_.set_valign(Gtk::ALIGN_START);
  line_.set_valign(Gtk::ALIGN_START);
  // Set before the signal is connected, so the initial value is not reported as a change.
  check_.set_active(value);
  check_.signal_toggled().connect([this] {
    if (!updating_ && on_changed_) on_changed_(check_.get_active());
  });
  pack_start(check_, Gtk::PACK_SHRINK);
  pack_start(line_, Gtk::PACK_EXPAND_WIDGET);
  if (empty) set_no_show_all(true);
}

// set_active() emits toggled before it returns when the value differs; the flag keeps that from
// reaching on_changed_, which therefore hears of the user's own ticks and not of values set here.
void LegalAcceptanceCheckbox::set_value(bool value) {
  updating_ = true;
  check_.set_active(value);
  updating_ = false;
}

LegalAcceptDialogContent::LegalAcceptDialogContent(LegalCurrentSet set, DialogHandle<LegalAcceptance> dialog)
    : FormSubmitScope([this] { submit(); }),
      set_(std::move(set)),
      dialog_(std::move(dialog)),
      line_(set_.documents),
      check_(tr("legal_accept_checkbox")),
      submit_button_(FormButtonOptions{.label = UiText::key("legal_accept_submit"), .width = 260}) {
  body_.pack_start(line_, Gtk::PACK_SHRINK);
  const auto now = DateTime::from_time_point(std::chrono::system_clock::now(), true);
  if (auto date = legal_upcoming_date(set_.documents, now)) {
    upcoming_ = std::make_unique<MyText>(UiText::key("legal_accept_upcoming", {{"date", *date}}),
                                         MyTextOptions{.type = MyTextType::bodySmall});
    body_.pack_start(*upcoming_, Gtk::PACK_SHRINK);
  }
  check_.signal_toggled().connect([this] { set_accepted(check_.get_active()); });
  body_.pack_start(check_, Gtk::PACK_SHRINK);
  submit_button_.set_halign(Gtk::ALIGN_CENTER);
  body_.pack_start(submit_button_, Gtk::PACK_SHRINK);
  body_.show_all();
  FormModalOptions options;
  options.title = UiText::key("legal_accept_title");
  options.sizing = FormModalSizing{.max_width = 480, .min_width = 280, .width = 480, .min_height = 280};
  // The frame is built around body_, which is a member declared before frame_, so the frame is
  // destroyed first.
  frame_ = std::make_unique<FormModalTemplate>(body_, options);
  set_child(*frame_);
  set_accepted(false);
}

// Defined here because the header merely declares FormModalTemplate, and destroying the unique_ptr
// to it needs the full type.
LegalAcceptDialogContent::~LegalAcceptDialogContent() = default;

// Keeps the flag and the button together: without a tick the button has no action at all.
void LegalAcceptDialogContent::set_accepted(bool accepted) {
  accepted_ = accepted;
  if (accepted) {
    submit_button_.set_on_pressed([this] { submit(); });
  } else {
    submit_button_.set_on_pressed({});
  }
}

// Reached from the button and from the enclosing submit scope. The scope does not pass through the
// button, so the tick is checked again here. When no acceptance can be made from the documents,
// the dialog closes without a result instead of staying open.
void LegalAcceptDialogContent::submit() {
  if (!accepted_) return;
  auto acceptance = legal_dialog_acceptance(set_.documents, legal_page_url());
  if (acceptance) {
    dialog_.complete(std::move(*acceptance));
  } else {
    dialog_.dismiss();
  }
}

Task<std::optional<LegalAcceptance>> show_legal_accept_dialog(Gtk::Widget& context, LegalCurrentSet set,
                                                              bool mandatory) {
  // The builder owns the set, because it may run after this function's argument is gone, and hands
  // the content a copy.
  ModalBuilder<LegalAcceptance> build = [set = std::move(set)](DialogHandle<LegalAcceptance> dialog) {
    auto content = std::make_unique<LegalAcceptDialogContent>(set, std::move(dialog));
    content->show_all();
    return std::unique_ptr<Gtk::Widget>(std::move(content));
  };
  return show_modal<LegalAcceptance>(context, std::move(build),
                                     ModalOptions{.barrier_dismissible = !mandatory});
}

}  // namespace app
