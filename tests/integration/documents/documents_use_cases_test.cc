// The documents and conversion-tool use cases over their repositories and
// "authorizedClient", against the stand-in server.
#include "app/domain/usecases/documents_use_cases.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/documents_repository_impl.h"
#include "app/data/repositories/ombrel_repository_impl.h"
#include "app/domain/usecases/ombrel_use_cases.h"
#include "tests/integration/account/account_fixture.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// One operation of a table: what the server answers, the call the use case
// makes and what it returns, and what the request carried.
struct Operation {
  // Passed to SCOPED_TRACE, so a failed expectation anywhere in the row is reported with this
  // label.
  const char* name;
  std::string path;
  // Runs the use case to its end and checks its return value itself, because a void function hands
  // nothing back to run_table.
  std::function<void()> call;
  // Receives the request that expect_one_call returns, so it runs after call and sees what was
  // actually sent.
  std::function<void(const test::CapturedCall&)> check;
  // Rows that leave this out get 20s in run_table; the document upload and download rows set it to
  // true and get 180s.
  bool file_transfer = false;
};

// GoogleTest builds a new fixture object for each test, so the clients and use cases below start
// afresh. Tests drive the use cases on one side and inspect the server on the other.
class DocumentsFamily : public test::AccountFixture {
 protected:
  void sign_in_with_workspace() {
    sign_in({account, "refresh-1"});
    ws_tokens.save({workspace, "ws-refresh"});
  }
  // Replies must be registered before this runs, since each row makes its request here. The row's
  // own call executes inside expect_one_call, and its check then reads the captured request.
  void run_table(const std::vector<Operation>& operations, const std::string& bearer) {
    for (const auto& op : operations) {
      SCOPED_TRACE(op.name);
      op.check(expect_one_call(op.call, op.path, "Bearer " + bearer, op.file_transfer ? 180s : 20s));
    }
  }
  void reply_message(const std::string& path, const std::string& text) {
    quenlo::MessageResponse reply;
    reply.set_message(text);
    server.reply(path, reply);
  }

  // The two tokens carry different labels, so the Authorization header shows which of them a
  // request used.
  const std::string account = token_expiring_in(3600, "account");
  const std::string workspace = token_expiring_in(3600, "workspace");
  // Declaration order matters from here down: the client initialises both repositories, and each
  // repository initialises its use cases, so moving a member up would hand over an object not yet
  // constructed.
  app::RefreshingApiClient authorized{api.client(), log, app::token_callbacks(tokens, &ws_tokens), clock};
  app::DocumentsRepositoryImpl documents_repo{authorized, tokens};
  app::OmbrelRepositoryImpl ombrel_repo{authorized, tokens};
  app::DocumentsUseCases documents{documents_repo};
  app::OmbrelUseCases ombrel{ombrel_repo};
};

// The file name is derived from the id, so document("d2") is named "d2.pdf". It has no links,
// which the list and unbound upload expectations rely on.
quenlo::DocumentMessage document(const std::string& id) {
  quenlo::DocumentMessage m;
  m.set_id(id);
  m.set_workspace_id("ws-1");
  m.set_filename(id + ".pdf");
  m.set_size(4);
  return m;
}

quenlo::DocumentResponse document_with_link(const std::string& id) {
  quenlo::DocumentResponse reply;
  *reply.mutable_document() = document(id);
  // add_links returns a pointer to an element already inside the reply, so filling it in place is
  // enough.
  auto* link = reply.add_links();
  link->set_entity_type("stock_journal");
  link->set_entity_id("j1");
  return reply;
}

// The converted form of the link that document_with_link puts in its reply; the two must be
// changed together. The entity type comes first, then the id.
const std::vector<app::DocumentLink> kJournalLink = {{"stock_journal", "j1"}};

