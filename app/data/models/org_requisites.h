// Reading and writing the requisites that the catalogue's and a workspace's
// organisation records share. The generated messages name them alike, so
// one template reads either. Included by the models' .cc files only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/data/mappers/proto_date.h"
#include "app/data/models/optional_text.h"
#include "app/data/models/wire_json.h"

namespace app::org_wire {

using ::app::non_empty;

// Copies the texts in message order, or gives none for a list with no elements, so callers never
// see a present but empty vector. Elements are not filtered: a list holding a single "" gives a
// vector with one empty text.
template <typename Repeated>
std::optional<std::vector<std::string>> non_empty_texts(const Repeated& texts) {
  if (texts.empty()) return std::nullopt;
  return std::vector<std::string>(texts.begin(), texts.end());
}

// Model appears in no argument, so the caller names it and Repeated is deduced. It needs a static
// from_proto that takes one element of the list. Order is kept, and no elements gives none, which
// makes put_models leave the key out.
template <typename Model, typename Repeated>
auto non_empty_models(const Repeated& messages) -> std::optional<std::vector<Model>> {
  if (messages.empty()) return std::nullopt;
  std::vector<Model> out;
  out.reserve(static_cast<std::size_t>(messages.size()));
  for (const auto& m : messages) out.push_back(Model::from_proto(m));
  return out;
}

// The caller names the model, as in read_branch<Model>(p). Only these four fields are set;
// whatever else a model holds keeps its default and is the caller's to fill.
template <typename Model, typename Proto>
Model read_branch(const Proto& p) {
  Model m;
  m.kpp = non_empty(p.kpp());
  m.address_full = non_empty(p.address_full());
  m.created_at = ts_to_date(p.created_at());
  m.updated_at = ts_to_date(p.updated_at());
  return m;
}

// Works as read_branch does, with the account's own texts added. A field added here also needs its
// line in bank_account_json, or it is read and then lost on writing.
template <typename Model, typename Proto>
Model read_bank_account(const Proto& p) {
  Model m;
  m.kpp = non_empty(p.kpp());
  m.settlement_account = non_empty(p.settlement_account());
  m.bank_name = non_empty(p.bank_name());
  m.bik = non_empty(p.bik());
  m.correspondent_account = non_empty(p.correspondent_account());
  m.created_at = ts_to_date(p.created_at());
  m.updated_at = ts_to_date(p.updated_at());
  return m;
}

// Everything but the branches and bank accounts (whose models differ), the
// record's own fields and the times.
template <typename Proto, typename Model>
void read_requisites(const Proto& p, Model& m) {
  // These two and full_name are copied as sent, so "" stays "" and put_requisites still writes the
  // key. The other texts become none when empty.
  m.inn = p.inn();
  m.ogrn = p.ogrn();
  m.kpp = non_empty(p.kpp());
  m.full_name = p.full_name();
  m.short_name = non_empty(p.short_name());
  m.management_full_name = non_empty(p.management_full_name());
  m.management_short_name = non_empty(p.management_short_name());
  m.management_post = non_empty(p.management_post());
  m.registration_date = ts_to_date(p.registration_date());
  m.ogrn_date = ts_to_date(p.ogrn_date());
  m.address_full = non_empty(p.address_full());
  m.actual_address = non_empty(p.actual_address());
  m.okved = non_empty(p.okved());
  m.okved_type = non_empty(p.okved_type());
  m.okpo = non_empty(p.okpo());
  m.okato = non_empty(p.okato());
  m.oktmo = non_empty(p.oktmo());
  m.okogu = non_empty(p.okogu());
  m.okfs = non_empty(p.okfs());
  // A count of 0 assigns nothing, so m keeps the branch_count it came in with; pass a fresh model.
  // A count of 3 is stored as 3.
  if (p.branch_count() != 0) m.branch_count = p.branch_count();
  m.phones = non_empty_texts(p.phones());
  m.emails = non_empty_texts(p.emails());
}

// Starts from an explicit object, so a branch with no values set still gives {}.
template <typename Model>
WireJson branch_json(const Model& m) {
  WireJson j = WireJson::object();
  put_optional(j, "kpp", m.kpp);
  put_optional(j, "address_full", m.address_full);
  put_optional(j, "created_at", m.created_at);
  put_optional(j, "updated_at", m.updated_at);
  return j;
}

// The counterpart of read_bank_account, with the keys in the same order as the fields there.
template <typename Model>
WireJson bank_account_json(const Model& m) {
  WireJson j = WireJson::object();
  put_optional(j, "kpp", m.kpp);
  put_optional(j, "settlement_account", m.settlement_account);
  put_optional(j, "bank_name", m.bank_name);
  put_optional(j, "bik", m.bik);
  put_optional(j, "correspondent_account", m.correspondent_account);
  put_optional(j, "created_at", m.created_at);
  put_optional(j, "updated_at", m.updated_at);
  return j;
}

// None writes no key, while a present but empty list would be written as []. Each model needs its
// own to_json().
template <typename Models>
void put_models(WireJson& j, const char* key, const std::optional<Models>& models) {
  if (!models) return;
  WireJson list = WireJson::array();
  for (const auto& m : *models) list.push_back(m.to_json());
  j[key] = std::move(list);
}

// The requisites from "inn" to "emails", in that order.
template <typename Model>
void put_requisites(WireJson& j, const Model& m) {
  j["inn"] = m.inn;
  j["ogrn"] = m.ogrn;
  put_optional(j, "kpp", m.kpp);
  j["full_name"] = m.full_name;
  put_optional(j, "short_name", m.short_name);
  put_optional(j, "management_full_name", m.management_full_name);
  put_optional(j, "management_short_name", m.management_short_name);
  put_optional(j, "management_post", m.management_post);
  put_optional(j, "registration_date", m.registration_date);
  put_optional(j, "ogrn_date", m.ogrn_date);
  put_optional(j, "address_full", m.address_full);
  put_optional(j, "actual_address", m.actual_address);
  put_optional(j, "okved", m.okved);
  put_optional(j, "okved_type", m.okved_type);
  put_optional(j, "okpo", m.okpo);
  put_optional(j, "okato", m.okato);
  put_optional(j, "oktmo", m.oktmo);
  put_optional(j, "okogu", m.okogu);
  put_optional(j, "okfs", m.okfs);
  put_optional(j, "branch_count", m.branch_count);
  // read_requisites does not fill these two lists, so the caller sets them before this call or
  // their keys are left out. They are written here, not by the caller, to stand between
  // "branch_count" and "phones".
  put_models(j, "branches", m.branches);
  put_models(j, "bank_accounts", m.bank_accounts);
  put_optional(j, "phones", m.phones);
  put_optional(j, "emails", m.emails);
}

// The JSON forms of a list of models, in order.
template <typename Models>
WireJson model_list(const Models& models) {
  // Unlike put_models, an empty list still gives an array, [].
  WireJson list = WireJson::array();
  for (const auto& m : models) list.push_back(m.to_json());
  return list;
}

}  // namespace app::org_wire
