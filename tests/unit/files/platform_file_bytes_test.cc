// Reading picked files: the retries with their pauses, the ways tried in
// turn, the failure message, the reading bounded by a size limit, and the
// picked pictures (their names, their size limit, the main loop turning while
// they are read and re-encoded).
#include "app/helpers/utils/files/platform_file_bytes.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "tests/support/camera_photo.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/office/office_fixtures.h"

namespace {

using app::FileBytes;
using namespace std::chrono_literals;

// One way of reading: each call takes the next scripted answer (bytes, or an
// error type to throw); when the script is spent the last answer repeats.
struct Script {
  std::deque<std::variant<FileBytes, std::string>> answers;
  int calls = 0;
  FileBytes next() {
    ++calls;
    auto answer = answers.size() > 1 ? answers.front() : (answers.empty() ? FileBytes{} : answers.front());
    if (answers.size() > 1) answers.pop_front();
    if (auto* type = std::get_if<std::string>(&answer)) throw app::PlatformFileError(*type, "failed");
    return std::get<FileBytes>(answer);
  }
};

class ScriptedFile final : public app::PlatformFile {
 public:
  std::string name() const override { return "picked.csv"; }
  std::string uri() const override { return uri_; }
  app::Task<FileBytes> read_content(std::size_t) override { co_return content.next(); }
  app::Task<FileBytes> read_held(std::size_t) override { co_return held.next(); }
  app::Task<FileBytes> read_stream(std::size_t) override { co_return stream.next(); }
  // The capped read: scripted when `capped` has answers, else the local file's.
  app::Task<FileBytes> read_at_most(std::size_t limit) override {
    if (capped.answers.empty()) {
      auto read = PlatformFile::read_at_most(limit);
      FileBytes bytes = co_await std::move(read);
      co_return bytes;
    }
    co_return capped.next();
  }
  app::Task<std::optional<std::int64_t>> size() override {
    if (size_unknown) return told_size(std::nullopt);
    if (reported_size) return told_size(reported_size);
    return PlatformFile::size();
  }
  static app::Task<std::optional<std::int64_t>> told_size(std::optional<std::int64_t> size) {
    co_return size;
  }
  int reads() const { return content.calls + held.calls + stream.calls; }

  // Sets the address of a local file.
  void at(const std::filesystem::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    uri_ = uri;
    g_free(uri);
  }

  std::string uri_;
  bool size_unknown = false;
  // The size the file tells in place of its own (a device tells 0).
  std::optional<std::int64_t> reported_size;
  Script content, held, stream, capped;
};

// Platform dialogs whose pick gives `file`, once.
app::PlatformFiles picking(std::shared_ptr<app::PlatformFile> file) {
  app::PlatformFiles files;
  files.pick = [file](app::PickFilesOptions) -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
    return [](std::vector<std::shared_ptr<app::PlatformFile>> v)
               -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> { co_return v; }({file});
  };
  return files;
}

// A file of `size` bytes that takes no room on the disk (a hole).
std::filesystem::path sparse_file(const test::TempDir& dir, std::uintmax_t size,
                                  const char* name = "huge.png") {
  const auto path = dir.path() / name;
  std::ofstream(path).close();
  std::filesystem::resize_file(path, size);
  return path;
}

// Runs the read, moving the fake clock on whenever the read waits; gives the
// result and the time waited.
struct Outcome {
  std::optional<FileBytes> bytes;
  std::string error;
  std::chrono::milliseconds waited{0};
};

enum class Way { read, require, bounded };

