// Billing wire models to entities, and the billing replies that become
// entities straight from their protocol messages. Times read straight from
// a message are UTC instants, taken only when the message has the field.
#pragma once

#include <vector>

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/billing_models.h"
#include "app/domain/entities/billing.h"
#include "app/domain/entities/billing_plan.h"

namespace quenlo {
class Invoice;
class Payment;
class Subscription;
class RefundStatementPreviewResponse;
class PlanChangeResponse;
class MyBillingNumbersResponse;
class AdminBillingCard;
}  // namespace quenlo

namespace app {

BillingPlan to_domain(const BillingPlanModel& model);
BillingPolicy to_domain(const BillingPolicyModel& model);
BillingPolicyModel to_model(const BillingPolicy& policy);
// Keeps the plan, status, times, creator's e-mail and pending plan; never
// renews by itself.
BillingSubscription to_domain(const BillingSubscriptionModel& model);

BillingInvoice invoice_from_proto(const quenlo::Invoice& invoice);
BillingPayment payment_from_proto(const quenlo::Payment& payment);
BillingSubscription subscription_from_proto(const quenlo::Subscription& subscription);
// An empty expected amount reads "0.00".
RefundStatementPreview refund_statement_preview_from_proto(
    const quenlo::RefundStatementPreviewResponse& reply);
// The subscription and the invoice, each only when the reply has one.
PlanChangeResult plan_change_from_proto(const quenlo::PlanChangeResponse& reply);
BillingNumbers billing_numbers_from_proto(const quenlo::MyBillingNumbersResponse& reply);
// Without hold data: no reason, "0" frozen, not refunded; without a plan or
// subscription their values stay none.
AdminBillingCard admin_card_from_proto(const quenlo::AdminBillingCard& card);

}  // namespace app