TEST_F(DocumentsFamily, EveryDocumentOperationCarriesTheWorkspaceTokenInsideAWorkspace) {
  sign_in_with_workspace();
  // Each document reply has its own id, so an operation that returned another one's answer would
  // fail its id or filename check.
  server.reply("/quenlo.DocumentsService/Upload", document_with_link("d1"));
  server.reply("/quenlo.DocumentsService/Get", document_with_link("d2"));
  server.reply("/quenlo.DocumentsService/UpdateFilename", document_with_link("d3"));
  quenlo::ListDocumentsResponse list;
  *list.add_documents() = document("a");
  *list.add_documents() = document("b");
  server.reply("/quenlo.DocumentsService/ListByEntity", list);
  quenlo::DocumentContentResponse content;
  *content.mutable_document() = document("d4");
  content.set_data("%PDF");
  server.reply("/quenlo.DocumentsService/Download", content);
  reply_message("/quenlo.DocumentsService/Unlink", "unlinked");
  reply_message("/quenlo.DocumentsService/Delete", "deleted");

  const std::vector<Operation> operations = {
      {"upload", "/quenlo.DocumentsService/Upload",
       [this] {
         // The entity id comes before the entity type here, the reverse of DocumentLink. The
         // request check below names both fields, so swapping them is caught.
         const auto stored =
             test::run_task(documents.upload({Bytes{1, 2, 3}, std::string("j1"), std::string("stock_journal"),
                                              "act.pdf", std::string("signed")}));
         EXPECT_EQ(stored.id, "d1");
         EXPECT_EQ(stored.links, kJournalLink);
       },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::UploadDocumentRequest>();
         EXPECT_EQ(r.filename(), "act.pdf");
         // Building the string from a literal works because none of the bytes is zero; a zero byte
         // would end it early.
         EXPECT_EQ(r.data(), std::string("\x01\x02\x03"));
         EXPECT_EQ(r.entity_type(), "stock_journal");
         EXPECT_EQ(r.entity_id(), "j1");
         EXPECT_EQ(r.note(), "signed");
       },
       true},
      {"get", "/quenlo.DocumentsService/Get",
       [this] {
         const auto got = test::run_task(documents.get_document("d2"));
         EXPECT_EQ(got.filename, "d2.pdf");
         EXPECT_EQ(got.links, kJournalLink);
       },
       [](const test::CapturedCall& call) {
         EXPECT_EQ(call.request<quenlo::GetDocumentRequest>().id(), "d2");
       }},
      {"list by entity", "/quenlo.DocumentsService/ListByEntity",
       [this] {
         const auto got = test::run_task(documents.list_by_entity("p1", "supply_plan"));
         // ASSERT guards the indexing below. It returns from this lambda only, so the row's
         // request check still runs.
         ASSERT_EQ(got.size(), 2u);
         EXPECT_EQ(got[0].id, "a");
         EXPECT_EQ(got[1].id, "b");
         EXPECT_TRUE(got[0].links.empty());
       },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::ListDocumentsByEntityRequest>();
         EXPECT_EQ(r.entity_type(), "supply_plan");
         EXPECT_EQ(r.entity_id(), "p1");
       }},
      {"download", "/quenlo.DocumentsService/Download",
       [this] {
         EXPECT_EQ(test::run_task(documents.download("d4")).bytes, (Bytes{'%', 'P', 'D', 'F'}));
       },
       [](const test::CapturedCall& call) {
         // Download sends the same request type as get; only the path differs.
         EXPECT_EQ(call.request<quenlo::GetDocumentRequest>().id(), "d4");
       },
       true},
      {"unlink", "/quenlo.DocumentsService/Unlink",
       [this] { test::run_task(documents.unlink("j1", "stock_journal", "d1")); },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::DocumentLinkRequest>();
         EXPECT_EQ(r.id(), "d1");
         EXPECT_EQ(r.entity_type(), "stock_journal");
         EXPECT_EQ(r.entity_id(), "j1");
       }},
      {"delete", "/quenlo.DocumentsService/Delete",
       [this] { EXPECT_EQ(test::run_task(documents.delete_document("d1")), "deleted"); },
       [](const test::CapturedCall& call) {
         EXPECT_EQ(call.request<quenlo::DeleteDocumentRequest>().id(), "d1");
       }},
      {"rename", "/quenlo.DocumentsService/UpdateFilename",
       [this] {
         // The new name comes first and the document id second, unlike update_conversion_name,
         // which takes the id first.
         const auto renamed = test::run_task(documents.update_filename("act-2", "d3"));
         EXPECT_EQ(renamed.id, "d3");
         EXPECT_EQ(renamed.links, kJournalLink);
       },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::UpdateDocumentFilenameRequest>();
         EXPECT_EQ(r.id(), "d3");
         // The name is expected exactly as typed, with no extension added. The reply still says
         // "d3.pdf", so the result is checked by id and links instead.
         EXPECT_EQ(r.filename(), "act-2");
       }},
  };
  run_table(operations, workspace);

  // Outside a workspace the account token goes instead.
  ws_tokens.clear();
  // The table has already called this path, so the assertion looks at the latest call. No new
  // reply is set: the one registered above must answer a second time.
  test::run_task(documents.list_by_entity("p1", "supply_plan"));
  EXPECT_EQ(last_call_to("/quenlo.DocumentsService/ListByEntity").authorization(), "Bearer " + account);
}

