// Records of the administrators' screens that more than one test answers
// with.
#pragma once

#include <string>
#include <utility>

#include "quenlo/billing.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/units.pb.h"

namespace test {

// The catalogue's kilogram, id 1, three decimals.
inline quenlo::Unit kilogram_unit() {
  quenlo::Unit kg;
  kg.set_id(1);
  kg.set_name("Килограмм");
  kg.mutable_units()->mutable_base()->set_name("кг");
  kg.mutable_units()->mutable_base()->set_full_name("килограмм");
  kg.mutable_units()->set_precision(3);
  return kg;
}

// The service's three roles: root, admin and user.
inline quenlo::AclInfoResponse service_roles() {
  quenlo::AclInfoResponse roles;
  for (auto [name, bit] : {std::pair{"root", 1}, {"admin", 2}, {"user", 3}}) {
    auto* r = roles.add_roles();
    r->set_name(name);
    r->set_bit(bit);
  }
  return roles;
}

// An active plan of 30 days, on sale.
inline quenlo::BillingPlan billing_plan(const std::string& id, const std::string& name,
                                        const std::string& price) {
  quenlo::BillingPlan p;
  p.set_id(id);
  p.set_name(name);
  p.set_price(price);
  p.set_period_days(30);
  p.set_is_active(true);
  p.set_purchasable(true);
  p.set_expandable(true);
  return p;
}

// A template for the users on Linux; its name is markup, which a screen
// shows as it is.
inline quenlo::BroadcastTemplate maintenance_template() {
  quenlo::BroadcastTemplate t;
  t.set_id("t1");
  t.set_name("Maintenance <b>night</b>");
  (*t.mutable_title())["en"] = "Maintenance window";
  (*t.mutable_body())["en"] = "**Planned** maintenance";
  t.set_target("users");
  t.add_platforms("linux");
  t.set_version("2.0.0");
  return t;
}

}  // namespace test
