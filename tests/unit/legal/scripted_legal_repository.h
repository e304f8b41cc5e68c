// A legal repository that answers from scripted values and counts calls,
// for the gate, banner, consents and administrators' list tests without a
// server.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <utility>

#include "app/domain/repositories/legal_repository.h"

namespace test {

// Tests set the public fields to script the answers and read the recording fields afterwards. The
// failures are thrown inside coroutine bodies, so they pass through the returned task and not
// straight out of the call.
class ScriptedLegalRepository : public app::LegalRepository {
 public:
  app::LegalCurrentSet current;
  bool fail_current = false;
  // Answered in turn; the last one stays.
  std::deque<app::LegalUserStatus> statuses{app::LegalUserStatus{"ok", false}};
  bool fail_status = false;
  std::vector<app::UserLegalConsent> consents;
  bool fail_consents = false;
  std::vector<app::LegalDocument> upcoming;
  int fail_accepts = 0;  // the first n acceptances fail
  bool fail_cookie = false;
  // Awaited by record_cookie_consent before it answers, when set.
  std::function<app::Task<void>()> cookie_wait;

  // Holds successful acceptances only; one that fails leaves no entry.
  std::vector<app::LegalAcceptance> accepted;
  std::vector<std::pair<std::string, bool>> cookie_records;
  int consent_reads = 0;
  int current_reads = 0;

  app::Task<app::LegalCurrentSet> get_current_documents() override {
    // Counted before the failure check, so failed reads are included.
    ++current_reads;
    if (fail_current) throw std::runtime_error("current");
    co_return current;
  }
  app::Task<std::vector<app::LegalDocument>> list_upcoming_documents() override { co_return upcoming; }
  app::Task<app::LegalUserStatus> get_status() override {
    if (fail_status) throw std::runtime_error("status");
    // The queue must never be empty. With {soft, hard} the first call answers soft, and the second
    // and all later ones answer hard.
    app::LegalUserStatus s = statuses.front();
    if (statuses.size() > 1) statuses.pop_front();
    co_return s;
  }
  // The "ok" returned here is not written back: statuses and consents stay as scripted, so a test
  // that needs a later read to differ has to change them itself.
  app::Task<app::LegalUserStatus> accept(app::LegalAcceptance acceptance) override {
    if (fail_accepts > 0) {
      --fail_accepts;
      throw std::runtime_error("accept");
    }
    accepted.push_back(std::move(acceptance));
    co_return app::LegalUserStatus{"ok", false};
  }
  app::Task<std::vector<app::UserLegalConsent>> list_my_consents() override {
    ++consent_reads;
    if (fail_consents) throw std::runtime_error("consents");
    co_return consents;
  }
  app::Task<void> record_cookie_consent(std::string id, bool granted, std::string, std::string) override {
    // Not cleared after use, so each call waits for as long as it is set, unlike documents_wait
    // and save_wait, which serve a single call.
    if (cookie_wait) {
      auto wait = cookie_wait();
      co_await std::move(wait);
    }
    // Checked after the wait, so a test can still decide the outcome while the call is parked.
    if (fail_cookie) throw std::runtime_error("cookie");
    cookie_records.emplace_back(id, granted);
    app::UserLegalConsent c;
    c.kind = "cookie";
    c.action = granted ? "granted" : "withdrawn";
    c.consent_id = id;
    // Goes to the front, so list_my_consents returns the newest record first and older ones for
    // the same id remain behind it.
    consents.insert(consents.begin(), c);
    co_return;
  }
  // The administrators' side: the documents and anonymous consents as the
  // server holds them, and what was asked of it.
  std::vector<app::LegalDocument> documents;
  bool fail_documents = false;
  bool fail_actions = false;  // delete, fork and save source
  app::LegalFile source;
  bool fail_source = false;
  app::LegalFile file;
  app::LegalFile archive;
  std::vector<app::AnonymousCookieConsent> anonymous;
  bool fail_anonymous = false;
  bool fail_anonymous_actions = false;  // withdraw and delete
  // The deleted list is shared: document ids and anonymous consent ids both end up in it, in call
  // order.
  std::vector<std::string> deleted, withdrawn, source_reads, history_reads;
  std::vector<std::pair<std::string, std::string>> forks, saved_sources;
  int document_reads = 0;
  int anonymous_reads = 0;

