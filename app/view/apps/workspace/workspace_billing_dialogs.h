// The money side of a workspace: its invoices with the payment dialog and
// the payment confirmation that stands in for a payment gateway, its
// payments, subscriptions and activity journal as read-only filtered lists,
// the refund statement asked for before an action that ends a paid period,
// and the administrators' billing hold dialog. None calls a server: paying,
// looking up and holding are the caller's actions.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/billing.h"
#include "app/domain/entities/billing_plan.h"
#include "app/domain/entities/workspace.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

class LocalFilterList;

// An invoice is given and awaits payment.
bool invoice_needs_pay(const std::optional<BillingInvoice>& invoice);

using PayAction = std::function<Task<bool>()>;

// The invoices of a workspace; a line awaiting payment opens the payment
// dialog and turns "paid" in this list after a payment.
class InvoiceListBody : public Gtk::Box {
 public:
  InvoiceListBody(std::vector<BillingInvoice> invoices, std::function<Task<bool>(BillingInvoice)> pay,
                  DialogHandle<bool> dialog);
  void open(std::size_t index);
  const std::vector<BillingInvoice>& invoices() const { return invoices_; }
  // The clickable lines, in order.
  std::vector<Gtk::Button*> pay_lines() const;

 private:
  static Task<void> run_pay(InvoiceListBody* self, std::size_t index);
  void rebuild();

  std::vector<BillingInvoice> invoices_;
  std::function<Task<bool>(BillingInvoice)> pay_;
  Gtk::Box lines_{Gtk::ORIENTATION_VERTICAL, 4};
  UiScope scope_;  // last: dies first
};

class InvoicePayBody : public Gtk::Box {
 public:
  InvoicePayBody(BillingInvoice invoice, PayAction pay, DialogHandle<bool> dialog);
  void pay();
  FormPrimaryButton& pay_button() { return *pay_button_; }

 private:
  static Task<void> run(InvoicePayBody* self);

  BillingInvoice invoice_;
  PayAction pay_;
  DialogHandle<bool> dialog_;
  FormPrimaryButton* pay_button_ = nullptr;
  UiScope scope_;  // last: dies first
};

class PaymentStubBody : public Gtk::Box {
 public:
  PaymentStubBody(BillingInvoice invoice, PayAction pay, DialogHandle<bool> dialog);
  void confirm();
  bool paying() const { return paying_; }
  FormPrimaryButton& ok_button() { return *ok_; }

 private:
  static Task<void> run(PaymentStubBody* self);

  PayAction pay_;
  DialogHandle<bool> dialog_;
  bool paying_ = false;
  FormPrimaryButton* ok_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  UiScope scope_;  // last: dies first
};

Task<void> show_workspace_invoices_dialog(Gtk::Widget& context, std::vector<BillingInvoice> invoices,
                                          std::function<Task<bool>(BillingInvoice)> pay);
// True when the invoice was paid through it.
Task<bool> show_invoice_pay_dialog(Gtk::Widget& context, BillingInvoice invoice, PayAction pay);
Task<bool> show_payment_stub_dialog(Gtk::Widget& context, BillingInvoice invoice, PayAction pay);

Task<void> show_workspace_payments_dialog(Gtk::Widget& context, std::vector<BillingPayment> payments);
Task<void> show_workspace_subscriptions_dialog(Gtk::Widget& context, std::vector<BillingPlan> plans,
                                               std::vector<BillingSubscription> subscriptions);
Task<void> show_workspace_events_dialog(Gtk::Widget& context, std::vector<WorkspaceAuditEvent> events);

// The statement the server prepared; true only when confirmed.
Task<bool> show_refund_statement_dialog(Gtk::Widget& context, RefundStatementPreview preview);

// Whether an action may go on, and whether its statement was accepted: no
// preview stops; one that needs no statement goes on unaccepted; otherwise
// the user is asked.
struct RefundStatementAnswer {
  bool accepted = false;
  bool proceed = false;
};
Task<RefundStatementAnswer> confirm_refund_statement(Gtk::Widget& context,
                                                     std::optional<RefundStatementPreview> preview);

// The administrators' billing cards of workspaces: lookup by public
// numbers, hold with a comment, refund of the frozen amount, release.
struct BillingHoldActions {
  std::function<Task<std::vector<AdminBillingCard>>(std::optional<std::int64_t> user_no,
                                                    std::optional<std::int64_t> workspace_no)>
      lookup;
  std::function<Task<AdminBillingCard>(std::string workspace_id, std::string comment)> hold;
  std::function<Task<AdminBillingCard>(std::string workspace_id)> refund;
  std::function<Task<AdminBillingCard>(std::string workspace_id)> release;
};

// A typed public number: a whole number from 1 on, else none.
std::optional<std::int64_t> parse_public_number(const std::string& text);
// The card's lines as the dialog shows them, heading first.
std::vector<std::string> billing_card_lines(const AdminBillingCard& card);

class BillingHoldBody : public Gtk::Box {
 public:
  BillingHoldBody(std::optional<std::int64_t> workspace_no, BillingHoldActions actions);
  ~BillingHoldBody() override;
  void lookup();
  void hold(std::size_t card);
  void refund(std::size_t card);
  void release(std::size_t card);

  QuenloTextField& user_field() { return *user_; }
  QuenloTextField& workspace_field() { return *workspace_; }
  QuenloTextField& comment_field() { return *comment_; }
  FormPrimaryButton& ok_button() { return *ok_; }
  const std::vector<AdminBillingCard>& cards() const { return cards_; }
  bool busy() const { return busy_; }
  std::string error_text() const { return error_; }

 private:
  using Run = std::function<Task<std::vector<AdminBillingCard>>()>;
  static Task<void> run(BillingHoldBody* self, Run operation);
  void start(Run operation);
  void rebuild();
  // The card buttons are replaced on a later turn, never inside their own
  // click.
  void rebuild_later();

  BillingHoldActions actions_;
  std::vector<AdminBillingCard> cards_;
  bool busy_ = false;
  std::string error_;
  QuenloTextField* user_ = nullptr;
  QuenloTextField* workspace_ = nullptr;
  QuenloTextField* comment_ = nullptr;
  FormPrimaryButton* ok_ = nullptr;
  Gtk::Box results_{Gtk::ORIENTATION_VERTICAL, 12};
  std::vector<Gtk::Widget*> card_buttons_;
  sigc::connection pending_;
  UiScope scope_;  // last: dies first
};

Task<void> show_admin_billing_hold_dialog(Gtk::Widget& context, std::optional<std::int64_t> workspace_no,
                                          BillingHoldActions actions);

}  // namespace app
