/*
 * Builds the contents of two modal dialogs, one writing a new draft and one showing an existing
 * document, and runs the caller's callbacks from them as coroutines. A press reaches a method that
 * checks busy_ and the input, then spawns a coroutine on scope_; a saving, publishing, deleting or
 * next-version run locks the controls through busy_, awaits the callback, and either completes the
 * dialog on true or unlocks it on false. Controls that depend on state are set in refresh(), so
 * each change of busy_, the kind or the date must be followed by a call to it. The coroutines hold
 * a raw pointer to their content widget, which is why both destructors cancel the scope.
 */
#include "app/view/apps/admin/legal_document_dialogs.h"

#include <chrono>
#include <cstdio>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/apps/admin/legal_bundle_list_controller.h"
#include "app/domain/entities/legal_current_set.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/picker_dialogs.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {
namespace {

constexpr const char* kAccent = "#1E88E5";
constexpr const char* kDanger = "#DC3545";
constexpr const char* kInvalidInput = "common.input.invalid";

// The event handler may be unset; the refusal is then silent and the dialog simply stays open with
// its input.
void refuse_input() {
  if (auto event = catalog_notices().event) event(kInvalidInput);
}

Gtk::Widget* centred(Gtk::Widget& widget) {
  widget.set_halign(Gtk::ALIGN_CENTER);
  return &widget;
}

// The shift to local time comes before the fields are read, so the day is the one on the user's
// calendar: at UTC+3, 22:30 UTC on 31 March gives 1 April.
CalendarDate local_date_of(const DateTime& at) {
  const CivilTime t = civil_time(at.to_local());
  return CalendarDate{static_cast<int>(t.year), t.month, t.day};
}

// The calendar date at local midnight.
std::optional<DateTime> local_midnight(const CalendarDate& date) {
  // Zero padding keeps the ISO form: year 2025, month 3, day 7 gives "2025-03-07T00:00:00", 19
  // characters and a terminator, well within the buffer. A text that does not parse comes back as
  // no date, which publish() later refuses.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00", date.year, date.month, date.day);
  return parse_iso_date_time(text);
}

}  // namespace

