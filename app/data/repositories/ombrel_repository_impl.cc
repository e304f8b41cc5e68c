/*
 * Passes conversion requests to api_ and turns the models it answers with into domain objects.
 * Each method hands the client account_token(tokens_) as the first argument, moves its own
 * parameters in and awaits the task. The reply then goes through a to_domain overload, except in
 * delete_conversion, which returns the client's string unchanged. Nothing is kept here between
 * calls.
 */
#include "app/data/repositories/ombrel_repository_impl.h"

#include "app/data/mappers/document_mappers.h"
#include "app/data/repositories/token_checks.h"

namespace app {

Task<OmbrelConvertResult> OmbrelRepositoryImpl::convert(SharedBytes data, std::string filename) {
  auto call = api_.convert(account_token(tokens_), std::move(data), std::move(filename));
  // Not const, unlike the page in list_conversions, so that the std::move below can hand its
  // contents over; a const result could not be moved from.
  OmbrelConvertResultModel result = co_await std::move(call);
  co_return to_domain(std::move(result));
}

Task<PaginatedOmbrelConversions> OmbrelRepositoryImpl::list_conversions(OmbrelConversionQuery query) {
  auto call = api_.list_conversions(account_token(tokens_), std::move(query));
  const OmbrelConversionsListDto page = co_await std::move(call);
  co_return to_domain(page);
}

Task<OmbrelFileData> OmbrelRepositoryImpl::download_source(std::string id) {
  auto call = api_.download_source(account_token(tokens_), std::move(id));
  OmbrelFileDataModel file = co_await std::move(call);
  co_return to_domain(std::move(file));
}

Task<OmbrelFileData> OmbrelRepositoryImpl::download_result(std::string id) {
  auto call = api_.download_result(account_token(tokens_), std::move(id));
  OmbrelFileDataModel file = co_await std::move(call);
  co_return to_domain(std::move(file));
}

Task<OmbrelConversion> OmbrelRepositoryImpl::update_conversion_name(std::string id, std::string name) {
  auto call = api_.update_conversion_name(account_token(tokens_), std::move(id), std::move(name));
  const OmbrelConversionModel conversion = co_await std::move(call);
  co_return to_domain(conversion);
}

Task<std::string> OmbrelRepositoryImpl::delete_conversion(std::string id) {
  auto call = api_.delete_conversion(account_token(tokens_), std::move(id));
  co_return co_await std::move(call);
}

}  // namespace app