Outcome read_with(test::FakeClock& clock, std::shared_ptr<app::PlatformFile> file, Way way = Way::read) {
  Outcome out;
  bool done = false;
  struct Run {
    static app::Task<void> go(std::shared_ptr<app::PlatformFile> f, test::FakeClock* c, Outcome* o, bool* d,
                              Way way) {
      try {
        if (way == Way::require) {
          auto read = app::require_platform_file_bytes(std::move(f), 1000, *c);
          o->bytes = co_await std::move(read);
        } else if (way == Way::bounded) {
          auto read = app::read_platform_file_bounded(std::move(f), std::nullopt, 1000, *c);
          o->bytes = co_await std::move(read);
        } else {
          auto read = app::read_platform_file_bytes(std::move(f), 1000, *c);
          o->bytes = co_await std::move(read);
        }
      } catch (const app::PlatformFileReadException& e) {
        o->error = e.what();
      }
      *d = true;
    }
  };
  app::UiScope scope;
  const auto start = clock.now();
  scope.spawn(Run::go(std::move(file), &clock, &out, &done, way));
  while (!done) {
    EXPECT_TRUE(test::run_until([&] { return done || clock.pending_timers() > 0; }));
    if (!done) clock.advance(100ms);
  }
  out.waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
  return out;
}

TEST(ReadPlatformFileBytes, RetriesWithGrowingPausesUntilContentComes) {
  test::FakeClock clock;
  auto file = std::make_shared<ScriptedFile>();
  file->content.answers = {FileBytes{}, FileBytes{}, FileBytes{7}};
  const auto out = read_with(clock, file);
  EXPECT_EQ(out.bytes, FileBytes{7});
  EXPECT_EQ(out.waited, 600ms);  // 200 + 400
  EXPECT_EQ(file->content.calls, 3);
}

TEST(ReadPlatformFileBytes, AFileThatIsAlwaysEmptyGivesNothingAfterTwoSeconds) {
  test::FakeClock clock;
  auto file = std::make_shared<ScriptedFile>();
  const auto out = read_with(clock, file);
  EXPECT_EQ(out.bytes, std::nullopt);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.waited, 2000ms);
  EXPECT_EQ(file->stream.calls, 5);

  const auto required = read_with(clock, std::make_shared<ScriptedFile>(), Way::require);
  EXPECT_EQ(required.error, app::kFileReadFailedMessage);
}

TEST(ReadPlatformFileBytes, AFileAddressIsReadThroughItsPathOnTheFirstAttempt) {
  test::TempDir dir;
  const auto path = dir.path() / "local file.csv";
  std::ofstream(path) << "a;b";
  test::FakeClock clock;
  auto file = std::make_shared<ScriptedFile>();
  file->content.answers = {std::string("g-io-error-quark/14")};
  file->at(path);
  const auto out = read_with(clock, file);
  EXPECT_EQ(out.bytes, (FileBytes{'a', ';', 'b'}));
  EXPECT_EQ(out.waited, 0ms);
  EXPECT_EQ(file->held.calls, 0);
}

TEST(ReadPlatformFileBytes, FailuresEndWithTheTypeOfTheLastError) {
  test::FakeClock clock;
  auto file = std::make_shared<ScriptedFile>();
  file->content.answers = {std::string("g-io-error-quark/1")};
  file->stream.answers = {std::string("stream_closed")};
  const auto out = read_with(clock, file);
  EXPECT_EQ(out.bytes, std::nullopt);
  EXPECT_EQ(out.error, "Failed to read the selected file (stream_closed)");
}

// A file whose size cannot be told is read capped, in the same five
// attempts as any picked file.
TEST(ReadPlatformFileBytes, ACappedReadIsRetriedLikeAnyOther) {
  struct Case {
    const char* what;
    std::deque<std::variant<FileBytes, std::string>> answers;
    std::optional<FileBytes> bytes;
    std::string error;
    std::chrono::milliseconds waited;
    int calls;
  };
  const std::vector<Case> cases = {
      {"content on the third attempt",
       {std::string("g-io-error-quark/14"), FileBytes{}, FileBytes{7}},
       FileBytes{7},
       "",
       600ms,
       3},
      {"always failing",
       {std::string("g-io-error-quark/1")},
       std::nullopt,
       "Failed to read the selected file (g-io-error-quark/1)",
       2000ms,
       5},
      {"always empty", {FileBytes{}}, std::nullopt, app::kFileReadFailedMessage, 2000ms, 5},
  };
  for (const auto& c : cases) {
    test::FakeClock clock;
    auto file = std::make_shared<ScriptedFile>();
    file->capped.answers = c.answers;
    const auto out = read_with(clock, file, Way::bounded);
    EXPECT_EQ(out.bytes, c.bytes) << c.what;
    EXPECT_EQ(out.error, c.error) << c.what;
    EXPECT_EQ(out.waited, c.waited) << c.what;
    EXPECT_EQ(file->capped.calls, c.calls) << c.what;
    EXPECT_EQ(file->reads(), 0) << c.what << ": only capped reads";
  }
}

