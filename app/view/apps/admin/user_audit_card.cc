/*
 * Builds the audit dialog for one account from data that is already loaded.
 * show_user_audit_card_dialog() opens the card in a modal and waits for it to close, while the
 * constructor fills the body from top to bottom. Row helpers write caption and value pairs into
 * bordered cards, leaving out a pair whose value is empty, and section() groups the cards under a
 * title. The helpers return managed widgets, so a caller has to pack them into a container, which
 * then owns them. The journal feeds the origin banner and the code proof as well as its own list.
 */
#include "app/view/apps/admin/user_audit_card.h"

#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/frame.h>
#include <gtkmm/separator.h>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/apps/admin/user_audit_controller.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/legal/legal_consents_dialog.h"

namespace app {
namespace {

// Green marks a granted consent, a matching code and the self-deletion banner. Red marks a consent
// action other than "granted" and a code that did not match. Amber is used for the administrator
// banner.
constexpr const char* kGreen = "#2E7D32";
constexpr const char* kRed = "#DC3545";
constexpr const char* kAmber = "#FFB74D";

// Any value not listed is shown as it comes.
std::string label_of(const std::string& value,
                     std::initializer_list<std::pair<const char*, const char*>> keys) {
  // The first equal pair wins, compared by content since `value` is a std::string. With
  // "withdrawn" the consent list fails on "granted", then returns the translation of the second
  // pair's key.
  for (const auto& [v, key] : keys) {
    if (value == v) return tr(TrKey(key));
  }
  return value;
}

// The horizontal alignment places the label in its container and xalign places the text inside the
// label; both are set so that text stays at the start even where the label is stretched.
MyText* text(UiText value, MyTextOptions options = {}) {
  auto* t = Gtk::make_managed<MyText>(std::move(value), options);
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

std::string time_text(const std::optional<DateTime>& time) {
  return UserAuditController::format_time(time);
}

// A small caption over the value; nothing for an empty value.
void value_row(Gtk::Box& card, const std::string& caption, const std::string& value,
               std::optional<CssColor> color = std::nullopt) {
  if (value.empty()) return;
  card.pack_start(*text(UiText::plain(caption), {.type = MyTextType::bodySmall, .muted = true}),
                  Gtk::PACK_SHRINK);
  // Without a colour the default options stay, so a plain value is neither coloured nor bold.
  MyTextOptions options;
  if (color) {
    options.color = color;
    options.font_weight = 700;
  }
  auto* shown = text(UiText::plain(value), options);
  shown->set_selectable(true);
  card.pack_start(*shown, Gtk::PACK_SHRINK);
}

// The caption is translated here and handed on as finished text, so value_row() can also take
// captions that are not keys, such as a consent's kind.
void key_row(Gtk::Box& card, const char* caption_key, const std::string& value) {
  value_row(card, tr(TrKey(caption_key)), value);
}

// An absent value and an empty one are treated alike: neither caption nor button appears, so the
// button never copies an empty string.
void copy_row(Gtk::Box& card, const char* caption_key, const std::optional<std::string>& value) {
  if (!value || value->empty()) return;
  card.pack_start(*text(UiText::key(caption_key), {.type = MyTextType::bodySmall, .muted = true}),
                  Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* shown = text(UiText::plain(*value));
  shown->set_selectable(true);
  row->pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
  auto* copy = Gtk::make_managed<Gtk::Button>();
  copy->set_relief(Gtk::RELIEF_NONE);
  copy->set_image_from_icon_name("edit-copy-symbolic");
  copy->set_tooltip_text(tr("copy_to_clipboard"));
  // The click handler needs its own copy. It runs long after this function returns, when `value`
  // may have referred to something already gone, such as the constructor's local proof.
  const std::string held = *value;
  copy->signal_clicked().connect([held] {
    Gtk::Clipboard::get()->set_text(held);
    catalog_notices().info(tr("copied"));
  });
  row->pack_start(*copy, Gtk::PACK_SHRINK);
  card.pack_start(*row, Gtk::PACK_SHRINK);
}

// Three states: no value adds no row, so "not recorded" is not mistaken for a mismatch, while true
// and false change the caption, the text and the colour together.
void match_row(Gtk::Box& card, const std::optional<bool>& match) {
  if (!match) return;
  value_row(card, tr(TrKey(*match ? "admin_audit_code_match_yes" : "admin_audit_code_match_no")),
            tr(TrKey(*match ? "admin_audit_has_yes" : "admin_audit_has_no")),
            CssColor(*match ? kGreen : kRed));
}

Gtk::Box* card_box() {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  set_widget_css(*card, "border: 1px solid alpha(currentColor, 0.15); border-radius: 8px; padding: 10px;");
  return card;
}

// The translated kind serves as the caption and the action as its value, so an empty action drops
// the kind from the card too. An action that label_of() does not list is shown as it came, in red.
Gtk::Widget* consent_card(const UserConsentAuditItem& c) {
  auto* card = card_box();
  value_row(*card,
            label_of(c.kind, {{"cookie", "admin_audit_consent_kind_cookie"},
                              {"offer", "admin_audit_consent_kind_offer"},
                              {"privacy", "admin_audit_consent_kind_privacy"},
                              {"pdn", "admin_audit_consent_kind_pdn"},
                              {"terms", "admin_audit_consent_kind_terms"}}),
            label_of(c.action, {{"granted", "admin_audit_consent_granted"},
                                {"withdrawn", "admin_audit_consent_withdrawn"}}),
            CssColor(c.action == "granted" ? kGreen : kRed));
  key_row(*card, "admin_audit_policy_version", c.policy_version.value_or(""));
  key_row(*card, "tx_date_label", time_text(c.created_at));
  key_row(*card, "admin_audit_ip", c.ip.value_or(""));
  key_row(*card, "admin_audit_user_agent", c.user_agent.value_or(""));
  copy_row(*card, "admin_audit_document_sha", c.document_sha256);
  return card;
}

Gtk::Widget* transaction_card(const UserBillingAuditTransaction& t) {
  auto* card = card_box();
  // The amount and currency are joined with a space, e.g. "100.00" and "EUR" give "100.00 EUR".
  // The space keeps the value from being empty, so this row appears for each transaction, unlike
  // the optional ones below it.
  value_row(*card,
            label_of(t.type, {{"topup", "admin_audit_tx_type_topup"},
                              {"topdown", "admin_audit_tx_type_topdown"},
                              {"charge", "admin_audit_tx_type_charge"},
                              {"refund", "admin_audit_tx_type_refund"}}),
            t.amount + " " + t.currency);
  key_row(*card, "workspace_name", t.workspace_name.value_or(""));
  key_row(*card, "workspace_id", t.workspace_id);
  key_row(*card, "tx_balance_label", t.balance_after.value_or(""));
  copy_row(*card, "admin_audit_payment_id", t.payment_id);
  copy_row(*card, "tx_receipt_label", t.receipt);
  key_row(*card, "tx_date_label", time_text(t.created_at));
  return card;
}

Gtk::Widget* subscription_card(const UserBillingAuditSubscription& s) {
  auto* card = card_box();
  key_row(*card, "admin_audit_plan", s.plan_name.value_or(""));
  // The status is translated before key_row() tests it for emptiness; an unlisted status passes
  // through unchanged and still gets its row.
  key_row(*card, "workspace_subscription_status",
          label_of(s.status, {{"active", "workspace_subscription_status_active"},
                              {"expired", "workspace_subscription_status_expired"},
                              {"cancelled", "workspace_subscription_status_cancelled"}}));
  key_row(*card, "workspace_id", s.workspace_id);
  key_row(*card, "workspace_subscription_started", time_text(s.started_at));
  key_row(*card, "admin_audit_expires", time_text(s.expires_at));
  return card;
}

// One entry becomes one card. The code rows read this entry's own fingerprints and match, whereas
// the proof section in the constructor uses what self_deletion_code_proof() derives from the whole
// journal.
Gtk::Widget* journal_card(const DeletionJournalEntry& e) {
  auto* card = card_box();
  key_row(*card, "admin_audit_col_kind",
          label_of(e.action, {{"self_requested", "admin_audit_journal_self_requested"},
                              {"self_cancelled", "admin_audit_journal_self_cancelled"},
                              {"self_confirmed", "admin_audit_journal_self_confirmed"},
                              {"anonymized", "admin_audit_journal_anonymized"},
                              {"hard_deleted", "admin_audit_journal_hard_deleted"}}));
  key_row(*card, "admin_audit_col_when", time_text(e.created_at));
  key_row(*card, "admin_audit_col_actor", e.actor_user_id.value_or(""));
  key_row(*card, "admin_erase_reason", e.reason.value_or(""));
  copy_row(*card, "admin_audit_code_sent", e.code_sent_fingerprint);
  copy_row(*card, "admin_audit_code_entered", e.code_entered_fingerprint);
  match_row(*card, e.code_match);
  std::string scrubbed;
  // The separator goes in only once there is text before it: "email" and "name" become "email,
  // name". An empty list leaves an empty string, and key_row() then adds nothing.
  for (const auto& field : e.scrubbed) scrubbed += (scrubbed.empty() ? "" : ", ") + field;
  key_row(*card, "admin_audit_journal_scrubbed", scrubbed);
  key_row(*card, "admin_audit_ip", e.ip.value_or(""));
  key_row(*card, "admin_audit_user_agent", e.user_agent.value_or(""));
  return card;
}

// A caption over a boxed selectable value, an em dash for an empty one.
Gtk::Widget* summary_field(const char* caption_key, const std::string& value) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*text(UiText::key(caption_key), {.type = MyTextType::bodySmall, .font_weight = 600}),
                  Gtk::PACK_SHRINK);
  // The dash keeps the field in place when the value is empty, where value_row() would drop the
  // whole row.
  auto* shown = text(UiText::plain(value.empty() ? "\u2014" : value));
  shown->set_selectable(true);
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  shown->set_margin_start(8);
  shown->set_margin_end(8);
  shown->set_margin_top(6);
  shown->set_margin_bottom(6);
  frame->add(*shown);
  box->pack_start(*frame, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

// The order of the tests decides the answer. Fingerprints with a confirmed match win even if the
// journal also shows an administrator's erase. Without that match the erase comes first, and
// fingerprints alone count as self-deletion only when there is no erase. For example, fingerprints
// with a failed match give "admin_audit_origin_admin" if an erase is present and
// "admin_audit_origin_self" if not.
std::optional<std::string> audit_origin_key(const std::vector<DeletionJournalEntry>& journal) {
  const SelfDeletionCodeProof proof = self_deletion_code_proof(journal);
  if (proof.code_match == true && proof.has_fingerprints()) return "admin_audit_origin_self";
  if (journal_shows_admin_erase(journal)) return "admin_audit_origin_admin";
  if (proof.has_fingerprints()) return "admin_audit_origin_self";
  return std::nullopt;
}

UserAuditCard::UserAuditCard(UserAuditCardData data, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), data_(std::move(data)), dialog_(std::move(dialog)) {
  body_.pack_start(*summary_field("admin_audit_col_id", data_.user_id), Gtk::PACK_SHRINK);
  body_.pack_start(*summary_field("admin_audit_col_kind", data_.kind), Gtk::PACK_SHRINK);
  body_.pack_start(*summary_field("admin_audit_col_when", data_.when), Gtk::PACK_SHRINK);
  body_.pack_start(*summary_field("admin_audit_col_actor", data_.actor), Gtk::PACK_SHRINK);
  // The reason is the one summary field left out when empty; the four above show a dash instead.
  if (!data_.reason.empty())
    body_.pack_start(*summary_field("admin_erase_reason", data_.reason), Gtk::PACK_SHRINK);
  const std::string user_id = data_.user_id;
  // The task runs in scope_ and gets this card as its context, which is why the destructor cancels
  // the scope.
  consents_ = Gtk::make_managed<FormTextActionButton>(FormButtonOptions{
      .on_pressed = [this, user_id] { scope_.spawn(show_legal_consents_dialog(*this, user_id)); },
      .label = UiText::key("profile_legal_title")});
  consents_->set_halign(Gtk::ALIGN_START);
  body_.pack_start(*consents_, Gtk::PACK_SHRINK);

  // The constructor compares the returned key to pick the colour, so a renamed administrator key
  // must be changed here too or the banner turns green.
  if (auto origin = audit_origin_key(data_.journal)) {
    const CssColor color = *origin == "admin_audit_origin_admin" ? kAmber : kGreen;
    auto* banner = text(UiText::key(*origin), {.font_weight = 700, .color = color});
    banner->set_margin_top(4);
    set_widget_css(*banner, "padding: 10px; border-radius: 8px; color: " + color +
                                "; background: " + css_alpha(color, 31) + ";");
    body_.pack_start(*banner, Gtk::PACK_SHRINK);
  }
  const SelfDeletionCodeProof proof = self_deletion_code_proof(data_.journal);
  // Without fingerprints the proof section is missing altogether, while the four lists below keep
  // their titles even when empty.
  if (proof.has_fingerprints()) {
    auto* card = card_box();
    copy_row(*card, "admin_audit_code_sent", proof.code_sent_fingerprint);
    copy_row(*card, "admin_audit_code_entered", proof.code_entered_fingerprint);
    match_row(*card, proof.code_match);
    body_.pack_start(*section("admin_audit_code_proof", {card}), Gtk::PACK_SHRINK);
  }
  std::vector<Gtk::Widget*> consents, transactions, subscriptions, journal;
  for (const auto& c : data_.consents) consents.push_back(consent_card(c));
  // Absent billing leaves both vectors empty, so it looks the same as billing without records:
  // each section shows its "not found" text.
  if (data_.billing) {
    for (const auto& t : data_.billing->transactions) transactions.push_back(transaction_card(t));
    for (const auto& s : data_.billing->subscriptions) subscriptions.push_back(subscription_card(s));
  }
  for (const auto& e : data_.journal) journal.push_back(journal_card(e));
  body_.pack_start(*section("admin_consents", consents), Gtk::PACK_SHRINK);
  body_.pack_start(*section("admin_billing_audit", transactions), Gtk::PACK_SHRINK);
  body_.pack_start(*section("admin_audit_subscriptions", subscriptions), Gtk::PACK_SHRINK);
  body_.pack_start(*section("admin_deletion_journal", journal), Gtk::PACK_SHRINK);
  close_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { dialog_.complete(true); }, .label = UiText::key("close")});
  close_->set_margin_top(12);
  body_.pack_start(*close_, Gtk::PACK_SHRINK);
  body_.show_all();
  FormModalOptions frame;
  frame.title = UiText::key("admin_audit_open");
  frame.sizing = FormModalSizing{.max_width = 640, .min_width = 520, .min_height = 520};
  // The template wraps body_, which is a member and not a managed widget. frame_ is declared after
  // body_, so it is destroyed before the box it refers to.
  frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Cancels a consents dialog task started from the button while the card's members still exist,
// since that task was given a reference to this card.
UserAuditCard::~UserAuditCard() {
  scope_.cancel_all();
}

// Packs the cards in the order given, which hands their ownership to the box. The title stays when
// the list is empty, with a muted "not found" line under it.
Gtk::Widget* UserAuditCard::section(const char* title_key, std::vector<Gtk::Widget*> cards) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_margin_top(12);
  box->pack_start(*text(UiText::key(title_key), {.type = MyTextType::titleSmall, .font_weight = 700}),
                  Gtk::PACK_SHRINK);
  if (cards.empty())
    box->pack_start(*text(UiText::key("admin_audit_not_found"), {.muted = true}), Gtk::PACK_SHRINK);
  for (auto* card : cards) box->pack_start(*card, Gtk::PACK_SHRINK);
  return box;
}

Task<void> show_user_audit_card_dialog(Gtk::Widget& context, UserAuditCardData data) {
  // The builder owns the data, so the caller's copy need not outlive the call; the card then
  // receives a copy, because the capture is const inside the lambda.
  auto shown = show_modal<bool>(context, [data = std::move(data)](DialogHandle<bool> d) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<UserAuditCard>(data, d));
  });
  // The result is dropped: a caller learns that the card has closed, not how.
  std::optional<bool> closed = co_await std::move(shown);
  (void)closed;
}

}  // namespace app
