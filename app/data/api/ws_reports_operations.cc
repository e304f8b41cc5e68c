// WsReportsService operations of GrpcApiClient: all with the given token and
// the default deadline. The arguments go into the request unchanged; a
// period becomes the request's date range.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using ReportsStub = quenlo::WsReportsService::Stub;

// Bound to ReportsStub, so a method pointer from another service's stub is rejected by the
// compiler. Request and Reply are deduced from the arguments. Only the text name is unchecked: a
// wrong one still calls the method the pointer selects, but under a misleading label.
template <typename Request, typename Reply>
Task<Reply> reports_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                        UnaryMethod<ReportsStub, Request, Reply> stub_method) {
  // A method text of "GetTurnover" becomes "WsReportsService.GetTurnover". The token is moved into
  // the call options and the message into the call, so neither may be used after this line. The
  // stub pointer is borrowed from the client, which goes on owning it.
  return client.call_rpc<ReportsStub>(std::string("WsReportsService.") + method, std::move(request),
                                      CallOptionsSpec::auth(std::move(token)),
                                      client.stubs().ws_reports.get(), stub_method);
}

// One reply read through the model it is answered with.
template <typename Dto, typename Reply>
Dto read_reply(Reply reply) {
  // Dto comes first in the template list because it appears nowhere in the parameters. The methods
  // below pass the address of an instance, and there both types are spelled out; the second has to
  // equal the Reply of the stub method.
  return Dto::from_proto(reply);
}

// Writes into a range that belongs to the request, so the caller passes *request.mutable_period().
// The dates are moved as text: they are not parsed or compared, and a start later than the end
// goes out as given.
void put_period(ReportPeriod period, quenlo::DateRange& range) {
  range.set_date_from(std::move(period.date_from));
  range.set_date_to(std::move(period.date_to));
}

}  // namespace

// The pattern the other reports follow: fill the request, hand it to reports_rpc, and let
// read_reply turn the answer into the DTO. The request must be complete before it is moved into
// the call.
Task<SupplyFulfillmentResponseDto> GrpcApiClient::get_supply_fulfillment(std::string token,
                                                                         std::string stock_id) {
  quenlo::ReportSupplyFulfillmentRequest request;
  request.set_stock_id(std::move(stock_id));
  return map_reply(reports_rpc(*this, std::move(token), "GetSupplyFulfillment", std::move(request),
                               &ReportsStub::PrepareAsyncGetSupplyFulfillment),
                   &read_reply<SupplyFulfillmentResponseDto, quenlo::SupplyFulfillmentResponse>);
}

// Answers with the same reply message and DTO as get_supply_fulfillment. The two differ in request
// type, name and stub method, so the DTO does not show which report it came from.
Task<SupplyFulfillmentResponseDto> GrpcApiClient::get_over_supply(std::string token, std::string stock_id) {
  quenlo::ReportOverSupplyRequest request;
  request.set_stock_id(std::move(stock_id));
  return map_reply(reports_rpc(*this, std::move(token), "GetOverSupply", std::move(request),
                               &ReportsStub::PrepareAsyncGetOverSupply),
                   &read_reply<SupplyFulfillmentResponseDto, quenlo::SupplyFulfillmentResponse>);
}

// One call covers several stocks, and the answer is a single DTO for the whole list.
Task<MultiStockBalanceResponseDto> GrpcApiClient::get_multi_stock_balance(
    std::string token, std::vector<std::string> stock_ids) {
  quenlo::ReportMultiStockBalanceRequest request;
  // The loop variable is a non-const reference so that the strings can be moved out of the vector.
  // Order and duplicates are kept: ids A, B, A give three entries. An empty vector adds nothing,
  // and the call is still made.
  for (auto& id : stock_ids) request.add_stock_ids(std::move(id));
  return map_reply(reports_rpc(*this, std::move(token), "GetMultiStockBalance", std::move(request),
                               &ReportsStub::PrepareAsyncGetMultiStockBalance),
                   &read_reply<MultiStockBalanceResponseDto, quenlo::ReportMultiStockBalanceResponse>);
}

// The supplying stock is a field of its own and is not added to stock_ids; a caller that wants it
// in the list too has to put it there.
Task<SupplyStatementResponseDto> GrpcApiClient::get_supply_statement(std::string token,
                                                                     std::string supply_stock_id,
                                                                     std::vector<std::string> stock_ids) {
  quenlo::ReportSupplyStatementRequest request;
  request.set_supply_stock_id(std::move(supply_stock_id));
  for (auto& id : stock_ids) request.add_stock_ids(std::move(id));
  return map_reply(reports_rpc(*this, std::move(token), "GetSupplyStatement", std::move(request),
                               &ReportsStub::PrepareAsyncGetSupplyStatement),
                   &read_reply<SupplyStatementResponseDto, quenlo::SupplyStatementResponse>);
}

