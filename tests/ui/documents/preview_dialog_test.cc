// The preview dialog with one file of each kind (pictures of each under this
// build directory), picture rotation, an encrypted ZIP through the password
// dialog, and a hostile archive that ends with its error while the window
// keeps answering.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <gtkmm/textview.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/documents/archive_password_dialog.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/documents/picture_preview.h"
#include "app/helpers/widgets/documents/sheet_preview.h"
#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "embedding/plugins/pdf_viewer.h"
#include "tests/ui/documents/documents_fixture.h"
#include "tests/unit/archive/archive_fixtures.h"
#include "tests/unit/office/office_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using app::DocumentPreviewDialogContent;

// Cairo hands the PDF over in pieces, so each call adds to the end of the vector passed as the
// closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Bytes*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

Bytes make_pdf() {
  Bytes out;
  // The size is in points, 595 by 842 being an A4 page. The surface keeps the address of out and
  // writes to it until it is finished.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_size(cr, 32);
  cairo_move_to(cr, 60, 100);
  cairo_show_text(cr, "Delivery act 17");
  cairo_rectangle(cr, 60, 140, 300, 120);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through append(), so it has to come before out is
  // returned.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

// The bytes are taken by value because a coroutine may run after its caller's variables are gone.
app::Task<Bytes> give(Bytes bytes) {
  co_return bytes;
}

class PreviewInWindow : public test::DocumentsViewsTest {
 protected:
  PreviewInWindow() {
    auto& l = app::ServiceLocator::instance();
    // The PDF view is looked up through the service locator, so the factory must be registered
    // before a test opens a PDF.
    l.register_lazy<app::PdfViewFactory>([] {
      return std::make_shared<app::PdfViewFactory>(app::PdfViewFactory{[](std::vector<std::uint8_t> bytes) {
        return quenlo::embedding::PopplerPdfViewer().create_view(std::move(bytes));
      }});
    });
  }
  // The locator is one instance for the whole process, so it is emptied after each test and the
  // next fixture registers its factory anew.
  ~PreviewInWindow() override { app::ServiceLocator::instance().reset(); }

  void open(const std::string& name, Bytes bytes, const std::string& content_type = "") {
    // The loader holds its own copy and gives out a fresh one per call, so it can be run more than
    // once and after open() has returned.
    app::PreviewLoader loader = [bytes] { return give(bytes); };
    // This only starts the dialog and does not wait for it; tests call preview() next to get the
    // loaded content.
    scope_.spawn(test::collect_void(
        app::show_document_bytes_preview_dialog(page_label_, name, loader, content_type), &closed));
  }
  // The topmost preview, loaded (and its archive decoded) and rebuilt.
  DocumentPreviewDialogContent* preview() {
    DocumentPreviewDialogContent* found = nullptr;
    // The search is repeated on each turn because the dialog appears and loads while the main loop
    // runs. Only the top layer is searched, so with a nested preview open the inner one is found.
    // Archive tests wait for the decoding or for the entry rows themselves. The result is null
    // when no preview was there at the last look.
    test::run_until([&] {
      if (!top()) return false;
      auto all = test::find_all<DocumentPreviewDialogContent>(*top());
      found = all.empty() ? nullptr : all.front();
      return found && !found->controller().loading() && !found->rebuild_pending();
    });
    return found;
  }
  void close_top() {
    const auto before = layer().size();
    // Asks for the dismissal through the layer's own signal, then waits for the count to drop,
    // because the entry may leave on a later turn. Comparing with the earlier count makes this
    // work for nested dialogs too.
    layer().signal_dismiss_requested().emit(layer().top());
    ASSERT_TRUE(test::run_until([&] { return layer().size() < before; }));
  }
  static bool shows_text(Gtk::Widget& root, const std::string& text) {
    for (auto* label : test::find_all<Gtk::Label>(root)) {
      // The whole text must match, and a label that is not mapped does not count, so text on a
      // hidden part cannot pass a test.
      if (label->get_mapped() && label->get_text() == text) return true;
    }
    return false;
  }
  static std::string text_of_view(Gtk::Widget& root) {
    auto views = test::find_all<Gtk::TextView>(root);
    // Only the first text view is read; without one the answer is empty, which the callers'
    // searches treat as not found.
    if (views.empty()) return "";
    auto buffer = views.front()->get_buffer();
    return buffer->get_text();
  }
  Bytes make_with_tool(const std::string& command, const std::string& file) {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(archive_test::run_shell(command, dir.path())) << command;
    return archive_test::read_file(dir.path() / file);
  }

  bool closed = false;
};

TEST_F(PreviewInWindow, EveryKindShowsItsBody) {
  REQUIRE_TOOL("zip");
  archive_test::write_file(dir.path() / "readme.md", std::string("# Notes\n\nplain"));
  archive_test::write_file(dir.path() / "data.csv", std::string("a;b\n1;2\n"));
  const Bytes zip = make_with_tool("zip -q bundle.zip readme.md data.csv", "bundle.zip");

  struct Case {
    const char* name;
    std::string file;
    Bytes bytes;
    std::string content_type;
    std::function<bool(DocumentPreviewDialogContent&)> shows;
  };
  // Each row names its picture, the file to open and a check of the body shown. The PDF row is
  // called act.bin, so its kind has to come from the content type, while notes.MD has to be
  // recognised despite its capital letters. The two rows without bytes differ: empty.pdf really is
  // opened empty, and the text row gets its bytes in the loop.
  const std::vector<Case> cases = {
      {"pdf", "act.bin", make_pdf(), "application/pdf",
       [](auto& p) { return p.pdf() && p.pdf()->loaded() && p.pdf()->page_count() == 1; }},
      {"image", "photo.png", fixtures::make_image("png", 320, 200), "",
       [](auto& p) { return p.picture() && test::run_until([&] { return p.picture()->decoded(); }); }},
      {"text", "support.log", Bytes{}, "", nullptr},
      {"markdown", "notes.MD", archive_test::to_bytes("# Heading\n\nSome **bold** text"), "",
       [](auto& p) { return !test::find_all<app::BroadcastMarkdownBody>(p).empty(); }},
      {"word", "letter.docx", fixtures::make_docx(fixtures::docx_body({"Dear customer,", "the goods left."})),
       "", [](auto& p) { return text_of_view(p).find("the goods left.") != std::string::npos; }},
      {"sheet", "book.xlsx",
       fixtures::make_xlsx({{"Q1 / 2024", fixtures::worksheet_xml(R"(<row r="1"><c><v>1</v></c></row>)")},
                            {"Other", fixtures::worksheet_xml(R"(<row r="1"><c><v>2</v></c></row>)")}}),
       "", [](auto& p) { return p.sheet() && p.sheet()->tabs().size() == 2; }},
      {"archive", "bundle.zip", zip, "",
       [](auto& p) {
         // The list is rebuilt on a later turn than the decoding ends.
         return test::run_until([&] { return !p.controller().archive().decoding && !p.rebuild_pending(); }) &&
                p.entry_rows().size() == 2;
       }},
      {"unsupported", "tool.exe", archive_test::to_bytes("MZ"), "",
       [](auto& p) { return shows_text(p, app::tr("ws_document_preview_unsupported")); }},
      {"empty", "empty.pdf", Bytes{}, "",
       [](auto& p) { return shows_text(p, app::tr("ws_document_preview_empty")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    std::function<bool(DocumentPreviewDialogContent&)> shows = c.shows;
    // The text row holds no check, and calling an empty std::function throws, so both its bytes
    // and its check must be filled in here.
    if (std::string(c.name) == "text") {
      bytes = archive_test::to_bytes("{quenlo=\"1.5.3\"}\nline one\nline two\n");
      shows = [](auto& p) { return text_of_view(p).find("line two") != std::string::npos; };
    }
    open(c.file, bytes, c.content_type);
    auto* p = preview();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(shows(*p));
    screenshot(std::string("preview_") + c.name);
    // Each case closes its dialog so that the next preview() cannot pick up the previous file.
    close_top();
  }
}

TEST_F(PreviewInWindow, PicturesTurnByQuarterTurnsAndArchiveEntriesOpenNested) {
  open("photo.png", fixtures::make_image("png", 320, 200));
  auto* p = preview();
  ASSERT_NE(p, nullptr);
  // The header is rebuilt once the picture is decoded: take its buttons after that.
  ASSERT_TRUE(test::run_until([&] {
    return p->picture() && p->picture()->decoded() && p->rotate_ccw() && p->rotate_ccw()->get_mapped() &&
           p->rotate_ccw()->is_sensitive();
  }));
  // And drawn: a click on a button the window has not painted yet is lost.
  for (int i = 0; i < 2; ++i) {
    // The signal is connected through the C API with the flag as its first argument; the plus sign
    // turns the lambda into the plain function pointer that G_CALLBACK needs.
    GdkFrameClock* frames = gtk_widget_get_frame_clock(p->rotate_ccw()->gobj());
    ASSERT_NE(frames, nullptr);
    bool painted = false;
    const gulong handler = g_signal_connect_swapped(frames, "after-paint",
                                                    G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    p->rotate_ccw()->queue_draw();
    EXPECT_TRUE(test::run_until([&] { return painted; }));
    // The handler writes to painted, a local of this loop pass, so it must be gone before the pass
    // ends.
    g_signal_handler_disconnect(frames, handler);
  }
  press(p->rotate_ccw());
  // Turns are counted clockwise and wrap at four, so one counterclockwise turn from 0 gives 3.
  ASSERT_TRUE(test::run_until([&] { return p->picture() && p->picture()->quarter_turns() == 3; }))
      << p->controller().quarter_turns();
  // Four clockwise turns go 3, 0, 1, 2, 3 and end where they began. The wait below checks the
  // controller and the picture, since the picture follows the controller.
  for (int i = 0; i < 4; ++i) press(p->rotate_cw());
  ASSERT_TRUE(test::run_until(
      [&] { return p->controller().quarter_turns() == 3 && p->picture()->quarter_turns() == 3; }));
  // The first preview has to go, as the layer count of 2 further down stands for the archive and
  // the entry opened from it.
  close_top();

  REQUIRE_TOOL("zip");
  archive_test::write_file(dir.path() / "inner.txt", std::string("inside the archive"));
  open("outer.zip", make_with_tool("zip -q outer.zip inner.txt", "outer.zip"));
  p = preview();
  ASSERT_TRUE(test::run_until([&] { return p->entry_rows().size() == 1; }));
  press(p->entry_rows()[0].second);
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 2; }));
  // The entry's preview is now the top layer, so the same helper returns the nested dialog and not
  // the archive.
  auto* nested = preview();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(text_of_view(*nested), "inside the archive");
}

TEST_F(PreviewInWindow, EncryptedZipAsksForThePasswordUntilItIsRight) {
  REQUIRE_TOOL("zip");
  archive_test::write_file(dir.path() / "secret.txt", std::string("the vault code"));
  open("locked.zip", make_with_tool("zip -q -P s3cret locked.zip secret.txt", "locked.zip"));
  app::ArchivePasswordContent* ask = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // Two layers mean the password dialog lies over the preview. The wait includes the focus
    // because the keys sent below go to whatever holds it.
    if (layer().size() != 2) return false;
    auto found = test::find_all<app::ArchivePasswordContent>(*top());
    ask = found.empty() ? nullptr : found.front();
    return ask && ask->field().entry().has_focus();
  }));
  screenshot("archive_password");

  // Empty: refused without a try.
  enter();
  ASSERT_TRUE(test::run_until(
      [&] { return ask->error_text() == app::tr("ws_document_preview_archive_password_required"); }));
  test::type_text(window_, "wrong");
  EXPECT_FALSE(ask->error_text().has_value());  // typing clears the error
  enter();
  ASSERT_TRUE(test::run_until([&] {
    // The error is read only once the dialog is no longer busy, that is, after the try with the
    // wrong password has ended.
    return !ask->busy() && ask->error_text() == app::tr("ws_document_preview_archive_password_wrong");
  }));
  EXPECT_EQ(layer().size(), 2u);
  // Setting the text replaces the wrong password still in the field; typing would add to it.
  ask->field().controller()->set_text("s3cret");
  enter();
  // The right password closes its dialog and leaves the preview alone, whose rows then appear on a
  // later turn.
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 1; }));
  auto* p = preview();
  ASSERT_TRUE(test::run_until([&] { return p->entry_rows().size() == 1; }));
  screenshot("archive_unlocked");

  // Cancelled: the password-required text with the unlock button.
  close_top();
  // The same file is opened again and must ask again: a password given to an earlier preview is
  // not carried over.
  open("locked.zip", archive_test::read_file(dir.path() / "locked.zip"));
  ASSERT_TRUE(test::run_until(
      [&] { return layer().size() == 2 && !test::find_all<app::ArchivePasswordContent>(*top()).empty(); }));
  press(&test::find_all<app::ArchivePasswordContent>(*top()).front()->cancel_button());
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 1; }));
  p = preview();
  // The button comes with a rebuild of the preview, so it is waited for before the text is
  // checked.
  ASSERT_TRUE(test::run_until([&] { return p->unlock_button() != nullptr; }));
  EXPECT_TRUE(shows_text(*p, app::tr("ws_document_preview_archive_password_required")));
}

