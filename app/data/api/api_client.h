// ApiClient: the one interface through which repositories reach the server,
// made of one interface per service family. Every operation that needs a
// session takes the bearer token first. GrpcApiClient ("baseClient") sends
// it; RefreshingApiClient ("authorizedClient") ignores it and sends the
// account or workspace token it holds.
#pragma once

#include "app/data/api/clients/auth_api_client.h"
#include "app/data/api/clients/billing_api_client.h"
#include "app/data/api/clients/check_api_client.h"
#include "app/data/api/clients/documents_api_client.h"
#include "app/data/api/clients/info_api_client.h"
#include "app/data/api/clients/issues_api_client.h"
#include "app/data/api/clients/legal_api_client.h"
#include "app/data/api/clients/notifications_api_client.h"
#include "app/data/api/clients/ombrel_api_client.h"
#include "app/data/api/clients/orgs_api_client.h"
#include "app/data/api/clients/products_api_client.h"
#include "app/data/api/clients/root_api_client.h"
#include "app/data/api/clients/units_api_client.h"
#include "app/data/api/clients/user_api_client.h"
#include "app/data/api/clients/workspace_api_client.h"
#include "app/data/api/clients/ws_orgs_api_client.h"
#include "app/data/api/clients/ws_reports_api_client.h"
#include "app/data/api/clients/ws_stocks_api_client.h"
#include "app/data/api/clients/ws_supply_plans_api_client.h"
#include "app/data/api/clients/ws_units_api_client.h"

namespace app {

class ApiClient : public AuthApiClient,
                  public UserApiClient,
                  public InfoApiClient,
                  public CheckApiClient,
                  public RootApiClient,
                  public OrgsApiClient,
                  public UnitsApiClient,
                  public ProductsApiClient,
                  public BillingApiClient,
                  public WorkspaceApiClient,
                  public WsOrgsApiClient,
                  public WsStocksApiClient,
                  public WsSupplyPlansApiClient,
                  public WsUnitsApiClient,
                  public WsReportsApiClient,
                  public LegalApiClient,
                  public DocumentsApiClient,
                  public OmbrelApiClient,
                  public NotificationsApiClient,
                  public IssuesApiClient {
 public:
  ~ApiClient() override = default;
};

}  // namespace app
