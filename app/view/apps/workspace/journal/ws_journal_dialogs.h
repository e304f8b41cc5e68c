// The two dialogs of one stock journal entry: its read-only card (every
// field the entry carries, its documents, and the documents of the
// operation it belongs to) and its reversal with an optional note and
// documents, run by the journal controller. The reversal dialog follows the
// entry's busy mark: while the reversal runs, its inputs, buttons and Enter
// are inactive; a failure leaves it open with its input.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/apps/workspace/journal/ws_journal_list_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class OperationNoteWithDocuments;

// The card's lines: translated label and value, in order.
std::vector<std::pair<std::string, std::string>> journal_entry_card_lines(const StockJournalFull& entry);
// File name, content type (when given) and size (above 0), " · " between.
std::string journal_document_line(const Document& document);

// The documents dialog of the entry ("stock_journal") or of its operation
// ("stock_operation"), titled with the entry's product.
Task<void> open_journal_documents(Gtk::Widget& context, StockJournalFull entry, bool operation,
                                  std::function<void()> stored = {});

// The entry's read-only card; its documents buttons reload nothing.
Task<void> show_journal_view_dialog(Gtk::Widget& context, StockJournalFull entry);
Task<void> show_journal_storno_dialog(Gtk::Widget& context, WsJournalListController& controller,
                                      StockJournalFull entry);

// The reversal dialog's content (exposed for tests).
class JournalStornoContent : public Gtk::Box {
 public:
  JournalStornoContent(DialogCloser dialog, WsJournalListController& controller, StockJournalFull entry);
  ~JournalStornoContent() override;

  void run();
  bool busy() const;
  FormTextActionButton& storno_button() noexcept { return *storno_; }
  FormPrimaryButton& cancel_button() noexcept { return *cancel_; }
  OperationNoteWithDocuments& note() noexcept { return *note_view_; }
  const std::shared_ptr<TextController>& note_text() const noexcept { return note_; }

 private:
  void refresh();
  static Task<void> run_storno(JournalStornoContent* self, Task<bool> storno);

  DialogCloser dialog_;
  WsJournalListController& controller_;
  StockJournalFull entry_;
  std::shared_ptr<TextController> note_ = std::make_shared<TextController>();
  std::vector<std::string> document_ids_;
  OperationNoteWithDocuments* note_view_ = nullptr;
  FormTextActionButton* storno_ = nullptr;
  FormPrimaryButton* cancel_ = nullptr;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
