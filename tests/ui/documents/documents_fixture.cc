/*
 * Runs the documents dialogs against a gRPC server whose handlers read and change one in-memory
 * store, so an upload, rename, unlink or delete shows in the next read. The constructor puts the
 * English texts and a saved session in place before a test body starts. A test then calls
 * serve_documents() to have the documents calls answered, and put_document() to seed the same
 * store without a call. Handlers and test code run on different threads and share the store under
 * its mutex.
 */
#include "tests/ui/documents/documents_fixture.h"

#include <gdkmm/pixbuf.h>

#include <algorithm>

#include "quenlo/documents.pb.h"
#include "tests/integration/account/account_fixture.h"

namespace test {
namespace {

void fill(quenlo::DocumentMessage& m, const std::string& id, const ServerDocuments::Stored& d) {
  m.set_id(id);
  m.set_workspace_id("ws-1");
  m.set_filename(d.filename);
  // Taken from the stored bytes, so the size cannot disagree with the data that Download sends.
  m.set_size(static_cast<std::int64_t>(d.data.size()));
  // A document without a note leaves the field unset instead of sending empty text.
  if (!d.note.empty()) m.set_note(d.note);
  // 09:05 UTC on that day; a constant keeps the dates the same from run to run.
  m.mutable_created_at()->set_seconds(1741338300);  // 2025-03-07
}

quenlo::DocumentResponse with_links(const std::string& id, const ServerDocuments::Stored& d) {
  quenlo::DocumentResponse reply;
  fill(*reply.mutable_document(), id, d);
  for (const auto& [type, entity] : d.links) {
    auto* link = reply.add_links();
    link->set_entity_type(type);
    link->set_entity_id(entity);
  }
  return reply;
}

ScriptedReply not_found() {
  ScriptedReply reply;
  reply.code = grpc::StatusCode::NOT_FOUND;
  reply.message = "document not found";
  return reply;
}

}  // namespace

DocumentsViewsTest::DocumentsViewsTest() {
  run_task(translator.change_language(app::Language::from_code("en")));
  current_translator = std::make_unique<app::CurrentTranslator>(translator);
  // The token expires 3600 s after the fixture's own clock, which is also the clock the authorized
  // client is given, so by that clock it starts out valid.
  run_task(tokens.save(
      {jwt_with_exp(std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count() +
                    3600),
       "refresh-1"}));
}

DocumentsViewsTest::~DocumentsViewsTest() {
  // Dialogs go before the translator they read.
  scope_.cancel_all();
}

void DocumentsViewsTest::serve_documents() {
  // Each handler keeps its own shared_ptr, so the store lives as long as the handlers do, although
  // the store member is destroyed before the server.
  auto s = store;
  server.respond("/quenlo.DocumentsService/Upload", [s](const CapturedCall& call) {
    const auto r = call.request<quenlo::UploadDocumentRequest>();
    std::lock_guard lock(s->mutex);
    // Ids run d1, d2 and so on; put_document() draws from the same counter, and a deleted id is
    // not given out again.
    const std::string id = "d" + std::to_string(s->next++);
    ServerDocuments::Stored d{r.filename(), r.data(), r.note(), {}};
    // An upload that names no entity type is kept with no links, so ListByEntity does not find it.
    if (!r.entity_type().empty()) d.links.emplace_back(r.entity_type(), r.entity_id());
    s->documents[id] = d;
    return ok(with_links(id, d));
  });
  server.respond("/quenlo.DocumentsService/Get", [s](const CapturedCall& call) {
    const auto id = call.request<quenlo::GetDocumentRequest>().id();
    std::lock_guard lock(s->mutex);
    auto it = s->documents.find(id);
    return it == s->documents.end() ? not_found() : ok(with_links(id, it->second));
  });
  server.respond("/quenlo.DocumentsService/ListByEntity", [s](const CapturedCall& call) {
    const auto r = call.request<quenlo::ListDocumentsByEntityRequest>();
    std::lock_guard lock(s->mutex);
    quenlo::ListDocumentsResponse reply;
    // The map sorts ids as text, so with ten or more documents d10 is listed before d2.
    for (const auto& [id, d] : s->documents) {
      const bool linked = std::any_of(d.links.begin(), d.links.end(), [&](const auto& l) {
        return l.first == r.entity_type() && l.second == r.entity_id();
      });
      if (linked) fill(*reply.add_documents(), id, d);
    }
    return ok(reply);
  });
  server.respond("/quenlo.DocumentsService/Download", [s](const CapturedCall& call) {
    const auto id = call.request<quenlo::GetDocumentRequest>().id();
    std::lock_guard lock(s->mutex);
    auto it = s->documents.find(id);
    if (it == s->documents.end()) return not_found();
    quenlo::DocumentContentResponse reply;
    fill(*reply.mutable_document(), id, it->second);
    reply.set_data(it->second.data);
    return ok(reply);
  });
  server.respond("/quenlo.DocumentsService/UpdateFilename", [s](const CapturedCall& call) {
    const auto r = call.request<quenlo::UpdateDocumentFilenameRequest>();
    std::lock_guard lock(s->mutex);
    auto it = s->documents.find(r.id());
    if (it == s->documents.end()) return not_found();
    const auto dot = it->second.filename.rfind('.');
    // The old extension stays, from the last dot on: act.pdf renamed to Report becomes Report.pdf,
    // and a name without a dot gets nothing added.
    it->second.filename = r.filename() + (dot == std::string::npos ? "" : it->second.filename.substr(dot));
    return ok(with_links(r.id(), it->second));
  });
  server.respond("/quenlo.DocumentsService/Unlink", [s](const CapturedCall& call) {
    const auto r = call.request<quenlo::DocumentLinkRequest>();
    std::lock_guard lock(s->mutex);
    auto it = s->documents.find(r.id());
    if (it == s->documents.end()) return not_found();
    // Type and id must both match. Removing a link that is not there still answers OK, and the
    // document stays even when its last link goes.
    std::erase(it->second.links, std::make_pair(r.entity_type(), r.entity_id()));
    return ok(quenlo::MessageResponse());
  });
  server.respond("/quenlo.DocumentsService/Delete", [s](const CapturedCall& call) {
    const auto id = call.request<quenlo::DeleteDocumentRequest>().id();
    std::lock_guard lock(s->mutex);
    if (!s->documents.erase(id)) return not_found();
    return ok(quenlo::MessageResponse());
  });
}

std::string DocumentsViewsTest::put_document(const std::string& filename, const std::string& data,
                                             std::vector<std::pair<std::string, std::string>> links) {
  std::lock_guard lock(store->mutex);
  const std::string id = "d" + std::to_string(store->next++);
  store->documents[id] = ServerDocuments::Stored{filename, data, "", std::move(links)};
  return id;
}

std::size_t DocumentsViewsTest::calls_to(const std::string& path) const {
  auto calls = server.calls();
  return static_cast<std::size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const CapturedCall& c) { return c.path == path; }));
}

