// The preview of one file inside the application, whatever its origin: PDF
// in the PDF viewer, pictures with rotation and zoom, text (support logs
// highlighted), Markdown rendered or as source, Word text, spreadsheets as
// grids with a tab per sheet, and archives as entry lists whose entries open
// in nested previews (with the password dialog for encrypted ZIP archives).
// Loading, decoding and extraction run off the main loop; the dialog shows
// progress meanwhile and stays responsive.
//
//   co_await show_document_bytes_preview_dialog(widget, "scan.pdf", loader, "application/pdf");
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controller/documents/document_preview_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/document.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/ui_text.h"
#include "embedding/plugins/pdf_viewer.h"

namespace app {

class DocumentsUseCases;
class PicturePreview;
class SheetPreview;

// Makes the PDF viewer's widget for bytes; the start-up puts the plug-in's in
// the service locator.
struct PdfViewFactory {
  std::function<std::unique_ptr<quenlo::embedding::PdfView>(std::vector<std::uint8_t>)> create;
};

class DocumentPreviewDialogContent : public Gtk::Box {
 public:
  DocumentPreviewDialogContent(std::shared_ptr<DocumentPreviewController> controller);
  ~DocumentPreviewDialogContent() override;

  DocumentPreviewController& controller() { return *controller_; }
  Gtk::Box& region() { return region_; }
  // The parts shown now (null when another body is shown).
  PicturePreview* picture() { return picture_; }
  SheetPreview* sheet() { return sheet_; }
  quenlo::embedding::PdfView* pdf() { return pdf_.get(); }
  Gtk::Box* archive_list() { return archive_list_; }
  // Each listed entry's row, in order, and its preview button (null when it
  // cannot be previewed).
  const std::vector<std::pair<Gtk::Widget*, Gtk::Widget*>>& entry_rows() const { return entry_rows_; }
  Gtk::Widget* unlock_button() { return unlock_; }
  // A rebuild is waiting for the next main-loop turn.
  bool rebuild_pending() const noexcept { return pending_ > 0; }
  Gtk::Widget* rotate_cw() { return rotate_cw_; }
  Gtk::Widget* rotate_ccw() { return rotate_ccw_; }
  const std::vector<Gtk::Widget*>& markdown_modes() const { return markdown_modes_; }

 private:
  void rebuild();
  void rebuild_archive();
  // Runs `step` on a later turn: an update may come from a button of the body.
  void later(void (DocumentPreviewDialogContent::*step)());
  Gtk::Widget* body();
  Gtk::Widget* centered_text(UiText text, bool danger = false);
  Gtk::Widget* text_view(const std::string& text, bool monospace, bool highlight);
  Gtk::Widget* picture_view();
  Gtk::Widget* markdown_view();
  Gtk::Widget* archive_view();
  void open_entry(const DocumentArchiveEntry& entry);
  Task<void> unlock_archive();
  Task<void> preview_entry(DocumentArchiveEntry entry);

  std::shared_ptr<DocumentPreviewController> controller_;
  Gtk::Box region_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box* archive_box_ = nullptr;
  Gtk::Box* archive_list_ = nullptr;
  PicturePreview* picture_ = nullptr;
  SheetPreview* sheet_ = nullptr;
  std::unique_ptr<quenlo::embedding::PdfView> pdf_;
  std::vector<std::pair<Gtk::Widget*, Gtk::Widget*>> entry_rows_;
  Gtk::Widget* unlock_ = nullptr;
  Gtk::Widget* rotate_cw_ = nullptr;
  Gtk::Widget* rotate_ccw_ = nullptr;
  std::vector<Gtk::Widget*> markdown_modes_;
  bool picture_failed_ = false;
  bool unlocking_ = false;
  int pending_ = 0;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The preview of bytes the caller can load; completes when it closes.
Task<void> show_document_bytes_preview_dialog(Gtk::Widget& context, std::string file_name,
                                              PreviewLoader loader, std::string content_type = "");
// The preview of a stored document, downloaded through `use_cases`.
Task<void> show_document_preview_dialog(Gtk::Widget& context, Document document,
                                        DocumentsUseCases& use_cases);

}  // namespace app