// Keyed by the inn of an organization and not by a stock id, which is what sets it apart from the
// stock reports around it.
Task<ReportStockBalanceResponseDto> GrpcApiClient::get_org_balance(std::string token, std::string inn) {
  quenlo::ReportOrgBalanceRequest request;
  request.set_inn(std::move(inn));
  return map_reply(reports_rpc(*this, std::move(token), "GetOrgBalance", std::move(request),
                               &ReportsStub::PrepareAsyncGetOrgBalance),
                   &read_reply<ReportStockBalanceResponseDto, quenlo::ReportStockBalanceResponse>);
}

// The period comes before the stock id in the signature although it is written to the request
// last; the order of the setters has no effect on the message.
Task<TurnoverResponseDto> GrpcApiClient::get_turnover(std::string token, ReportPeriod period,
                                                      std::string stock_id) {
  quenlo::ReportTurnoverRequest request;
  request.set_stock_id(std::move(stock_id));
  // mutable_period() creates the nested message and marks it as present, so the request carries a
  // period even when both dates are empty strings. The range belongs to the request, so nothing
  // has to be freed.
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetTurnover", std::move(request),
                               &ReportsStub::PrepareAsyncGetTurnover),
                   &read_reply<TurnoverResponseDto, quenlo::TurnoverResponse>);
}

// Needs a stock and a product. Both ids are strings side by side, so passing them in the wrong
// order compiles and asks for a different report.
Task<ProductCardResponseDto> GrpcApiClient::get_product_card(std::string token, ReportPeriod period,
                                                             std::string stock_id, std::string product_id) {
  quenlo::ReportProductCardRequest request;
  request.set_stock_id(std::move(stock_id));
  request.set_product_id(std::move(product_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetProductCard", std::move(request),
                               &ReportsStub::PrepareAsyncGetProductCard),
                   &read_reply<ProductCardResponseDto, quenlo::ProductCardResponse>);
}

// Has no stock id in its request, unlike get_product_card, yet is answered with the same message
// and DTO. A change to ProductCardResponseDto therefore touches both reports.
Task<ProductCardResponseDto> GrpcApiClient::get_product_movements(std::string token, ReportPeriod period,
                                                                  std::string product_id) {
  quenlo::ReportProductMovementsRequest request;
  request.set_product_id(std::move(product_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetProductMovements", std::move(request),
                               &ReportsStub::PrepareAsyncGetProductMovements),
                   &read_reply<ProductCardResponseDto, quenlo::ProductCardResponse>);
}

// Source and destination are separate fields, so the direction depends on the argument order:
// stocks A and B ask for A to B, and swapping them asks for B to A.
Task<StockTransfersResponseDto> GrpcApiClient::get_stock_transfers(std::string token, ReportPeriod period,
                                                                   std::string source_stock_id,
                                                                   std::string dest_stock_id) {
  quenlo::ReportStockTransfersRequest request;
  request.set_source_stock_id(std::move(source_stock_id));
  request.set_dest_stock_id(std::move(dest_stock_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetStockTransfers", std::move(request),
                               &ReportsStub::PrepareAsyncGetStockTransfers),
                   &read_reply<StockTransfersResponseDto, quenlo::StockTransfersResponse>);
}

// Takes one stock where get_stock_transfers takes two, and shares its reply type with that method
// and with get_outgoing.
Task<StockTransfersResponseDto> GrpcApiClient::get_incoming(std::string token, ReportPeriod period,
                                                            std::string stock_id) {
  quenlo::ReportIncomingRequest request;
  request.set_stock_id(std::move(stock_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetIncoming", std::move(request),
                               &ReportsStub::PrepareAsyncGetIncoming),
                   &read_reply<StockTransfersResponseDto, quenlo::StockTransfersResponse>);
}

// Mirrors get_incoming field for field. The request type and the stub method set the direction,
// and the compiler makes sure that those two agree.
Task<StockTransfersResponseDto> GrpcApiClient::get_outgoing(std::string token, ReportPeriod period,
                                                            std::string stock_id) {
  quenlo::ReportOutgoingRequest request;
  request.set_stock_id(std::move(stock_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetOutgoing", std::move(request),
                               &ReportsStub::PrepareAsyncGetOutgoing),
                   &read_reply<StockTransfersResponseDto, quenlo::StockTransfersResponse>);
}