  // Both arguments are ignored; any id gets the same scripted file.
  app::Task<app::LegalFile> download_by_id(std::string, bool) override { co_return file; }
  app::Task<app::LegalFile> download_archive(std::string) override { co_return archive; }
  app::Task<app::LegalFile> download_source(std::string id) override {
    source_reads.push_back(id);
    if (fail_source) throw std::runtime_error("source");
    co_return source;
  }
  // Set: the next read answers the documents as they were when it was
  // asked, once this wait is over.
  std::function<app::Task<void>()> documents_wait;
  app::Task<std::vector<app::LegalDocument>> list_documents() override {
    ++document_reads;
    if (fail_documents) throw std::runtime_error("documents");
    // Copied before the wait, so changes made to documents while the read is parked do not reach
    // its answer. This lets a test produce a late, outdated reply.
    std::vector<app::LegalDocument> answer = documents;
    // The exchange clears the wait before it is awaited, so a second read made meanwhile answers
    // at once with the newer documents and overtakes the first.
    if (auto wait = std::exchange(documents_wait, nullptr)) {
      auto waiting = wait();
      co_await std::move(waiting);
    }
    co_return answer;
  }
  // Set: the next save of a source answers once this wait is over.
  std::function<app::Task<void>()> save_wait;
  // The failure flag is read after the wait, and a failed save is not recorded. A successful one
  // returns an empty document and changes neither source nor documents.
  app::Task<app::LegalDocument> save_source(std::string kind, std::string text) override {
    if (auto wait = std::exchange(save_wait, nullptr)) {
      auto waiting = wait();
      co_await std::move(waiting);
    }
    if (fail_actions) throw std::runtime_error("save");
    saved_sources.emplace_back(kind, text);
    co_return app::LegalDocument{};
  }
  app::Task<app::LegalDocument> fork_document(std::string id, std::string kind) override {
    if (fail_actions) throw std::runtime_error("fork");
    forks.emplace_back(id, kind);
    // Forking "d1" adds a draft with the id "d1-next" and the requested kind; the original stays
    // in the list. Forking the same id twice gives two drafts with equal ids.
    app::LegalDocument draft{.id = id + "-next", .kind = kind, .status = "draft"};
    documents.push_back(draft);
    co_return draft;
  }
  app::Task<void> delete_document(std::string id) override {
    if (fail_actions) throw std::runtime_error("delete");
    // Recorded even when no document has this id; the erase below then removes nothing.
    deleted.push_back(id);
    std::erase_if(documents, [&id](const app::LegalDocument& d) { return d.id == id; });
    co_return;
  }
  app::Task<std::vector<app::AnonymousCookieConsent>> list_anonymous_cookie_consents() override {
    ++anonymous_reads;
    if (fail_anonymous) throw std::runtime_error("consents");
    co_return anonymous;
  }
  app::Task<std::vector<app::AnonymousCookieConsent>> anonymous_cookie_consent_history(
      std::string id) override {
    history_reads.push_back(id);
    // Shares its flag with the list read, so the two fail together. The asked id has been recorded
    // by then.
    if (fail_anonymous) throw std::runtime_error("history");
    std::vector<app::AnonymousCookieConsent> out;
    // Keeps the order of the anonymous list; an unknown id gives an empty history.
    for (const auto& c : anonymous)
      if (c.consent_id == id) out.push_back(c);
    co_return out;
  }
  app::Task<void> withdraw_anonymous_cookie_consent(std::string id) override {
    if (fail_anonymous_actions) throw std::runtime_error("withdraw");
    withdrawn.push_back(id);
    // Changes every record with this id in place and adds none, so the history keeps its length.
    for (auto& c : anonymous)
      if (c.consent_id == id) c.action = "withdrawn";
    co_return;
  }
  app::Task<void> delete_withdrawn_anonymous_cookie_consent(std::string id) override {
    if (fail_anonymous_actions) throw std::runtime_error("delete");
    deleted.push_back(id);
    // Goes by id alone and removes all its records; whether they were withdrawn is not checked
    // here.
    std::erase_if(anonymous, [&id](const app::AnonymousCookieConsent& c) { return c.consent_id == id; });
    co_return;
  }
};

}  // namespace test