TEST_F(DocumentsFamily, UnboundUploadSendsEmptyEntityAndNoNote) {
  sign_in({account, "refresh-1"});
  quenlo::DocumentResponse reply;
  *reply.mutable_document() = document("d1");
  server.reply("/quenlo.DocumentsService/Upload", reply);
  const auto stored =
      test::run_task(documents.upload({Bytes{7}, std::nullopt, std::nullopt, "a.png", std::nullopt}));
  EXPECT_TRUE(stored.links.empty());
  const auto r = last_call_to("/quenlo.DocumentsService/Upload").request<quenlo::UploadDocumentRequest>();
  // A protobuf string getter gives "" for an unset field too, so these checks hold whether the
  // field was left out or sent empty.
  EXPECT_EQ(r.entity_type(), "");
  EXPECT_EQ(r.entity_id(), "");
  EXPECT_EQ(r.note(), "");
}

TEST_F(DocumentsFamily, UploadsAreLimitedTo25MiB) {
  sign_in({account, "refresh-1"});
  quenlo::DocumentResponse reply;
  *reply.mutable_document() = document("big");
  server.reply("/quenlo.DocumentsService/Upload", reply);

  try {
    // One byte over the limit. Parentheses make that many copies of 'x', and each {} is an empty
    // optional.
    test::run_task(documents.upload({Bytes(app::kMaxDocumentUploadBytes + 1, 'x'), {}, {}, "big.bin", {}}));
    // Reached only if the upload succeeds. The try block is used instead of EXPECT_THROW because
    // the fields of the exception are checked as well.
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    // The server is never called, as checked below, so this status is set on the client side.
    EXPECT_EQ(e.http_status, 413);
    EXPECT_EQ(e.message, "");
    EXPECT_EQ(e.client_key, "common.payload_too_large");
  }
  EXPECT_EQ(server.call_count(), 0u);
  EXPECT_EQ(api.log_text().find("DocumentsService"), std::string::npos) << "nothing is logged";

  // 25 MiB through TLS: a generous limit for a loaded machine.
  auto largest = documents.upload({Bytes(app::kMaxDocumentUploadBytes, 'x'), {}, {}, "big.bin", {}});
  // Exactly the limit is accepted, so the bound is inclusive. The task is moved because run_task
  // takes it over.
  EXPECT_EQ(test::run_task(std::move(largest), 120s).id, "big");
  // The same search now succeeds, which shows that its earlier miss was not caused by a wrong
  // search text.
  EXPECT_NE(api.log_text().find("DocumentsService"), std::string::npos);
  EXPECT_EQ(
      last_call_to("/quenlo.DocumentsService/Upload").request<quenlo::UploadDocumentRequest>().data().size(),
      app::kMaxDocumentUploadBytes);
}