std::filesystem::path DocumentsViewsTest::screenshot(const std::string& name) {
  // The GDK window exists only once the widget is realized, and the code below reads through it.
  run_until([&] { return static_cast<bool>(window_.get_window()); });
  // One more frame reaches the display.
  bool drawn = false;
  auto tick = window_.add_tick_callback([&drawn](const Glib::RefPtr<Gdk::FrameClock>&) {
    drawn = true;
    return false;
  });
  window_.queue_draw();
  run_until([&] { return drawn; });
  auto w = window_.get_window();
  auto pixbuf = Gdk::Pixbuf::create(w, 0, 0, w->get_width(), w->get_height());
  const auto path = std::filesystem::path(DOCUMENTS_SCREENSHOT_DIR) / (name + ".png");
  std::filesystem::create_directories(path.parent_path());
  // With no picture to save, the path is still returned but no file is written.
  if (pixbuf) pixbuf->save(path.string(), "png");
  (void)tick;
  return path;
}

void DocumentsViewsTest::press(Gtk::Widget* widget) {
  // A failed ASSERT returns from press() only; the calling test goes on with the failure recorded.
  ASSERT_NE(widget, nullptr);
  auto* button = dynamic_cast<Gtk::Button*>(widget);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(run_until([&] { return clickable(*button); }));
  click_button(*button);
}

}  // namespace test