// One of three settlement reports with the same reply type; this one narrows by provider. No
// period is sent.
Task<SettlementResponseDto> GrpcApiClient::get_settlement_by_provider(std::string token,
                                                                      std::string provider_id) {
  quenlo::ReportSettlementProviderRequest request;
  request.set_provider_id(std::move(provider_id));
  return map_reply(reports_rpc(*this, std::move(token), "GetSettlementByProvider", std::move(request),
                               &ReportsStub::PrepareAsyncGetSettlementByProvider),
                   &read_reply<SettlementResponseDto, quenlo::SettlementResponse>);
}

// Differs from the provider variant in the field that is set, target_id in place of provider_id.
// The request types are distinct, so one cannot be sent in place of the other.
Task<SettlementResponseDto> GrpcApiClient::get_settlement_by_target(std::string token,
                                                                    std::string target_id) {
  quenlo::ReportSettlementTargetRequest request;
  request.set_target_id(std::move(target_id));
  return map_reply(reports_rpc(*this, std::move(token), "GetSettlementByTarget", std::move(request),
                               &ReportsStub::PrepareAsyncGetSettlementByTarget),
                   &read_reply<SettlementResponseDto, quenlo::SettlementResponse>);
}

// The settlement report without a narrowing id; the token is its sole argument.
Task<SettlementResponseDto> GrpcApiClient::get_settlement_summary(std::string token) {
  // The empty request is still built with its full type, because Request is deduced from it and a
  // bare pair of braces would give the compiler nothing to deduce from.
  return map_reply(
      reports_rpc(*this, std::move(token), "GetSettlementSummary", quenlo::ReportSettlementSummaryRequest{},
                  &ReportsStub::PrepareAsyncGetSettlementSummary),
      &read_reply<SettlementResponseDto, quenlo::SettlementResponse>);
}

// Target and creditor are both sent, and neither is optional in the signature. An empty string
// would be set like any other id, without a check here.
Task<OrganizationDebtsResponseDto> GrpcApiClient::get_organization_debts(std::string token,
                                                                         std::string target_id,
                                                                         std::string creditor_id) {
  quenlo::ReportOrganizationDebtsRequest request;
  request.set_target_id(std::move(target_id));
  request.set_creditor_id(std::move(creditor_id));
  return map_reply(reports_rpc(*this, std::move(token), "GetOrganizationDebts", std::move(request),
                               &ReportsStub::PrepareAsyncGetOrganizationDebts),
                   &read_reply<OrganizationDebtsResponseDto, quenlo::OrganizationDebtsResponse>);
}

// Combines a period with one stock, the same pair of inputs as get_turnover, but reads its own
// reply type.
Task<InventoryReportResponseDto> GrpcApiClient::get_inventory_report(std::string token, ReportPeriod period,
                                                                     std::string stock_id) {
  quenlo::ReportInventoryRequest request;
  request.set_stock_id(std::move(stock_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetInventoryReport", std::move(request),
                               &ReportsStub::PrepareAsyncGetInventoryReport),
                   &read_reply<InventoryReportResponseDto, quenlo::InventoryReportResponse>);
}

// Narrowed by the period alone: there is no stock, product or user in the request.
Task<StornoReportResponseDto> GrpcApiClient::get_storno_report(std::string token, ReportPeriod period) {
  quenlo::ReportStornoRequest request;
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetStornoReport", std::move(request),
                               &ReportsStub::PrepareAsyncGetStornoReport),
                   &read_reply<StornoReportResponseDto, quenlo::StornoReportResponse>);
}

// Takes no user id, so the request cannot be limited to one person; a caller interested in one
// user has to pick from the DTO.
Task<UserActivityResponseDto> GrpcApiClient::get_user_activity(std::string token, ReportPeriod period) {
  quenlo::ReportUserActivityRequest request;
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetUserActivity", std::move(request),
                               &ReportsStub::PrepareAsyncGetUserActivity),
                   &read_reply<UserActivityResponseDto, quenlo::UserActivityResponse>);
}

// The period and stock are the whole input. No class limits or shares are sent, so they cannot be
// set from this side.
Task<AbcAnalysisResponseDto> GrpcApiClient::get_abc_analysis(std::string token, ReportPeriod period,
                                                             std::string stock_id) {
  quenlo::ReportAbcAnalysisRequest request;
  request.set_stock_id(std::move(stock_id));
  put_period(std::move(period), *request.mutable_period());
  return map_reply(reports_rpc(*this, std::move(token), "GetAbcAnalysis", std::move(request),
                               &ReportsStub::PrepareAsyncGetAbcAnalysis),
                   &read_reply<AbcAnalysisResponseDto, quenlo::AbcAnalysisResponse>);
}

}  // namespace app