TEST_F(DocumentsFamily, EveryConversionOperationCarriesTheAccountToken) {
  sign_in_with_workspace();  // a workspace pair is never used here
  quenlo::OmbrelConvertResponse converted;
  converted.mutable_conversion()->set_id("c1");
  converted.mutable_conversion()->set_result_filename("march.xlsx");
  converted.set_xlsx_data("PK");
  server.reply("/quenlo.OmbrelService/Convert", converted);
  quenlo::OmbrelConversionsListResponse list;
  list.add_conversions()->set_id("c2");
  list.add_conversions()->set_id("c1");
  // The total is far above the two listed items, so a page that counted its items instead of
  // copying this value would report 2, not 35.
  list.set_total(35);
  server.reply("/quenlo.OmbrelService/ListConversions", list);
  quenlo::OmbrelFileResponse source;
  source.set_data("{}");
  source.set_filename("march.json");
  server.reply("/quenlo.OmbrelService/DownloadSource", source);
  quenlo::OmbrelFileResponse result;
  result.set_data("PK");
  result.set_filename("march.xlsx");
  server.reply("/quenlo.OmbrelService/DownloadResult", result);
  quenlo::OmbrelConversionResponse renamed;
  renamed.mutable_conversion()->set_id("c1");
  renamed.mutable_conversion()->set_name("April");
  server.reply("/quenlo.OmbrelService/UpdateName", renamed);
  reply_message("/quenlo.OmbrelService/DeleteConversion", "removed");

  // Shared by both download rows, since source and result are requested with the same message type
  // and differ only by path.
  const auto file_id = [](const test::CapturedCall& call) {
    EXPECT_EQ(call.request<quenlo::DownloadOmbrelFileRequest>().id(), "c1");
  };
  const std::vector<Operation> operations = {
      {"convert", "/quenlo.OmbrelService/Convert",
       [this] {
         EXPECT_EQ(test::run_task(ombrel.convert(Bytes{'{', '}'}, "march.json")),
                   (app::OmbrelConvertResult{Bytes{'P', 'K'}, "march.xlsx"}));
       },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::OmbrelConvertRequest>();
         EXPECT_EQ(r.data(), "{}");
         EXPECT_EQ(r.filename(), "march.json");
       }},
      {"history", "/quenlo.OmbrelService/ListConversions",
       [this] {
         // Called without arguments, so the request check below pins the defaults: page 1, 20
         // items, newest creation first, no user filter.
         const auto page = test::run_task(ombrel.list_conversions());
         EXPECT_EQ(page.total, 35);
         ASSERT_EQ(page.items.size(), 2u);
         // The server lists "c2" before "c1", and that order must survive the conversion.
         EXPECT_EQ(page.items[0].id, "c2");
       },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::ListOmbrelConversionsRequest>();
         EXPECT_EQ(r.page(), 1);
         EXPECT_EQ(r.limit(), 20);
         EXPECT_EQ(r.sort_by(), "created_at");
         EXPECT_EQ(r.sort_order(), "desc");
         EXPECT_EQ(r.user_id(), "");
       }},
      {"download source", "/quenlo.OmbrelService/DownloadSource",
       [this] {
         EXPECT_EQ(test::run_task(ombrel.download_source("c1")),
                   (app::OmbrelFileData{Bytes{'{', '}'}, "march.json"}));
       },
       file_id},
      {"download result", "/quenlo.OmbrelService/DownloadResult",
       [this] { EXPECT_EQ(test::run_task(ombrel.download_result("c1")).filename, "march.xlsx"); }, file_id},
      {"rename", "/quenlo.OmbrelService/UpdateName",
       [this] { EXPECT_EQ(test::run_task(ombrel.update_conversion_name("c1", "April")).name, "April"); },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::UpdateOmbrelConversionNameRequest>();
         EXPECT_EQ(r.id(), "c1");
         EXPECT_EQ(r.name(), "April");
       }},
      {"delete", "/quenlo.OmbrelService/DeleteConversion",
       [this] { EXPECT_EQ(test::run_task(ombrel.delete_conversion("c1")), "removed"); },
       [](const test::CapturedCall& call) {
         EXPECT_EQ(call.request<quenlo::DeleteOmbrelConversionRequest>().id(), "c1");
       }},
  };
  // No row here sets file_transfer, so even the conversion and the downloads are expected with
  // 20s. The client is the same one the document operations use, yet the account token is expected
  // despite the saved workspace pair.
  run_table(operations, account);
}

TEST_F(DocumentsFamily, OperationsNeedAnAccountSession) {
  // A workspace pair alone is no session.
  ws_tokens.save({workspace, "ws-refresh"});
  // One read, one upload and one conversion call cover both repositories.
  EXPECT_THROW(test::run_task(documents.list_by_entity("p1", "supply_plan")), app::SessionStateError);
  EXPECT_THROW(test::run_task(documents.upload({Bytes{1}, {}, {}, "a", {}})), app::SessionStateError);
  EXPECT_THROW(test::run_task(ombrel.list_conversions()), app::SessionStateError);
  // The session error must come before any request goes out, not from a server refusal.
  EXPECT_EQ(server.call_count(), 0u);
}

}  // namespace