TEST(GalleryImageName, ReplacesTheExtensionWithJpg) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/home/a/photo.png", "photo.jpg"}, {"/home/a/archive.tar.gz", "archive.tar.jpg"},
      {"/home/a/.hidden", ".hidden.jpg"}, {"noext", "noext.jpg"},
      {"/home/a/", "avatar_1234.jpg"},    {"", "avatar_1234.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::gallery_image_name(c.path, 1234), c.name) << c.path;
}

TEST(PickDocumentAttachments, CancelGivesNothingAndPickedFilesAreReadInOrder) {
  test::FakeClock clock;
  std::deque<std::vector<std::shared_ptr<app::PlatformFile>>> picks;
  app::PlatformFiles files;
  files.pick =
      [&picks](app::PickFilesOptions options) -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
    EXPECT_TRUE(options.multiple);
    auto next = picks.empty() ? std::vector<std::shared_ptr<app::PlatformFile>>{} : picks.front();
    if (!picks.empty()) picks.pop_front();
    return [](std::vector<std::shared_ptr<app::PlatformFile>> v)
               -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> { co_return v; }(next);
  };
  EXPECT_TRUE(test::run_task(app::pick_document_attachments(files, 100, clock)).empty());

  test::TempDir dir;
  std::ofstream(dir.path() / "two.bin") << "ab";
  auto good = std::make_shared<ScriptedFile>();
  good->content.answers = {FileBytes{1, 2}};
  good->at(dir.path() / "two.bin");  // the size is asked before the reading
  picks.push_back({good, good});
  const auto read = test::run_task(app::pick_document_attachments(files, 100, clock));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].bytes, (FileBytes{1, 2}));
  EXPECT_EQ(read[1].filename, "picked.csv");
}

// Every pick opens a dialog titled by what it picks, in the language chosen.
TEST(PickDialogs, EachPickIsTitledByWhatItPicks) {
  using Pick = std::function<void(app::PlatformFiles&, test::FakeClock&)>;
  const struct {
    const char* what;
    Pick pick;
    const char* en;
    const char* ru;
  } cases[] = {
      {"files to attach",
       [](app::PlatformFiles& files, test::FakeClock& clock) {
         test::run_task(app::pick_document_attachments(files, 100, clock));
       },
       "Choose files to attach", "Выберите файлы для прикрепления"},
      {"a CSV to import",
       [](app::PlatformFiles& files, test::FakeClock& clock) {
         test::run_task(app::pick_import_file(files, {"csv"}, clock));
       },
       "Choose a CSV file to import", "Выберите CSV-файл для импорта"},
      {"a JSON to convert",
       [](app::PlatformFiles& files, test::FakeClock& clock) {
         test::run_task(app::pick_single_file(files, {"json"}, clock));
       },
       "Choose a JSON file to convert", "Выберите JSON-файл для конвертации"},
      {"a picture",
       [](app::PlatformFiles& files, test::FakeClock& clock) {
         test::run_task(app::pick_gallery_image_bytes(files, 100, clock));
       },
       "Choose a picture", "Выберите изображение"},
  };
  for (const char* code : {"en", "ru"}) {
    app::Translator translator{test::source_dir() / "assets" / "lang"};
    ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code(code))));
    app::CurrentTranslator current(translator);
    for (const auto& c : cases) {
      std::vector<std::string> titles;
      app::PlatformFiles files;
      files.pick =
          [&titles](
              app::PickFilesOptions options) -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
        titles.push_back(options.title);
        return []() -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
          co_return std::vector<std::shared_ptr<app::PlatformFile>>{};
        }();
      };
      test::FakeClock clock;
      c.pick(files, clock);
      EXPECT_EQ(titles, std::vector<std::string>{std::string(code) == "en" ? c.en : c.ru})
          << c.what << " in " << code;
    }
  }
}

