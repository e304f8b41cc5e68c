/*
 * Builds the workspace billing dialogs: paying invoices, browsing payments, subscriptions and
 * events, agreeing to a refund statement, and the administrator's hold panel. Each dialog goes
 * through one helper that wraps a body in a form, shows it and awaits an optional answer;
 * dismissal leaves that answer empty, which the yes-or-no dialogs turn into false. Paying nests
 * three dialogs, list, invoice and confirmation, and the success flag travels back outwards
 * through them. The hold panel instead stays open and redraws itself from its stored cards, error
 * and busy flag after each operation.
 */
#include "app/view/apps/workspace/workspace_billing_dialogs.h"

#include <glibmm/main.h>

#include <charconv>
#include <cstdio>

#include "app/controller/apps/workspace/workspace_card_texts.h"
#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/apps/workspace/workspace_card_parts.h"

namespace app {
namespace {

// Returns the same button, so that the call can stand inside a pack_start.
Gtk::Widget* centred_button(Gtk::Widget& button) {
  button.set_halign(Gtk::ALIGN_CENTER);
  return &button;
}

// The caller decides what cancelling means: most dialogs here dismiss, while the refund statement
// completes with false.
FormOutlinedButton* cancel_button(std::function<void()> close) {
  return Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = std::move(close), .label = UiText::key("cancel"), .width = 260});
}

// Shared by the invoice and the confirmation dialogs, so both show the same rows. The plan row is
// left out when the name is empty.
void add_invoice_fields(Gtk::Box& box, const BillingInvoice& invoice) {
  box.pack_start(*card_readonly_field(UiText::key("invoice_pay_number"), invoice.number), Gtk::PACK_SHRINK);
  if (!invoice.plan_name.empty())
    box.pack_start(*card_readonly_field(UiText::key("invoice_pay_plan"), invoice.plan_name),
                   Gtk::PACK_SHRINK);
  box.pack_start(*card_readonly_field(UiText::key("invoice_pay_amount"), invoice.amount), Gtk::PACK_SHRINK);
}

// `submit` is what Enter does, given the body and the dialog.
template <typename R>
Task<std::optional<R>> open_body(Gtk::Widget& context, UiText title, double width, double max_width,
                                 double min_height, std::function<Gtk::Widget*(DialogHandle<R>)> make,
                                 std::function<void(Gtk::Widget*, DialogHandle<R>)> submit = {}) {
  // Captures by copy, because the builder is moved into show_modal and must not lean on this
  // function's parameters. The body is made first, since both the form and the submit callback
  // need it.
  ModalBuilder<R> build = [=](DialogHandle<R> dialog) -> std::unique_ptr<Gtk::Widget> {
    Gtk::Widget* body = make(dialog);
    std::function<void()> on_submit;
    // Stays empty when the caller gave no submit, so the form then gets no action for Enter from
    // here.
    if (submit) on_submit = [submit, body, dialog] { submit(body, dialog); };
    return std::make_unique<FormDialog>(*body, card_dialog_options(title, width, max_width, min_height),
                                        std::move(on_submit));
  };
  auto shown = show_modal<R>(context, std::move(build));
  std::optional<R> answer = co_await std::move(shown);
  co_return answer;
}

