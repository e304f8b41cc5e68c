// The documents dialog as the sweep's cases reach it
// (tests/ui/lifetimes/dialog_sweep.h), whatever record it is opened for: the
// replies of one listed document, the dialog once it lists it, and its row's
// buttons.
#pragma once

#include <gtest/gtest.h>

#include "app/helpers/widgets/documents/documents_dialog.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"

namespace test::documents_sweep {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::reference_sweep::document;
using test::reference_sweep::documents;

// "Invoice.pdf" (d1) listed for any record; an upload, a rename, an unlink
// and a deletion answered.
inline void script_document_replies(DialogSweep& t) {
  auto& s = t.grpc();
  quenlo::ListDocumentsResponse listed;
  document(*listed.add_documents(), "d1", "Invoice.pdf");
  s.reply(documents("ListByEntity"), listed);
  quenlo::DocumentResponse one;
  document(*one.mutable_document(), "d1", "Invoice.pdf");
  auto* link = one.add_links();
  link->set_entity_type("stock_journal");
  link->set_entity_id("j1");
  s.reply(documents("Get"), one);
  s.reply(documents("UpdateFilename"), one);
  quenlo::DocumentResponse uploaded;
  document(*uploaded.mutable_document(), "d2", "Waybill.pdf");
  s.reply(documents("Upload"), uploaded);
  for (const char* m : {"Unlink", "Delete"}) s.reply(documents(m), quenlo::MessageResponse());
}

// The documents dialog on top, once it lists its document.
inline app::DocumentsDialogContent* listed_documents(DialogSweep& t) {
  app::DocumentsDialogContent* content = nullptr;
  const bool listed = test::run_until(
      [&] {
        content = test::reference_sweep::top_of<app::DocumentsDialogContent>(t);
        return content && !content->controller().loading() && !content->tiles().empty() &&
               !content->rebuild_pending();
      },
      test::kComesWithin);
  if (!listed) {
    ADD_FAILURE() << "the documents dialog did not list its document: "
                  << (!content                          ? "no documents dialog on top"
                      : content->controller().loading() ? "still loading"
                      : content->rebuild_pending()      ? "still to be rebuilt"
                                                        : "it lists nothing")
                  << "; " << t.top_shown();
    return nullptr;
  }
  return content;
}

// Presses a button of the listed first document's row: its rename or delete
// dialog is then on top.
inline bool press_document(DialogSweep& t, Gtk::Widget* app::DocumentTileButtons::*which) {
  app::DocumentsDialogContent* content = listed_documents(t);
  if (!content) return false;
  Gtk::Widget* wanted = content->tiles().front().*which;
  if (!dynamic_cast<Gtk::Button*>(wanted)) {
    ADD_FAILURE() << "the document's row lacks the button";
    return false;
  }
  // Looked up through the dialog that holds it: a rebuild replaces the row.
  Gtk::Button* button = t.top_clickable([&](Gtk::Button& b) {
    for (Gtk::Widget* w = b.get_parent(); w; w = w->get_parent())
      if (auto* holder = dynamic_cast<app::DocumentsDialogContent*>(w))
        return !holder->tiles().empty() && &b == holder->tiles().front().*which;
    return false;
  });
  if (!button) {
    ADD_FAILURE() << "the document's button cannot be pressed; " << t.top_shown();
    return false;
  }
  test::click_button(*button);
  if (!test::run_until(
          [&] { return test::reference_sweep::top_of<app::DocumentsDialogContent>(t) == nullptr; },
          test::kComesWithin)) {
    ADD_FAILURE() << "the document's button opened nothing over the documents dialog; " << t.top_shown();
    return false;
  }
  return true;
}

}  // namespace test::documents_sweep
