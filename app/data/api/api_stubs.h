// The twenty-one service stubs of GrpcApiClient. Included only by the files
// that implement operations, so the rest of the code does not compile every
// service's generated header.
#pragma once

#include <memory>

#include "app/data/api/grpc_api_client.h"
#include "quenlo/auth.grpc.pb.h"
#include "quenlo/billing.grpc.pb.h"
#include "quenlo/check.grpc.pb.h"
#include "quenlo/consent.grpc.pb.h"
#include "quenlo/documents.grpc.pb.h"
#include "quenlo/info.grpc.pb.h"
#include "quenlo/issues.grpc.pb.h"
#include "quenlo/legal.grpc.pb.h"
#include "quenlo/notifications.grpc.pb.h"
#include "quenlo/ombrel.grpc.pb.h"
#include "quenlo/orgs.grpc.pb.h"
#include "quenlo/root.grpc.pb.h"
#include "quenlo/units.grpc.pb.h"
#include "quenlo/user.grpc.pb.h"
#include "quenlo/workspaces.grpc.pb.h"
#include "quenlo/ws_orgs.grpc.pb.h"
#include "quenlo/ws_products.grpc.pb.h"
#include "quenlo/ws_reports.grpc.pb.h"
#include "quenlo/ws_stocks.grpc.pb.h"
#include "quenlo/ws_supply_plans.grpc.pb.h"
#include "quenlo/ws_units.grpc.pb.h"

namespace app {

// The full definition of the type that GrpcApiClient declares; a file that reads a member of
// stubs() needs it, since the type is incomplete otherwise. The struct owns the stubs and the
// operations pass them to call_rpc as raw pointers, so it must stay alive while a call may still
// use one.
struct GrpcApiClient::Stubs {
  // A generated stub holds a shared pointer to the channel it was made from, so the caller need
  // not keep its own.
  explicit Stubs(const std::shared_ptr<grpc::Channel>& channel);

  // Serves calls without a session, such as Login, as well as calls with a bearer token, such as
  // Logout; the CallOptionsSpec makes the difference, not the stub.
  std::unique_ptr<quenlo::AuthService::Stub> auth;
  std::unique_ptr<quenlo::UserService::Stub> user;
  std::unique_ptr<quenlo::InfoService::Stub> info;
  std::unique_ptr<quenlo::RootService::Stub> root;
  std::unique_ptr<quenlo::CheckService::Stub> check;
  std::unique_ptr<quenlo::OrgsService::Stub> orgs;
  std::unique_ptr<quenlo::UnitsService::Stub> units;
  std::unique_ptr<quenlo::WsProductsService::Stub> ws_products;
  // Plan updates, the revision list, promo codes and plans created with an effective time bypass
  // this stub and go through https_.
  std::unique_ptr<quenlo::BillingService::Stub> billing;
  std::unique_ptr<quenlo::WorkspaceService::Stub> workspace;
  std::unique_ptr<quenlo::WsOrgsService::Stub> ws_orgs;
  std::unique_ptr<quenlo::WsStocksService::Stub> ws_stocks;
  std::unique_ptr<quenlo::WsSupplyPlansService::Stub> ws_supply_plans;
  std::unique_ptr<quenlo::WsUnitsService::Stub> ws_units;
  std::unique_ptr<quenlo::WsReportsService::Stub> ws_reports;
  std::unique_ptr<quenlo::LegalService::Stub> legal;
  std::unique_ptr<quenlo::ConsentService::Stub> consent;
  std::unique_ptr<quenlo::OmbrelService::Stub> ombrel;
  std::unique_ptr<quenlo::DocumentsService::Stub> documents;
  std::unique_ptr<quenlo::NotificationsService::Stub> notifications;
  std::unique_ptr<quenlo::IssuesService::Stub> issues;
};

}  // namespace app