// A file over the limit, whether its size is known or not, is never read
// past it: a known size refuses it before any reading, an unknown one stops
// the reading of its local file once past the limit.
TEST(ReadPlatformFileBytes, ReadingIsBoundedWhenTheSizeIsUnknown) {
  test::TempDir dir;
  const auto path = sparse_file(dir, 100'000'000);
  test::FakeClock clock;
  auto file = std::make_shared<ScriptedFile>();
  file->at(path);
  EXPECT_EQ(test::run_task(file->size()), 100'000'000);
  const FileBytes head = test::run_task(app::read_platform_file_bounded(file, std::nullopt, 1000, clock));
  EXPECT_EQ(head.size(), 1001u);
  EXPECT_EQ(file->reads(), 0) << "none of the whole-file ways was taken";
  const auto three = dir.path() / "three.txt";
  std::ofstream(three) << "abc";
  auto local = app::platform_file_from_path(three.string());
  EXPECT_EQ(test::run_task(local->read_at_most(3)), (FileBytes{'a', 'b', 'c'})) << "within the limit: whole";
  EXPECT_EQ(test::run_task(local->read_at_most(1)), (FileBytes{'a', 'b'})) << "past it: one byte more";
}

// A file that tells a size of 0 (a device, a pipe, a file of the proc file
// system) is read no further than the limit either, by every way of
// reading: a character device picked as a document never reads forever.
TEST(ReadPlatformFileBytes, AReportedSizeOfZeroDoesNotUnboundTheReading) {
  test::TempDir dir;
  const std::filesystem::path sources[] = {sparse_file(dir, 100'000'000), "/dev/zero"};
  for (const auto& source : sources) {
    test::FakeClock clock;
    auto file = std::make_shared<ScriptedFile>();
    file->at(source);
    file->reported_size = 0;
    const auto size = test::run_task(file->size());
    const FileBytes head = test::run_task(app::read_platform_file_bounded(file, size, 1000, clock));
    ASSERT_EQ(head.size(), 1001u) << source;
  }
  auto device = app::platform_file_from_path("/dev/zero");
  EXPECT_EQ(test::run_task(device->read_content(1000)).size(), 1001u);
  EXPECT_EQ(test::run_task(device->read_stream(10)).size(), 11u);
}

// An import (a CSV or JSON file) over the limit is refused with its own
// error: by the size the file system reports before a byte is read, else
// once the reading passes the limit. A file within it is read whole.
TEST(PickSingleFile, AnImportOverTheLimitIsRefusedBeforeItIsRead) {
  test::TempDir dir;
  const auto huge = sparse_file(dir, app::kMaxImportBytes + 1, "huge.csv");
  const struct {
    const char* name;
    bool size_unknown;
    std::size_t max_bytes;
    int reads;
  } cases[] = {
      {"a size over the import limit", false, app::kMaxImportBytes, 0},
      {"no size, more bytes than the limit", true, 4, 1},
  };
  for (const auto& c : cases) {
    test::FakeClock clock;
    auto file = std::make_shared<ScriptedFile>();
    file->at(huge);
    file->size_unknown = c.size_unknown;
    file->content.answers = {FileBytes{1, 2, 3, 4, 5, 6, 7, 8}};
    auto files = picking(file);
    try {
      test::run_task(app::pick_single_file(files, {"csv"}, clock, c.max_bytes));
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const app::PlatformFileTooLargeError& e) {
      EXPECT_EQ(e.limit(), c.max_bytes) << c.name;
    }
    EXPECT_EQ(file->reads(), c.reads) << c.name;
  }
  test::FakeClock clock;
  auto small = std::make_shared<ScriptedFile>();
  small->size_unknown = true;
  small->content.answers = {FileBytes{1, 2, 3, 4}};
  auto files = picking(small);
  const auto picked = test::run_task(app::pick_single_file(files, {"csv"}, clock, 4));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->bytes, (FileBytes{1, 2, 3, 4}));
  EXPECT_EQ(picked->filename, "picked.csv");
}