// Lays out the kinds, the editor and the two buttons without any handlers; these are attached by
// the refresh() at the end, once all the widgets it touches exist.
LegalDocumentUploadContent::LegalDocumentUploadContent(LegalUploadSubmit submit, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      submit_(std::move(submit)),
      dialog_(std::move(dialog)),
      save_(FormButtonOptions{.label = UiText::key("admin_legal_save_source"), .width = 260}),
      cancel_(FormButtonOptions{.label = UiText::key("cancel"),
                                .width = 260,
                                .color = CssColor(kAccent),
                                .label_color = CssColor(kAccent)}) {
  set_border_width(16);
  auto* caption = broadcast_form_label(UiText::key("admin_legal_kind"));
  pack_start(*caption, Gtk::PACK_SHRINK);
  auto* kinds = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // Box i stands for kind i of this list. refresh() and kind_box() rely on the two orders being
  // the same, so a box must not be skipped or moved here.
  for (const std::string& kind : registration_legal_kinds()) {
    auto* box = Gtk::make_managed<BroadcastLabeledCheckbox>(kind == kind_, legal_kind_label(kind));
    box->set_halign(Gtk::ALIGN_START);
    kinds->pack_start(*box, Gtk::PACK_SHRINK);
    kind_boxes_.push_back(box);
  }
  pack_start(*kinds, Gtk::PACK_SHRINK);
  // The field edits the shared source_ controller, so submit() reads the text from there and not
  // from the widget.
  source_field_ = Gtk::make_managed<BroadcastMarkdownField>(UiText::key("admin_legal_source"), source_);
  pack_start(*source_field_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  buttons->set_margin_top(8);
  buttons->pack_start(*centred(save_), Gtk::PACK_SHRINK);
  buttons->pack_start(*centred(cancel_), Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
  refresh();
}

// run_submit() keeps using its raw self pointer after its await, so it must not resume once this
// object is going away.
LegalDocumentUploadContent::~LegalDocumentUploadContent() {
  scope_.cancel_all();
}

// Makes the widgets match kind_ and busy_. While busy, the handlers are replaced by empty
// functions, so neither a change of kind nor Save nor Cancel acts until the pending save has
// answered.
void LegalDocumentUploadContent::refresh() {
  const auto& kinds = registration_legal_kinds();
  for (std::size_t i = 0; i < kind_boxes_.size(); ++i) {
    kind_boxes_[i]->set_value(kinds[i] == kind_);
    // Clearing the ticked box changes nothing: one kind stays chosen.
    kind_boxes_[i]->set_on_change(busy_ ? std::function<void(bool)>() : [this, kind = kinds[i]](bool on) {
      // Ticking "privacy" while "offer" is chosen sets kind_ to "privacy", and the refresh then
      // clears the "offer" box. Clearing a box leaves kind_ as it was, and the refresh ticks that
      // box again.
      if (on) kind_ = kind;
      refresh();
    });
  }
  save_.set_loading(busy_);
  save_.set_on_pressed(busy_ ? std::function<void()>() : [this] { submit(); });
  cancel_.set_on_pressed(busy_ ? std::function<void()>() : [this] { dialog_.dismiss(); });
}

// Also called by the dialog frame, whose callback refresh() does not replace, so the busy_ check
// here is needed besides the emptied Save handler.
void LegalDocumentUploadContent::submit() {
  if (busy_) return;
  std::string source = text::trim(source_->text());
  if (source.empty()) {
    refuse_input();
    return;
  }
  // Set before the coroutine is spawned, so a second call is refused from this point on.
  busy_ = true;
  refresh();
  scope_.spawn(run_submit(this, std::move(source)));
}

// On false only the lock is lifted: the kind and the text stay for another try. On true busy_
// stays set, so the closing dialog cannot submit again.
Task<void> LegalDocumentUploadContent::run_submit(LegalDocumentUploadContent* self, std::string source) {
  auto call = self->submit_(self->kind_, std::move(source));
  const bool saved = co_await std::move(call);
  if (saved) {
    self->dialog_.complete(true);
    co_return;
  }
  self->busy_ = false;
  self->refresh();
}

// Finishes when the dialog closes, whether or not a draft was saved; the modal's result is
// dropped. The builder copies submit into the content because a capture of a non-mutable lambda is
// const.
Task<void> show_legal_document_upload_dialog(Gtk::Widget& context, LegalUploadSubmit submit) {
  ModalBuilder<bool> build = [submit = std::move(submit)](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<LegalDocumentUploadContent>(submit, dialog);
    FormModalOptions frame;
    frame.title = UiText::key("admin_legal_create_title");
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 480, .min_height = 480};
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*content, std::move(frame), [content] { content->submit(); }));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

// The document's state is read once, here, to choose the controls: a draft gets the editor, the
// date and the publish button, any other state the next-version button. The pointers of the branch
// not taken stay null, and refresh() tests them. The date starts as the document's own valid_from,
// which may be empty.
LegalDocumentDetailsContent::LegalDocumentDetailsContent(LegalDocument document,
                                                         LegalDocumentCallbacks callbacks,
                                                         DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      document_(std::move(document)),
      callbacks_(std::move(callbacks)),
      dialog_(std::move(dialog)),
      effective_at_(document_.valid_from),
      delete_(FormButtonOptions{
          .label = UiText::key("delete"), .color = CssColor(kDanger), .label_color = CssColor(kDanger)}) {
  set_border_width(16);
  std::string meta;
  // The separator is added only once meta has text, so items A, B and C give "A · B · C" with none
  // at the front.
  for (const auto& item : legal_document_meta(document_, false)) meta += (meta.empty() ? "" : " · ") + item;
  auto* line = Gtk::make_managed<MyText>(UiText::plain(meta),
                                         MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
  line->set_xalign(0);
  pack_start(*line, Gtk::PACK_SHRINK);

  auto* links = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto add_link = [this, links](const char* key, bool signature) {
    auto* link = Gtk::make_managed<FormTextActionButton>(
        FormButtonOptions{.label = UiText::key(key), .label_color = CssColor(kAccent)});
    // This handler is set once and not swapped by refresh(), so it tests busy_ itself. A download
    // does not set busy_, and the other controls stay usable meanwhile.
    link->set_on_pressed([this, signature] {
      if (busy_) return;
      scope_.spawn(download_and_save_historical_legal(document_.id, signature));
    });
    links->pack_start(*link, Gtk::PACK_SHRINK);
    links_.push_back(link);
  };
  if (document_.has_file) add_link("legal_download_pdf", false);
  if (document_.has_signature) add_link("legal_download_sig", true);
  if (!links_.empty()) pack_start(*links, Gtk::PACK_SHRINK);

  if (!document_.is_draft()) {
    next_version_ = std::make_unique<FormOutlinedButton>(
        FormButtonOptions{.label = UiText::key("admin_legal_next_version"),
                          .width = 260,
                          .color = CssColor(kAccent),
                          .label_color = CssColor(kAccent)});
    pack_start(*centred(*next_version_), Gtk::PACK_SHRINK);
  } else {
    source_field_ = Gtk::make_managed<BroadcastMarkdownField>(UiText::key("admin_legal_source"), source_);
    pack_start(*source_field_, Gtk::PACK_SHRINK);
    // The label starts empty; refresh() fills it with the date or the fallback text, and the
    // ellipsis keeps a long one inside the fixed width.
    date_ = std::make_unique<FormOutlinedButton>(FormButtonOptions{.label = UiText::plain(""), .width = 260});
    if (MyText* label = date_->label()) label->set_options(MyTextOptions{.ellipsis = true});
    pack_start(*centred(*date_), Gtk::PACK_SHRINK);
    publish_ = std::make_unique<FormPrimaryButton>(
        FormButtonOptions{.label = UiText::key("admin_legal_sign_publish"), .width = 260});
    pack_start(*centred(*publish_), Gtk::PACK_SHRINK);
  }
  delete_.set_halign(Gtk::ALIGN_END);
  delete_.set_margin_top(8);
  pack_start(delete_, Gtk::PACK_SHRINK);
  show_all();
  refresh();
  // Started last, when the editor exists. Only a draft has an editor to fill, and without a
  // load_source callback it starts blank.
  if (document_.is_draft() && callbacks_.load_source) scope_.spawn(run_load(this));
}

// The loading, date, delete and closing coroutines all resume on a raw self pointer, so they are
// cancelled before the members go.
LegalDocumentDetailsContent::~LegalDocumentDetailsContent() {
  scope_.cancel_all();
}

void LegalDocumentDetailsContent::refresh() {
  for (auto* link : links_) link->set_sensitive(!busy_);
  // Turns a method of this class into a press handler, or into an empty function while busy, so
  // every button below is locked by the same rule.
  auto action = [this](void (LegalDocumentDetailsContent::*run)()) {
    return busy_ ? std::function<void()>() : std::function<void()>([this, run] { (this->*run)(); });
  };
  if (next_version_) next_version_->set_on_pressed(action(&LegalDocumentDetailsContent::next_version));
  if (date_) {
    date_->set_on_pressed(action(&LegalDocumentDetailsContent::pick_date));
    if (MyText* label = date_->label())
      label->set_value(effective_at_ ? UiText::plain(format_legal_date(effective_at_))
                                     : UiText::key("admin_legal_old_valid_until"));
  }
  if (publish_) {
    publish_->set_loading(busy_);
    publish_->set_on_pressed(action(&LegalDocumentDetailsContent::publish));
  }
  if (source_field_) source_field_->set_sensitive(!busy_);
  delete_.set_on_pressed(action(&LegalDocumentDetailsContent::remove));
}

// An empty value is allowed: the button then shows its fallback text and publish() refuses until a
// date is set.
void LegalDocumentDetailsContent::set_effective_at(std::optional<DateTime> at) {
  effective_at_ = at;
  refresh();
}

// No text in the answer leaves the editor's content untouched.
Task<void> LegalDocumentDetailsContent::run_load(LegalDocumentDetailsContent* self) {
  auto load = self->callbacks_.load_source();
  std::optional<std::string> text = co_await std::move(load);
  if (text) self->source_->set_text(std::move(*text));
}

void LegalDocumentDetailsContent::pick_date() {
  if (busy_) return;
  scope_.spawn(run_pick_date(this));
}

Task<void> LegalDocumentDetailsContent::run_pick_date(LegalDocumentDetailsContent* self) {
  const auto now = std::chrono::system_clock::now();
  const CalendarDate today = local_date_of(DateTime::from_time_point(now));
  CalendarLimits limits;
  // The range runs from 1 January of last year to 315,360,000 seconds ahead, which is 3650 days,
  // so leap days make it slightly less than ten years: on 10 March 2025 it is 1 January 2024 to 8
  // March 2035.
  limits.first = CalendarDate{today.year - 1, 1, 1};
  limits.last = local_date_of(DateTime::from_time_point(now + std::chrono::seconds(315'360'000)));
  const CalendarDate initial = self->effective_at_ ? local_date_of(*self->effective_at_) : today;
  auto ask = show_app_date_picker(*self, initial, limits);
  std::optional<CalendarDate> picked = co_await std::move(ask);
  // Closing the picker without a choice keeps the earlier date.
  if (!picked) co_return;
  self->set_effective_at(local_midnight(*picked));
}

// Needs both a date and a source that is not just whitespace. The lambda below holds its own
// copies of the two, so later changes in the dialog do not alter what is being published.
void LegalDocumentDetailsContent::publish() {
  if (busy_) return;
  std::string source = text::trim(source_->text());
  if (!effective_at_ || source.empty()) {
    refuse_input();
    return;
  }
  if (!callbacks_.publish) return;
  // The dialog only waits: closing it does not cut the publishing short.
  scope_.spawn(run_closing(this, [publish = callbacks_.publish, at = *effective_at_,
                                  source = std::move(source)] { return publish(at, source); }));
}

void LegalDocumentDetailsContent::next_version() {
  if (busy_ || !callbacks_.next_version) return;
  scope_.spawn(run_closing(this, callbacks_.next_version));
}

void LegalDocumentDetailsContent::remove() {
  if (busy_) return;
  scope_.spawn(run_remove(this));
}

// The question is asked without setting busy_, so another action may start while it is open; that
// is why busy_ is tested again after the answer. No answer counts as a refusal.
Task<void> LegalDocumentDetailsContent::run_remove(LegalDocumentDetailsContent* self) {
  auto ask =
      show_delete_confirm_dialog(*self, UiText::key("delete"), UiText::key("admin_legal_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes || self->busy_) co_return;
  auto run = run_closing(self, self->callbacks_.remove);
  co_await std::move(run);
}

// The shared path of publishing, deletion and the next version: lock, await, then close on true or
// unlock on false. The action is taken by value, so it and its captures live in the coroutine's
// frame until the call has finished.
Task<void> LegalDocumentDetailsContent::run_closing(LegalDocumentDetailsContent* self,
                                                    std::function<Task<bool>()> action) {
  self->busy_ = true;
  self->refresh();
  auto call = action();
  const bool done = co_await std::move(call);
  if (done) {
    self->dialog_.complete(true);
    co_return;
  }
  self->busy_ = false;
  self->refresh();
}

Task<void> show_legal_document_details_dialog(Gtk::Widget& context, LegalDocument document,
                                              LegalDocumentCallbacks callbacks) {
  // Must be computed first, because the next statement moves the document into the builder.
  const std::string title = legal_document_heading(document);
  ModalBuilder<bool> build = [document = std::move(document), callbacks = std::move(callbacks),
                              title](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<LegalDocumentDetailsContent>(document, callbacks, dialog);
    FormModalOptions frame;
    frame.title = UiText::plain(title);
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 480, .min_height = 420};
    // Unlike the upload dialog, the frame gets no submit callback here, so publishing starts from
    // its own button.
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormDialog>(*content, std::move(frame)));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

}  // namespace app
