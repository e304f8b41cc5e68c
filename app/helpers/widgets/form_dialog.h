// Ready-made dialog contents: a form or report template inside a
// FormSubmitScope, owning its template, for the builders of show_modal():
//
//   return std::make_unique<FormDialog>(*body, FormModalOptions{...}, [dialog] { ... });
#pragma once

#include <functional>
#include <memory>

#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/report_modal_template.h"

namespace app {

class FormDialog : public FormSubmitScope {
 public:
  // `body`: managed or the caller's. Without `on_submit`, Enter does nothing.
  FormDialog(Gtk::Widget& body, FormModalOptions options, std::function<void()> on_submit = {})
      : FormSubmitScope(std::move(on_submit)),
        frame_(std::make_unique<FormModalTemplate>(body, std::move(options))) {
    set_child(*frame_);
  }
  FormModalTemplate& frame() { return *frame_; }

 private:
  std::unique_ptr<FormModalTemplate> frame_;
};

class ReportDialog : public FormSubmitScope {
 public:
  ReportDialog(Gtk::Widget& body, ReportModalOptions options, std::function<void()> on_submit = {})
      : FormSubmitScope(std::move(on_submit)),
        frame_(std::make_unique<ReportModalTemplate>(body, std::move(options))) {
    set_child(*frame_);
  }
  ReportModalTemplate& frame() { return *frame_; }

 private:
  std::unique_ptr<ReportModalTemplate> frame_;
};

}  // namespace app