// A read-only list filtered as the user types, above "cancel".
Task<void> show_filtered_list(Gtk::Widget& context, const char* title, LocalFilterList::Build build) {
  // The bool is only there to satisfy the template: this body never completes the dialog, it can
  // only dismiss it.
  auto shown =
      open_body<bool>(context, UiText::key(title), 440, 600, 500, [build](DialogHandle<bool> dialog) {
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        body->pack_start(*Gtk::make_managed<LocalFilterList>(build, false), Gtk::PACK_SHRINK);
        body->pack_start(*centred_button(*cancel_button([dialog] { dialog.dismiss(); })), Gtk::PACK_SHRINK);
        body->show_all();
        return body;
      });
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// The separator is added only once there is text before it. With " · ", {"a", "b"} gives "a · b"
// and {"", "b"} gives "b", but an empty part in the middle still gets its separators.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

// A missing invoice counts as nothing to pay.
bool invoice_needs_pay(const std::optional<BillingInvoice>& invoice) {
  return invoice && invoice->awaits_payment();
}

// --- invoices ------------------------------------------------------------------------

InvoiceListBody::InvoiceListBody(std::vector<BillingInvoice> invoices,
                                 std::function<Task<bool>(BillingInvoice)> pay, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      invoices_(std::move(invoices)),
      pay_(std::move(pay)),
      scope_([](std::exception_ptr) {}) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Long lists scroll vertically inside a fixed height of 340. The "no data" text in rebuild asks
  // for 320, so it fits without scrolling.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_size_request(-1, 340);
  scroller->add(lines_);
  pack_start(*scroller, Gtk::PACK_SHRINK);
  pack_start(*centred_button(*cancel_button([dialog] { dialog.dismiss(); })), Gtk::PACK_SHRINK);
  rebuild();
  show_all();
}

void InvoiceListBody::rebuild() {
  // get_children returns a separate vector, so removing widgets during the loop does not disturb
  // the iteration.
  for (auto* child : lines_.get_children()) lines_.remove(*child);
  if (invoices_.empty()) {
    auto* empty = Gtk::make_managed<MyText>(UiText::key("no_data"), MyTextOptions{.muted = true});
    empty->set_valign(Gtk::ALIGN_CENTER);
    empty->set_size_request(-1, 320);
    lines_.pack_start(*empty, Gtk::PACK_SHRINK);
  }
  for (std::size_t i = 0; i < invoices_.size(); ++i) {
    const BillingInvoice& invoice = invoices_[i];
    CardListRow row;
    row.icon = "text-x-generic-symbolic";
    row.title = invoice.number + " · " + invoice.plan_name;
    row.subtitle = invoice.amount + " · " + invoice.status;
    // Only an invoice that awaits payment gets a button text and a click. The click keeps the
    // index and not the invoice, which works because entries are replaced in place and the list is
    // never resized.
    if (invoice.awaits_payment()) {
      row.trailing = UiText::key("invoice_pay_button");
      row.on_click = [this, i] { open(i); };
    }
    lines_.pack_start(*card_list_row(row), Gtk::PACK_SHRINK);
  }
  lines_.show_all();
}

// Recognises the lines by widget type: a direct child of lines_ counts when it is a Gtk::Button.
// The result therefore depends on what card_list_row builds.
std::vector<Gtk::Button*> InvoiceListBody::pay_lines() const {
  std::vector<Gtk::Button*> out;
  for (auto* child : lines_.get_children()) {
    if (auto* button = dynamic_cast<Gtk::Button*>(const_cast<Gtk::Widget*>(child))) out.push_back(button);
  }
  return out;
}

void InvoiceListBody::open(std::size_t index) {
  // Checks the state again at the time of the call, so an index out of range or an invoice already
  // settled opens nothing.
  if (index >= invoices_.size() || !invoices_[index].awaits_payment()) return;
  scope_.spawn(run_pay(this, index));
}

// Opens the invoice dialog for one entry and, after a payment, updates that entry in the list
// without asking for the invoices again.
Task<void> InvoiceListBody::run_pay(InvoiceListBody* self, std::size_t index) {
  BillingInvoice invoice = self->invoices_[index];
  auto pay = self->pay_;
  // Binds the invoice to the callback, turning the list's one-argument pay into the action without
  // arguments that the inner dialogs expect.
  auto shown = show_invoice_pay_dialog(*self, invoice, [pay, invoice] { return pay(invoice); });
  const bool paid = co_await std::move(shown);
  if (!paid) co_return;
  // The entry must be replaced before the rebuild, which reads invoices_ to decide which lines can
  // still be paid.
  self->invoices_[index] = paid_copy(std::move(invoice));
  self->rebuild();
}

Task<void> show_workspace_invoices_dialog(Gtk::Widget& context, std::vector<BillingInvoice> invoices,
                                          std::function<Task<bool>(BillingInvoice)> pay) {
  auto shown = open_body<bool>(context, UiText::key("workspace_invoices_btn"), 440, 600, 420,
                               [invoices, pay](DialogHandle<bool> dialog) {
                                 return Gtk::make_managed<InvoiceListBody>(invoices, pay, dialog);
                               });
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

InvoicePayBody::InvoicePayBody(BillingInvoice invoice, PayAction pay, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      invoice_(std::move(invoice)),
      pay_(std::move(pay)),
      dialog_(dialog),
      scope_([](std::exception_ptr) {}) {
  add_invoice_fields(*this, invoice_);
  // The refund row appears only when the preview has a value, so an invoice without one shows no
  // empty field.
  if (auto refund = invoice_refund_preview(invoice_))
    pack_start(*card_readonly_field(UiText::key("invoice_pay_refund_preview"), *refund), Gtk::PACK_SHRINK);
  if (invoice_.kind == "change") {
    pack_start(*Gtk::make_managed<MyText>(UiText::key("invoice_pay_change_note"),
                                          MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
               Gtk::PACK_SHRINK);
  }
  // Falls back to the plan name when the invoice has no purpose of its own.
  pack_start(*card_readonly_field(UiText::key("invoice_pay_purpose"),
                                  invoice_.purpose.empty() ? invoice_.plan_name : invoice_.purpose),
             Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->set_margin_top(12);
  pay_button_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
      .on_pressed = [this] { this->pay(); }, .label = UiText::key("invoice_pay_button"), .width = 260});
  buttons->pack_start(*pay_button_, Gtk::PACK_SHRINK);
  buttons->pack_start(*cancel_button([dialog] { dialog.dismiss(); }), Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
}

// Common entry for the button and for Enter. It does not pay yet but opens the confirmation.
void InvoicePayBody::pay() {
  scope_.spawn(run(this));
}

// The payment itself happens in the confirmation dialog. Only its success closes this one; after a
// refusal or a cancel this dialog stays open and the user can try again.
Task<void> InvoicePayBody::run(InvoicePayBody* self) {
  auto confirm = show_payment_stub_dialog(*self, self->invoice_, self->pay_);
  const bool paid = co_await std::move(confirm);
  if (paid) self->dialog_.complete(true);
}

Task<bool> show_invoice_pay_dialog(Gtk::Widget& context, BillingInvoice invoice, PayAction pay) {
  auto shown = open_body<bool>(
      context, UiText::key("invoice_pay_title"), 360, 480, 320,
      [invoice, pay](DialogHandle<bool> dialog) {
        return Gtk::make_managed<InvoicePayBody>(invoice, pay, dialog);
      },
      [](Gtk::Widget* body, DialogHandle<bool>) { static_cast<InvoicePayBody*>(body)->pay(); });
  std::optional<bool> paid = co_await std::move(shown);
  // A dismissed dialog has no answer and counts as not paid.
  co_return paid.value_or(false);
}

PaymentStubBody::PaymentStubBody(BillingInvoice invoice, PayAction pay, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      pay_(std::move(pay)),
      dialog_(dialog),
      scope_([](std::exception_ptr) {}) {
  add_invoice_fields(*this, invoice);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->set_margin_top(12);
  // Both buttons are kept in members because confirm and run switch their state around the call.
  ok_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { confirm(); }, .label = UiText::key("ok"), .width = 260});
  cancel_ = cancel_button([dialog] { dialog.dismiss(); });
  buttons->pack_start(*ok_, Gtk::PACK_SHRINK);
  buttons->pack_start(*cancel_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
}

void PaymentStubBody::confirm() {
  // Enter reaches this method as well as the button does, so the flag, and not only the button's
  // look, has to stop a second payment while one is running.
  if (paying_) return;
  paying_ = true;
  ok_->set_loading(true);
  // Keeps this button from closing the dialog while the payment is under way.
  cancel_->set_sensitive(false);
  scope_.spawn(run(this));
}

// Awaits the payment and closes the dialog on true. On false it undoes what confirm set, so that
// the same dialog can be used for another attempt.
Task<void> PaymentStubBody::run(PaymentStubBody* self) {
  auto call = self->pay_();
  const bool paid = co_await std::move(call);
  if (paid) {
    // Completing ends the dialog that holds this body, so nothing of self is touched afterwards.
    self->dialog_.complete(true);
    co_return;
  }
  self->paying_ = false;
  self->ok_->set_loading(false);
  self->cancel_->set_sensitive(true);
}

Task<bool> show_payment_stub_dialog(Gtk::Widget& context, BillingInvoice invoice, PayAction pay) {
  auto shown = open_body<bool>(
      context, UiText::key("invoice_pay_stub_title"), 320, 420, 280,
      [invoice, pay](DialogHandle<bool> dialog) {
        return Gtk::make_managed<PaymentStubBody>(invoice, pay, dialog);
      },
      [](Gtk::Widget* body, DialogHandle<bool>) { static_cast<PaymentStubBody*>(body)->confirm(); });
  std::optional<bool> paid = co_await std::move(shown);
  co_return paid.value_or(false);
}

// --- payments, subscriptions, journal -----------------------------------------------

Task<void> show_workspace_payments_dialog(Gtk::Widget& context, std::vector<BillingPayment> payments) {
  // The list is held by a shared pointer, so copies of the filter callback share one set of
  // payments instead of copying it.
  auto all = std::make_shared<std::vector<BillingPayment>>(std::move(payments));
  auto shown = show_filtered_list(context, "workspace_transactions_btn", [all](const std::string& filter) {
    LocalFilterList::Rows out;
    // The total counts every payment, not the matches: with 10 payments and 3 that fit the filter,
    // total is 10 and rows holds 3.
    out.total = all->size();
    for (const auto& p : *all) {
      // The filter is searched for as it comes, with no case folding here, so it has to be in the
      // same form as the search index. An empty filter keeps all payments.
      if (!filter.empty() && payment_search_index(p).find(filter) == std::string::npos) continue;
      const bool refund = payment_is_refund(p);
      CardListRow row;
      row.icon = refund ? "go-previous-symbolic" : "go-next-symbolic";
      row.icon_color = refund ? "#F57C00" : "#43A047";
      row.title_badge = p.type;
      row.title = p.amount;
      std::vector<std::string> lines{tr("invoice_pay_number") + ": " + p.invoice_number,
                                     tr("invoice_pay_amount") + ": " + p.amount};
      // Status, date and description are added only when present, so the subtitle has between two
      // and five entries, one below the other.
      if (!p.status.empty()) lines.push_back(p.status);
      if (p.created_at) lines.push_back(tr("tx_date_label") + ": " + format_workspace_time(p.created_at));
      if (p.description && !p.description->empty())
        lines.push_back(tr("tx_description_label") + ": " + *p.description);
      row.subtitle = joined(lines, "\n");
      out.rows.push_back(std::move(row));
    }
    return out;
  });
  co_await std::move(shown);
}

Task<void> show_workspace_subscriptions_dialog(Gtk::Widget& context, std::vector<BillingPlan> plans,
                                               std::vector<BillingSubscription> subscriptions) {
  auto all = std::make_shared<std::vector<BillingSubscription>>(std::move(subscriptions));
  // The plans are not listed themselves. They are needed to name each subscription and to match
  // the filter.
  auto known = std::make_shared<std::vector<BillingPlan>>(std::move(plans));
  auto shown =
      show_filtered_list(context, "workspace_subscriptions_btn", [all, known](const std::string& filter) {
        LocalFilterList::Rows out;
        out.total = all->size();
        for (const auto& s : *all) {
          if (!subscription_matches(s, *known, filter)) continue;
          // Only the exact text "active" gets the green mark; any other status is shown in red.
          const bool active = s.status == "active";
          CardListRow row;
          row.icon = active ? "emblem-ok-symbolic" : "process-stop-symbolic";
          row.icon_color = active ? "#43A047" : "#EF5350";
          row.title = subscription_plan_name(s, *known);
          std::vector<std::string> parts{tr("workspace_subscription_status") + ": " + s.status};
          if (s.started_at)
            parts.push_back(tr("workspace_subscription_started") + ": " +
                            format_workspace_time(s.started_at));
          if (s.expires_at)
            parts.push_back(tr("workspace_tariff_expires") + ": " + format_tariff_expires(s.expires_at));
          if (s.created_by_email && !s.created_by_email->empty())
            parts.push_back(tr("workspace_subscription_created_by") + ": " + *s.created_by_email);
          row.subtitle = joined(parts, " · ");
          out.rows.push_back(std::move(row));
        }
        return out;
      });
  co_await std::move(shown);
}

Task<void> show_workspace_events_dialog(Gtk::Widget& context, std::vector<WorkspaceAuditEvent> events) {
  auto all = std::make_shared<std::vector<WorkspaceAuditEvent>>(std::move(events));
  auto shown = show_filtered_list(context, "workspace_events_btn", [all](const std::string& filter) {
    LocalFilterList::Rows out;
    out.total = all->size();
    for (const auto& e : *all) {
      if (!event_matches(e, filter)) continue;
      CardListRow row;
      row.icon = "document-open-recent-symbolic";
      // An action without a known translation key is shown by its raw name, so new kinds of event
      // still appear.
      const auto key = event_action_key(e.action);
      row.title = key ? tr(TrKey(*key)) : e.action;
      std::vector<std::string> parts;
      // The email goes before the name, and only one of them is shown. With neither, the user part
      // is left out.
      if (e.user_email && !e.user_email->empty()) {
        parts.push_back(tr("workspace_event_user") + ": " + *e.user_email);
      } else if (e.user_name && !e.user_name->empty()) {
        parts.push_back(tr("workspace_event_user") + ": " + *e.user_name);
      }
      if (e.reason && !e.reason->empty()) parts.push_back(*e.reason);
      if (e.created_at) parts.push_back(format_workspace_time(e.created_at));
      row.subtitle = joined(parts, " · ");
      out.rows.push_back(std::move(row));
    }
    return out;
  });
  co_await std::move(shown);
}

// --- refund statement ------------------------------------------------------------------

Task<bool> show_refund_statement_dialog(Gtk::Widget& context, RefundStatementPreview preview) {
  // Shows the statement for agreement. The button and Enter both complete with true, cancel
  // completes with false, and a dismissal without an answer is also read as false.
  auto shown = open_body<bool>(
      context, UiText::key("refund_statement_title"), 600, 640, 420,
      [preview](DialogHandle<bool> dialog) {
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        body->pack_start(*Gtk::make_managed<MyText>(UiText::key("refund_statement_intro")), Gtk::PACK_SHRINK);
        auto* statement = Gtk::make_managed<MyText>(
            UiText::plain(preview.text), MyTextOptions{.type = MyTextType::bodySmall, .height = 1.45});
        statement->set_halign(Gtk::ALIGN_START);
        // Lets the user select the statement's text, for instance to copy it.
        statement->set_selectable(true);
        auto* box = Gtk::make_managed<Gtk::Box>();
        box->pack_start(*statement, Gtk::PACK_EXPAND_WIDGET);
        set_widget_css(*box, "border-radius: 8px; padding: 14px; background: alpha(#4A6078, 0.07);");
        body->pack_start(*box, Gtk::PACK_SHRINK);
        auto* amount = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        amount->pack_start(*Gtk::make_managed<MyText>(UiText::key("refund_statement_amount"),
                                                      MyTextOptions{.font_weight = 600}),
                           Gtk::PACK_EXPAND_WIDGET);
        // An empty amount is shown as "0.00", so the line is never blank.
        amount->pack_start(
            *Gtk::make_managed<MyText>(
                UiText::plain(preview.expected_amount.empty() ? "0.00" : preview.expected_amount),
                MyTextOptions{.font_weight = 700}),
            Gtk::PACK_SHRINK);
        body->pack_start(*amount, Gtk::PACK_SHRINK);
        auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        buttons->set_halign(Gtk::ALIGN_CENTER);
        buttons->pack_start(*Gtk::make_managed<FormPrimaryButton>(
                                FormButtonOptions{.on_pressed = [dialog] { dialog.complete(true); },
                                                  .label = UiText::key("refund_statement_confirm"),
                                                  .width = 260}),
                            Gtk::PACK_SHRINK);
        buttons->pack_start(*cancel_button([dialog] { dialog.complete(false); }), Gtk::PACK_SHRINK);
        body->pack_start(*buttons, Gtk::PACK_SHRINK);
        body->show_all();
        return body;
      },
      // Enter confirms.
      [](Gtk::Widget*, DialogHandle<bool> dialog) { dialog.complete(true); });
  std::optional<bool> yes = co_await std::move(shown);
  co_return yes.value_or(false);
}

// Without a preview the answer is the default one. A preview that is not required gives {false,
// true} with no dialog shown. Otherwise the user is asked and both fields take the same reply, so
// accepting gives {true, true} and cancelling {false, false}.
Task<RefundStatementAnswer> confirm_refund_statement(Gtk::Widget& context,
                                                     std::optional<RefundStatementPreview> preview) {
  if (!preview) co_return RefundStatementAnswer{};
  if (!preview->required) co_return RefundStatementAnswer{false, true};
  auto ask = show_refund_statement_dialog(context, std::move(*preview));
  const bool accepted = co_await std::move(ask);
  co_return RefundStatementAnswer{accepted, accepted};
}

// --- billing hold ------------------------------------------------------------------------

std::optional<std::int64_t> parse_public_number(const std::string& text) {
  const std::string trimmed = text::trim(text);
  std::int64_t value = 0;
  const char* end = trimmed.data() + trimmed.size();
  auto [stop, error] = std::from_chars(trimmed.data(), end, value);
  if (trimmed.empty() || error != std::errc() || stop != end || value < 1) return std::nullopt;
  return value;
}

std::vector<std::string> billing_card_lines(const AdminBillingCard& card) {
  // Free text from the server goes in last, so that it is never read for a
  // placeholder of its own.
  std::vector<std::string> lines{
      card.workspace_name,
      tr("ws_billing_card_numbers", {{"user", std::to_string(card.user_public_no)},
                                     {"workspace", std::to_string(card.workspace_public_no)}}),
      tr("ws_billing_card_owner", {{"email", card.owner_email}})};
  const std::string plan = card.plan_name.value_or("—");
  // The date decides the wording: with one the plan is shown as lasting until then, otherwise only
  // the plan is named. A missing plan name becomes a dash in both.
  if (card.subscription_expires_at) {
    lines.push_back(tr("ws_billing_card_plan_until",
                       {{"date", local_date_time_micros(*card.subscription_expires_at)}, {"plan", plan}}));
  } else {
    lines.push_back(tr("ws_billing_card_plan", {{"plan", plan}}));
  }
  if (card.pending_plan_id) lines.push_back(tr("ws_billing_card_downgrade"));
  // An empty reason is replaced by a translated text, so the hold line always has something in its
  // place.
  const std::string reason = card.block_reason.empty() ? tr("ws_billing_card_no_block") : card.block_reason;
  lines.push_back(
      tr(card.frozen_refunded ? TrKey("ws_billing_card_hold_refunded") : TrKey("ws_billing_card_hold"),
         {{"amount", card.frozen_amount}, {"reason", reason}}));
  lines.insert(lines.end(), card.payments.begin(), card.payments.end());
  return lines;
}

BillingHoldBody::BillingHoldBody(std::optional<std::int64_t> workspace_no, BillingHoldActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      actions_(std::move(actions)),
      scope_([](std::exception_ptr) {}) {
  set_margin_start(16);
  set_margin_end(16);
  // Both number fields share this formatter. The text is still parsed in lookup, because digits
  // alone do not rule out zero, an empty field or an overflow.
  auto digits = std::vector<std::shared_ptr<const InputFormatter>>{std::make_shared<DigitsOnlyFormatter>()};
  user_ = catalog_text_field(UiText::key("ws_billing_hold_user_no"),
                             {.keyboard_type = KeyboardType::number, .input_formatters = digits});
  workspace_ = catalog_text_field(UiText::key("ws_billing_hold_workspace_no"),
                                  {.keyboard_type = KeyboardType::number, .input_formatters = digits});
  // Fills in the number only; the lookup still waits for the user to press the button.
  if (workspace_no) workspace_->entry().set_text(std::to_string(*workspace_no));
  comment_ = catalog_text_field(UiText::key("ws_billing_hold_comment"));
  pack_start(*catalog_field(UiText::key("ws_billing_hold_user_no"), *user_), Gtk::PACK_SHRINK);
  pack_start(*catalog_field(UiText::key("ws_billing_hold_workspace_no"), *workspace_), Gtk::PACK_SHRINK);
  pack_start(*catalog_field(UiText::key("ws_billing_hold_comment"), *comment_), Gtk::PACK_SHRINK);
  ok_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { lookup(); }, .label = UiText::key("ok")});
  pack_start(*ok_, Gtk::PACK_SHRINK);
  pack_start(results_, Gtk::PACK_SHRINK);
  // Has to come after ok_ is created, since rebuild sets that button's state and action.
  rebuild();
  show_all();
}

// The idle callback and the running operation both hold a bare pointer to this body, so both are
// stopped before its members go away.
BillingHoldBody::~BillingHoldBody() {
  pending_.disconnect();
  scope_.cancel_all();
}

// Starts one operation at a time; a call made while another is running is dropped. The old error
// is cleared at once, but the cards stay visible with their buttons disabled until the result is
// drawn.
void BillingHoldBody::start(Run operation) {
  if (busy_) return;
  busy_ = true;
  error_.clear();
  ok_->set_loading(true);
  ok_->set_on_pressed({});
  for (auto* button : card_buttons_) button->set_sensitive(false);
  scope_.spawn(run(this, std::move(operation)));
}

// Puts the redraw off to the main loop, because it removes the card buttons and one of them may
// still be handling the click that started the operation.
void BillingHoldBody::rebuild_later() {
  // Drops a redraw that is still waiting, so at most one is pending.
  pending_.disconnect();
  pending_ = Glib::signal_idle().connect([this] {
    rebuild();
    // Returning false removes the idle source after a single run.
    return false;
  });
}

// Awaits the operation and stores its outcome for the redraw. The operation is a parameter, so its
// captures live in the coroutine frame until the call has finished.
Task<void> BillingHoldBody::run(BillingHoldBody* self, Run operation) {
  try {
    auto call = operation();
    std::vector<AdminBillingCard> cards = co_await std::move(call);
    // Replaces the whole list. After a hold on one of three found cards, only the returned card is
    // left. On an error this line is not reached and the earlier cards stay.
    self->cards_ = std::move(cards);
  } catch (const std::exception& error) {
    self->error_ = error.what();
  } catch (...) {
    // Any text will do as long as it is not empty, because rebuild shows the error line only then.
    self->error_ = "?";
  }
  // Cleared before the redraw, which reads the flag to decide whether the buttons get their
  // actions back.
  self->busy_ = false;
  self->rebuild_later();
}

namespace {

// Wraps a single card in a list, so that hold, refund and release fit the same operation type as
// lookup.
Task<std::vector<AdminBillingCard>> one_card(Task<AdminBillingCard> call) {
  AdminBillingCard card = co_await std::move(call);
  co_return std::vector<AdminBillingCard>{std::move(card)};
}

}  // namespace

// Fields that do not parse are passed on as no value and are not reported here. With "12" and an
// empty workspace field the action receives 12 and nullopt.
void BillingHoldBody::lookup() {
  const auto user_no = parse_public_number(user_->text());
  const auto workspace_no = parse_public_number(workspace_->text());
  start([this, user_no, workspace_no] { return actions_.lookup(user_no, workspace_no); });
}

void BillingHoldBody::hold(std::size_t card) {
  if (card >= cards_.size()) return;
  // The id and the comment are copied before the start, so the operation does not depend on the
  // card list or the text field while it runs.
  const std::string id = cards_[card].workspace_id;
  const std::string comment = text::trim(comment_->text());
  start([this, id, comment] { return one_card(actions_.hold(id, comment)); });
}

// Unlike hold, this sends only the workspace id; a text in the comment field is not used.
void BillingHoldBody::refund(std::size_t card) {
  if (card >= cards_.size()) return;
  const std::string id = cards_[card].workspace_id;
  start([this, id] { return one_card(actions_.refund(id)); });
}

// Follows the same path as refund: check the index, copy the id, and show the card that comes
// back.
void BillingHoldBody::release(std::size_t card) {
  if (card >= cards_.size()) return;
  const std::string id = cards_[card].workspace_id;
  start([this, id] { return one_card(actions_.release(id)); });
}

// Draws the whole result area anew from busy_, error_ and cards_. An error and the earlier cards
// can appear together, the error on top.
void BillingHoldBody::rebuild() {
  ok_->set_loading(busy_);
  ok_->set_on_pressed(busy_ ? std::function<void()>{} : [this] { lookup(); });
  for (auto* child : results_.get_children()) results_.remove(*child);
  // The pointers refer to buttons just removed with their cards, so they are dropped before start
  // could touch them again.
  card_buttons_.clear();
  if (!error_.empty()) {
    results_.pack_start(
        *Gtk::make_managed<MyText>(UiText::plain(error_), MyTextOptions{.type = MyTextType::bodySmall,
                                                                        .color = CssColor("#E53935")}),
        Gtk::PACK_SHRINK);
  }
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    const auto lines = billing_card_lines(cards_[i]);
    for (std::size_t l = 0; l < lines.size(); ++l) {
      auto* text = Gtk::make_managed<MyText>(
          UiText::plain(lines[l]), l == 0 ? MyTextOptions{.type = MyTextType::titleMedium} : MyTextOptions{});
      text->set_halign(Gtk::ALIGN_START);
      card->pack_start(*text, Gtk::PACK_SHRINK);
    }
    // Pairs each label with a method, so one loop makes the buttons for every card. Two cards give
    // six entries in card_buttons_.
    const std::pair<const char*, void (BillingHoldBody::*)(std::size_t)> actions[] = {
        {"workspace_admin_hold_btn", &BillingHoldBody::hold},
        {"workspace_admin_refund_btn", &BillingHoldBody::refund},
        {"workspace_admin_release_btn", &BillingHoldBody::release}};
    for (const auto& [key, action] : actions) {
      std::function<void()> press;
      // While busy the button gets an empty action. The index matches the card because this list
      // is drawn again after each operation.
      if (!busy_) press = [this, i, action] { (this->*action)(i); };
      auto* button = Gtk::make_managed<FormOutlinedButton>(
          FormButtonOptions{.on_pressed = press, .label = UiText::key(key)});
      card_buttons_.push_back(button);
      card->pack_start(*button, Gtk::PACK_SHRINK);
    }
    results_.pack_start(*card, Gtk::PACK_SHRINK);
  }
  results_.show_all();
}

Task<void> show_admin_billing_hold_dialog(Gtk::Widget& context, std::optional<std::int64_t> workspace_no,
                                          BillingHoldActions actions) {
  // No submit is passed, so open_body wires nothing to Enter. The body gets no dialog handle
  // either and cannot close the dialog by itself.
  auto shown = open_body<bool>(context, UiText::key("workspace_admin_billing_title"), 520, 640, 280,
                               [workspace_no, actions](DialogHandle<bool>) {
                                 return Gtk::make_managed<BillingHoldBody>(workspace_no, actions);
                               });
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
