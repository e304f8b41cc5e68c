/*
 * Turns stock, balance and journal messages into plain models, and those models into JSON. For a
 * list reply, models_of calls the from_proto of the row type for each row and read_counters copies
 * the paging numbers; on the way out json_list calls each row's to_json and page_json wraps the
 * array with the same numbers. The helpers at the top hold the rules for optional texts, unit sets
 * and documents, so both journal forms treat them alike. Nothing is kept between calls, and values
 * are copied without being checked or recalculated.
 */
#include "app/data/models/ws_stock_model.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/ws_stocks.pb.h"

namespace app {
namespace {

// An optional text of the protocol: none when unset or "".
template <typename Message>
std::optional<std::string> text_if_set(const Message& message, bool (Message::*has)() const,
                                       const std::string& (Message::*get)() const) {
  // The two member pointers let one function serve the optional texts of both journal messages.
  // They must name the same field: all these accessors have the same types, so the compiler
  // accepts the has_ of one field with the getter of another.
  if (!(message.*has)()) return std::nullopt;
  const std::string& text = (message.*get)();
  // Only a text of length zero counts as none. A single space is kept, since nothing is trimmed.
  if (text.empty()) return std::nullopt;
  // The text is copied into the result here, so the model does not depend on the message's
  // lifetime.
  return text;
}

// The presence test is needed because a protobuf getter for an unset submessage returns a default
// instance. Without it, a missing unit set would become an empty UnitDataModel instead of none.
template <typename Proto>
std::optional<UnitDataModel> units_if_set(const Proto& entry) {
  if (!entry.has_product_units()) return std::nullopt;
  return UnitDataModel::from_proto(entry.product_units());
}

// No documents gives an empty vector, so callers need no separate "none" case.
template <typename Repeated>
std::vector<DocumentModel> documents_of(const Repeated& documents) {
  std::vector<DocumentModel> out;
  out.reserve(static_cast<std::size_t>(documents.size()));
  for (const auto& document : documents) out.push_back(DocumentModel::from_proto(document));
  return out;
}

// The caller names Model and the compiler deduces Repeated. Model needs a static from_proto that
// takes the element type. Order and duplicates are kept as sent.
template <typename Model, typename Repeated>
std::vector<Model> models_of(const Repeated& messages) {
  std::vector<Model> out;
  // Protobuf gives the size as a signed int, hence the cast; reserving first avoids regrowing the
  // vector on long pages.
  out.reserve(static_cast<std::size_t>(messages.size()));
  for (const auto& message : messages) out.push_back(Model::from_proto(message));
  return out;
}

template <typename Models>
WireJson json_list(const Models& models) {
  // Starting from an explicit array makes an empty list come out as [], not as null.
  WireJson list = WireJson::array();
  for (const auto& m : models) list.push_back(m.to_json());
  return list;
}

// The counters every paged reply of the service carries.
template <typename Dto, typename Reply>
void read_counters(Dto& dto, const Reply& reply) {
  // The numbers are the server's own and are not derived from the rows: an empty page with a total
  // of 40 keeps 40. Dto and Reply are matched by member name only, so a new paged type needs these
  // same four names.
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
}

// For example, the key "entries" with total 45, page 2, limit 20 and 3 pages gives {"entries":
// [...], "total": 45, "page": 2, "limit": 20, "total_pages": 3}. The rows come by value and are
// moved on, which spares a copy of the whole array.
template <typename Dto>
WireJson page_json(const char* rows_key, WireJson rows, const Dto& dto) {
  return {{rows_key, std::move(rows)},
          {"total", dto.total},
          {"page", dto.page},
          {"limit", dto.limit},
          {"total_pages", dto.total_pages}};
}

}  // namespace

StockModel StockModel::from_proto(const quenlo::StockMessage& s) {
  StockModel m;
  m.id = s.id();
  m.workspace_id = s.workspace_id();
  m.inn = s.inn();
  m.name = s.name();
  m.path = s.path();
  m.is_provider = s.is_provider();
  m.is_blocked = s.is_blocked();
  m.has_children = s.has_children();
  m.created_at = ts_to_date(s.created_at());
  m.updated_at = ts_to_date(s.updated_at());
  return m;
}

WireJson StockModel::to_json() const {
  WireJson j = {{"id", id},
                {"workspace_id", workspace_id},
                {"inn", inn},
                {"name", name},
                {"path", path},
                {"is_provider", is_provider},
                {"is_blocked", is_blocked},
                {"has_children", has_children}};
  // The dates are added after the literal because a literal always writes its keys, while a date
  // that is none has to leave its key out.
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

StockProductEntryModel StockProductEntryModel::from_proto(const quenlo::StockProductEntry& e) {
  StockProductEntryModel m;
  m.product_id = e.product_id();
  m.product_name = e.product_name();
  m.product_full_name = e.product_full_name();
  m.product_model = e.product_model();
  m.product_article = e.product_article();
  m.manufacturer_inn = e.manufacturer_inn();
  m.manufacturer_name = e.manufacturer_name();
  m.product_units = units_if_set(e);
  // Copied as text and never parsed, so a balance of "12.500" keeps its trailing zeros.
  m.balance = e.balance();
  return m;
}

WireJson StockProductEntryModel::to_json() const {
  // The units key is always present here and is null when there are none. Both branches of the
  // conditional must be WireJson, hence the explicit WireJson(nullptr).
  return {{"product_id", product_id},
          {"product_name", product_name},
          {"product_full_name", product_full_name},
          {"product_model", product_model},
          {"product_article", product_article},
          {"manufacturer_inn", manufacturer_inn},
          {"manufacturer_name", manufacturer_name},
          {"product_units", product_units ? product_units->to_json() : WireJson(nullptr)},
          {"balance", balance}};
}

StockJournalModel StockJournalModel::from_proto(const quenlo::StockJournalMessage& e) {
  using M = quenlo::StockJournalMessage;
  StockJournalModel m;
  m.id = e.id();
  m.workspace_id = e.workspace_id();
  m.product_id = e.product_id();
  m.quantity = e.quantity();
  // Each stock id is tested by itself, so an entry may have both, one or neither.
  m.stock_dt_id = text_if_set(e, &M::has_stock_dt_id, &M::stock_dt_id);
  m.stock_kt_id = text_if_set(e, &M::has_stock_kt_id, &M::stock_kt_id);
  m.user_id = e.user_id();
  m.is_active = e.is_active();
  m.is_inventory = e.is_inventory();
  m.is_cancelled = e.is_cancelled();
  m.note = text_if_set(e, &M::has_note, &M::note);
  m.storno_id = text_if_set(e, &M::has_storno_id, &M::storno_id);
  m.created_at = ts_to_date(e.created_at());
  m.operation_id = text_if_set(e, &M::has_operation_id, &M::operation_id);
  // In the plain entry the product texts are optional; the full entry holds them as ordinary
  // strings. Code that handles both must allow for none here.
  m.product_name = text_if_set(e, &M::has_product_name, &M::product_name);
  m.product_model = text_if_set(e, &M::has_product_model, &M::product_model);
  m.product_article = text_if_set(e, &M::has_product_article, &M::product_article);
  m.documents = documents_of(e.documents());
  return m;
}

WireJson StockJournalModel::to_json() const {
  WireJson j = {
      {"id", id}, {"workspace_id", workspace_id}, {"product_id", product_id}, {"quantity", quantity}};
  put_optional(j, "stock_dt_id", stock_dt_id);
  put_optional(j, "stock_kt_id", stock_kt_id);
  j["user_id"] = user_id;
  j["is_active"] = is_active;
  j["is_inventory"] = is_inventory;
  j["is_cancelled"] = is_cancelled;
  put_optional(j, "note", note);
  put_optional(j, "storno_id", storno_id);
  put_optional(j, "created_at", created_at);
  put_optional(j, "operation_id", operation_id);
  put_optional(j, "product_name", product_name);
  put_optional(j, "product_model", product_model);
  put_optional(j, "product_article", product_article);
  // Written even when there are no documents, as an empty array, unlike the optional keys above.
  j["documents"] = json_list(documents);
  return j;
}

// The alias M must name this function's own message. Pointers to the plain message's accessors
// would not compile, because text_if_set deduces a single Message type from all its arguments.
StockJournalFullModel StockJournalFullModel::from_proto(const quenlo::StockJournalFullMessage& e) {
  using M = quenlo::StockJournalFullMessage;
  StockJournalFullModel m;
  m.id = e.id();
  m.workspace_id = e.workspace_id();
  m.product_id = e.product_id();
  m.quantity = e.quantity();
  m.stock_dt_id = text_if_set(e, &M::has_stock_dt_id, &M::stock_dt_id);
  m.stock_kt_id = text_if_set(e, &M::has_stock_kt_id, &M::stock_kt_id);
  m.user_id = e.user_id();
  m.is_active = e.is_active();
  m.is_inventory = e.is_inventory();
  m.note = text_if_set(e, &M::has_note, &M::note);
  m.storno_id = text_if_set(e, &M::has_storno_id, &M::storno_id);
  m.created_at = ts_to_date(e.created_at());
  // Read without a presence test: an unset text arrives as the field's default instead of none,
  // and to_json writes its key regardless.
  m.product_name = e.product_name();
  m.product_full_name = e.product_full_name();
  m.product_model = e.product_model();
  m.product_article = e.product_article();
  m.manufacturer_inn = e.manufacturer_inn();
  m.manufacturer_short_name = e.manufacturer_short_name();
  // The details of each stock are tested one by one, so a name can be present while its path or
  // INN is none.
  m.stock_dt_name = text_if_set(e, &M::has_stock_dt_name, &M::stock_dt_name);
  m.stock_dt_path = text_if_set(e, &M::has_stock_dt_path, &M::stock_dt_path);
  m.stock_dt_inn = text_if_set(e, &M::has_stock_dt_inn, &M::stock_dt_inn);
  m.stock_dt_org_name = text_if_set(e, &M::has_stock_dt_org_name, &M::stock_dt_org_name);
  m.stock_kt_name = text_if_set(e, &M::has_stock_kt_name, &M::stock_kt_name);
  m.stock_kt_path = text_if_set(e, &M::has_stock_kt_path, &M::stock_kt_path);
  m.stock_kt_inn = text_if_set(e, &M::has_stock_kt_inn, &M::stock_kt_inn);
  m.stock_kt_org_name = text_if_set(e, &M::has_stock_kt_org_name, &M::stock_kt_org_name);
  m.user_name = e.user_name();
  m.user_email = e.user_email();
  m.product_units = units_if_set(e);
  m.is_cancelled = e.is_cancelled();
  m.operation_id = text_if_set(e, &M::has_operation_id, &M::operation_id);
  m.documents = documents_of(e.documents());
  return m;
}

WireJson StockJournalFullModel::to_json() const {
  WireJson j = {
      {"id", id}, {"workspace_id", workspace_id}, {"product_id", product_id}, {"quantity", quantity}};
  put_optional(j, "stock_dt_id", stock_dt_id);
  put_optional(j, "stock_kt_id", stock_kt_id);
  j["user_id"] = user_id;
  j["is_active"] = is_active;
  j["is_inventory"] = is_inventory;
  put_optional(j, "note", note);
  put_optional(j, "storno_id", storno_id);
  put_optional(j, "created_at", created_at);
  j["product_name"] = product_name;
  j["product_full_name"] = product_full_name;
  j["product_model"] = product_model;
  j["product_article"] = product_article;
  j["manufacturer_inn"] = manufacturer_inn;
  j["manufacturer_short_name"] = manufacturer_short_name;
  put_optional(j, "stock_dt_name", stock_dt_name);
  put_optional(j, "stock_dt_path", stock_dt_path);
  put_optional(j, "stock_dt_inn", stock_dt_inn);
  put_optional(j, "stock_dt_org_name", stock_dt_org_name);
  put_optional(j, "stock_kt_name", stock_kt_name);
  put_optional(j, "stock_kt_path", stock_kt_path);
  put_optional(j, "stock_kt_inn", stock_kt_inn);
  put_optional(j, "stock_kt_org_name", stock_kt_org_name);
  j["user_name"] = user_name;
  j["user_email"] = user_email;
  // Without units the key is left out, whereas a StockProductEntryModel writes null. A reader of
  // both forms has to accept either.
  if (product_units) j["product_units"] = product_units->to_json();
  j["is_cancelled"] = is_cancelled;
  put_optional(j, "operation_id", operation_id);
  j["documents"] = json_list(documents);
  return j;
}

ListStockProductsResponseDto ListStockProductsResponseDto::from_proto(
    const quenlo::ListStockProductsResponse& reply) {
  ListStockProductsResponseDto dto;
  dto.products = models_of<StockProductEntryModel>(reply.products());
  read_counters(dto, reply);
  return dto;
}

WireJson ListStockProductsResponseDto::to_json() const {
  // Passing *this lets page_json read the four counters by name from the same object that supplied
  // the rows.
  return page_json("products", json_list(products), *this);
}

ListJournalResponseDto ListJournalResponseDto::from_proto(const quenlo::ListJournalResponse& reply) {
  ListJournalResponseDto dto;
  dto.entries = models_of<StockJournalModel>(reply.entries());
  read_counters(dto, reply);
  return dto;
}

WireJson ListJournalResponseDto::to_json() const {
  return page_json("entries", json_list(entries), *this);
}

ListJournalFullResponseDto ListJournalFullResponseDto::from_proto(
    const quenlo::ListJournalFullResponse& reply) {
  ListJournalFullResponseDto dto;
  dto.entries = models_of<StockJournalFullModel>(reply.entries());
  read_counters(dto, reply);
  return dto;
}

WireJson ListJournalFullResponseDto::to_json() const {
  // Uses the same "entries" key as the plain journal, and nothing in the JSON marks which form it
  // is; the reader must know which list it asked for.
  return page_json("entries", json_list(entries), *this);
}

}  // namespace app