// A picked file too large to be a picture is refused, whether its size is
// known or not, before it is read (past the limit).
TEST(PickGalleryImage, AFileTooLargeForAPictureIsRefusedWithoutBeingRead) {
  // These refusals of a file past the 257 MiB limit take about 5 s under the
  // sanitizer, over 10 s on a busy machine.
  constexpr auto kWholeLimitRead = std::chrono::seconds(60);
  test::TempDir dir;
  const auto path = sparse_file(dir, app::kMaxGallerySourceBytes + 1);
  for (const bool size_unknown : {false, true}) {
    auto file = std::make_shared<ScriptedFile>();
    file->at(path);
    file->size_unknown = size_unknown;
    auto files = picking(file);
    try {
      test::run_task(app::pick_gallery_image_bytes(files, 5 * 1024 * 1024), kWholeLimitRead);
      ADD_FAILURE() << "accepted, size unknown: " << size_unknown;
    } catch (const app::PlatformFileTooLargeError& e) {
      EXPECT_EQ(e.limit(), app::kMaxGallerySourceBytes);
    }
    EXPECT_EQ(file->reads(), 0) << "size unknown: " << size_unknown;
  }
  auto local = app::platform_file_from_path(path.string());
  auto files = picking(local);
  EXPECT_THROW(test::run_task(app::pick_gallery_image_bytes(files, 5 * 1024 * 1024), kWholeLimitRead),
               app::PlatformFileTooLargeError);
}

// The avatar limit is that of the upload: a camera photo over it becomes a
// JPEG far below it. A picture still over it once re-encoded is refused.
TEST(PickGalleryImage, ACameraPhotoOverTheLimitIsAcceptedOnceReEncoded) {
  test::TempDir dir;
  const auto path = dir.path() / "IMG_0042.JPG";
  ASSERT_GT(test::write_camera_photo(path, 3000, 2000).size(), 5u * 1024 * 1024);
  auto files = picking(app::platform_file_from_path(path.string()));
  const auto picked =
      test::run_task(app::pick_gallery_image_bytes(files, 5 * 1024 * 1024), std::chrono::seconds(120));
  ASSERT_TRUE(picked);
  EXPECT_LT(picked->bytes.size(), 5u * 1024 * 1024);
  EXPECT_EQ(picked->filename, "IMG_0042.jpg");
  EXPECT_EQ(fixtures::image_info(picked->bytes).width, 1024);

  try {
    test::run_task(app::pick_gallery_image_bytes(files, 1000), std::chrono::seconds(120));
    ADD_FAILURE() << "a JPEG over the limit was accepted";
  } catch (const app::PlatformFileTooLargeError& e) {
    EXPECT_EQ(e.limit(), 1000u);
  }
}