TEST_F(PreviewInWindow, AHostileArchiveEndsWithItsErrorWhileTheWindowAnswers) {
  REQUIRE_TOOL("bzip2");
  // Nine streams of 30 MiB of zeros: past the decoding limit, a few KiB in all.
  const Bytes bomb = make_with_tool(
      "head -c 30M /dev/zero | bzip2 -9 > p.bz2 && for i in 1 2 3 4 5 6 7 8 9; do cat p.bz2; done > bomb.bz2",
      "bomb.bz2");
  // Joined bzip2 streams decode as one file, so this one unpacks to 9 x 30 = 270 MiB of zeros.
  open("bomb.bz2", bomb);
  auto* p = preview();
  ASSERT_NE(p, nullptr);
  auto frames = test::find_all<app::ReportModalTemplate>(*top());
  ASSERT_FALSE(frames.empty());
  auto* frame = frames.front();
  // While the archive decodes, the dialog's own controls still work.
  if (p->controller().archive().decoding) {
    // The starting state is read first, so the check holds whether or not the dialog opens
    // maximized. On a fast machine the decoding may be over already, and then this part is
    // skipped.
    const bool before = frame->state().maximized;
    test::click_button(frame->maximize_button());
    EXPECT_TRUE(test::run_until([&] { return frame->state().maximized != before; }));
  }
  // The decoder works up to its limit before it gives up, so this wait gets 60 seconds of its own.
  ASSERT_TRUE(test::run_until([&] { return !p->controller().archive().decoding; }, std::chrono::seconds(60)));
  EXPECT_EQ(p->controller().archive().error_key, std::string(app::archive_keys::kFailed));
  // The key is set when decoding ends, but its text reaches the screen with a later rebuild, hence
  // another wait.
  EXPECT_TRUE(test::run_until([&] { return shows_text(*p, app::tr("ws_document_preview_archive_failed")); }));
  screenshot("archive_hostile");
}

}  // namespace