// An uncompressed 32-bit BMP of `width` x `height` black pixels: its
// headers, then pixels that take no room on the disk (a hole).
std::filesystem::path black_bmp(const test::TempDir& dir, std::uint32_t width, std::uint32_t height) {
  const auto path = dir.path() / "scan.bmp";
  const std::uint32_t pixels = width * height * 4;
  std::vector<std::uint8_t> head;
  const auto put = [&head](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) head.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  head = {'B', 'M'};
  put(54 + pixels, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);  // the information header: size, width, height (bottom-up)
  put(width, 4);
  put(height, 4);
  put(1, 2);   // planes
  put(32, 2);  // bits a pixel
  put(0, 4);   // no compression
  put(pixels, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  std::filesystem::resize_file(path, 54 + std::uintmax_t{pixels});
  return path;
}

// The picture file's limit follows what the decoder accepts: a 24-megapixel
// BMP (96 MB, far below the decoder's pixel limit) is read and re-encoded.
TEST(PickGalleryImage, AnUncompressedPictureTheDecoderAcceptsIsNotRefusedForItsSize) {
  test::TempDir dir;
  const auto path = black_bmp(dir, 6000, 4000);
  ASSERT_GT(std::filesystem::file_size(path), 64u * 1024 * 1024);
  auto files = picking(app::platform_file_from_path(path.string()));
  const auto picked =
      test::run_task(app::pick_gallery_image_bytes(files, 5 * 1024 * 1024), std::chrono::seconds(120));
  ASSERT_TRUE(picked);
  const auto info = fixtures::image_info(picked->bytes);
  EXPECT_EQ(info.width, 1024);
  EXPECT_EQ(info.format, "jpeg");
}

// A picture whose reading answers at once: the ticks are counted from the
// moment its bytes are handed over, so they see only the re-encoding.
class InstantPicture final : public app::PlatformFile {
 public:
  explicit InstantPicture(FileBytes bytes) : bytes_(std::move(bytes)) {}
  std::string name() const override { return "camera.jpg"; }
  std::string uri() const override { return ""; }
  app::Task<FileBytes> read_content(std::size_t) override {
    ticks.emplace();
    co_return bytes_;
  }
  app::Task<FileBytes> read_held(std::size_t limit) override { return read_content(limit); }
  app::Task<FileBytes> read_stream(std::size_t limit) override { return read_content(limit); }
  app::Task<std::optional<std::int64_t>> size() override {
    co_return static_cast<std::int64_t>(bytes_.size());
  }
  std::optional<test::MainLoopTicks> ticks;

 private:
  FileBytes bytes_;
};

TEST(PickGalleryImage, APictureIsReEncodedWhileTheMainLoopTurns) {
  auto picture = std::make_shared<InstantPicture>(fixtures::make_image("jpeg", 6000, 4000));
  auto files = picking(picture);
  const auto picked =
      test::run_task(app::pick_gallery_image_bytes(files, 5 * 1024 * 1024), std::chrono::seconds(120));
  ASSERT_TRUE(picked);
  ASSERT_TRUE(picture->ticks);
  EXPECT_GT(picture->ticks->count(), 0) << "the picture was re-encoded on the UI thread";
  const auto info = fixtures::image_info(picked->bytes);
  EXPECT_EQ(info.width, 1024);
  EXPECT_EQ(info.format, "jpeg");
}

// Attachments over the limit are refused by the size the file system
// reports, before a byte of them is read; the others are read whole.
TEST(PickDocumentAttachments, AFileOverTheLimitIsRefusedWithoutBeingRead) {
  test::TempDir dir;
  auto huge = std::make_shared<ScriptedFile>();
  huge->at(sparse_file(dir, 100'000'000));
  auto small = std::make_shared<ScriptedFile>();
  small->content.answers = {FileBytes{1, 2, 3}};
  std::ofstream(dir.path() / "small.bin") << "abc";
  small->at(dir.path() / "small.bin");
  app::PlatformFiles files;
  files.pick = [&](app::PickFilesOptions) -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
    return [](std::vector<std::shared_ptr<app::PlatformFile>> v)
               -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> { co_return v; }({huge, small});
  };
  const auto picked = test::run_task(app::pick_document_attachments(files, 25 * 1024 * 1024));
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_TRUE(picked[0].too_large);
  EXPECT_TRUE(picked[0].bytes.empty());
  EXPECT_EQ(huge->reads(), 0) << "the huge file was read";
  EXPECT_FALSE(picked[1].too_large);
  EXPECT_EQ(picked[1].bytes, (FileBytes{1, 2, 3}));
}

}  // namespace
