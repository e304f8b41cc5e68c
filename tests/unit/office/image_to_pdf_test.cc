/*
 * Checks the conversion of pictures to JPEG for use in a PDF, and the preparation of pictures for
 * a document preview. Most tests push generated images through the asynchronous conversion and
 * inspect the result's format, size and alpha. Preview preparation looks at the leading bytes
 * first: recognised formats are returned untouched and the rest go through the conversion. The two
 * report failure differently, the conversion by throwing and the preview by an empty optional. One
 * test also drops a conversion while it is still running.
 */
#include "app/helpers/utils/office/image_to_pdf.h"

#include <gtest/gtest.h>

#include "app/core/async/ui_scope.h"
#include "tests/support/main_loop.h"
#include "tests/unit/office/office_fixtures.h"

namespace {

using fixtures::Bytes;

// Runs the main loop until the conversion ends. Its errors come out of this call as exceptions,
// which the failure tests rely on.
Bytes normalize(Bytes bytes, std::optional<int> longest, int quality = app::kDefaultJpegQuality) {
  return test::run_task(app::normalize_image_bytes_for_pdf(std::move(bytes), longest, quality));
}

TEST(ImageToPdf, ScalesDownToTheLongestSideKeepingTheAspectRatio) {
  // The shorter side is rounded to nearest: 2000 * 1024 / 3000 = 682.67 becomes 683, and 10 * 1024
  // / 1025 = 9.99 stays 10. An 800x600 picture is not enlarged, and no limit means no scaling.
  struct Case {
    int width, height;
    std::optional<int> longest;
    int out_width, out_height;
  } const cases[] = {
      {3000, 2000, 1024, 1024, 683}, {2000, 3000, 1024, 683, 1024},        {2000, 2000, 1024, 1024, 1024},
      {800, 600, 1024, 800, 600},    {1500, 700, std::nullopt, 1500, 700}, {1025, 10, 1024, 1024, 10},
  };
  for (const auto& c : cases) {
    const Bytes jpeg = normalize(fixtures::make_image("jpeg", c.width, c.height), c.longest);
    const auto info = fixtures::image_info(jpeg);
    EXPECT_EQ(info.format, "jpeg");
    EXPECT_EQ(info.width, c.out_width) << c.width << "x" << c.height;
    EXPECT_EQ(info.height, c.out_height) << c.width << "x" << c.height;
  }
}

TEST(ImageToPdf, EveryReadableFormatBecomesJpegWithoutAlpha) {
  for (const char* type : {"png", "bmp", "webp", "jpeg"}) {
    // Only the PNG is made with transparency, and it must come out without it. At 40x30 the limit
    // of 1024 leaves the size alone.
    const Bytes out = normalize(fixtures::make_image(type, 40, 30, std::string_view(type) == "png"), 1024);
    const auto info = fixtures::image_info(out);
    EXPECT_EQ(info.format, "jpeg") << type;
    EXPECT_FALSE(info.alpha) << type;
    EXPECT_EQ(info.width, 40) << type;
    EXPECT_EQ(info.height, 30) << type;
  }
}

TEST(ImageToPdf, QualityChangesTheEncoding) {
  const Bytes src = fixtures::make_image("png", 300, 200);
  EXPECT_LT(normalize(src, std::nullopt, 10).size(), normalize(src, std::nullopt, 95).size());
}

TEST(ImageToPdf, UndecodableDataFailsWithTheDecodersError) {
  const Bytes svg = fixtures::bytes_of(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
  for (const Bytes& bad : {fixtures::bytes_of("definitely not a picture"), Bytes{}, svg}) {
    try {
      // Returning at all is a failure here. An exception of another type is not caught below, so
      // it fails the test as well.
      normalize(bad, 1024);
      ADD_FAILURE() << "decoded garbage";
    } catch (const app::ImageConversionError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

TEST(ImageToPdf, HugeDeclaredSizesAreRefusedBeforeDecoding) {
  const std::pair<const char*, Bytes> cases[] = {{"png", fixtures::huge_png()},
                                                 {"jpeg", fixtures::huge_jpeg()},
                                                 {"gif", fixtures::huge_gif()},
                                                 {"bmp", fixtures::huge_bmp()},
                                                 {"webp", fixtures::huge_webp()}};
  for (const auto& [type, bytes] : cases) {
    try {
      normalize(bytes, std::nullopt);
      ADD_FAILURE() << type << " decoded";
    } catch (const app::ImageConversionError& e) {
      // The exact message separates a refusal over size from an ordinary decoding error, which
      // would have the same exception type.
      EXPECT_STREQ(e.what(), app::kImageTooLargeMessage) << type;
    }
    // A recognised format is handed back without being decoded, so its declared size does not
    // matter at this point. BMP is not recognised, goes through the conversion and ends as an
    // empty optional.
    EXPECT_EQ(test::run_task(app::prepare_document_preview_image(bytes)).has_value(),
              app::looks_like_allowed_document_image(bytes))
        << type;
  }
}

TEST(ImageToPdf, WrongArgumentsAreRefused) {
  const Bytes png = fixtures::make_image("png", 4, 4);
  // Bad arguments give invalid_argument, not ImageConversionError, even though the picture is
  // fine. Zero is not a way to ask for no limit; nullopt is.
  EXPECT_THROW(normalize(png, 1024, 0), std::invalid_argument);
  EXPECT_THROW(normalize(png, 1024, 101), std::invalid_argument);
  EXPECT_THROW(normalize(png, 0), std::invalid_argument);
}

// Owns its bytes, and writes through `out` only once the conversion has delivered. The target must
// outlive the task.
app::Task<void> convert_into(Bytes bytes, std::optional<Bytes>* out) {
  auto convert = app::normalize_image_bytes_for_pdf(std::move(bytes), 64);
  *out = co_await std::move(convert);
}

TEST(ImageToPdf, DroppedConversionEndsCleanlyWhileTheWorkerFinishes) {
  // Declared outside the inner scope so that a late write would land in a living object and be
  // seen by the final check. The second conversion shows that new work still completes after the
  // drop. Without pumping the loop afterwards, the check on `dropped` could pass merely because
  // the reply had not yet been handled.
  std::optional<Bytes> dropped;
  {
    app::UiScope scope;
    scope.spawn(convert_into(fixtures::make_image("png", 2000, 1500), &dropped));
    EXPECT_EQ(scope.active(), 1u);
  }  // the awaiting task dies with its scope; the worker thread still runs
  std::optional<Bytes> next;
  app::UiScope scope;
  scope.spawn(convert_into(fixtures::make_image("png", 30, 20), &next));
  ASSERT_TRUE(test::run_until([&] { return next.has_value(); }));
  test::pump_for(std::chrono::milliseconds(300));  // let the dropped worker's late reply arrive
  EXPECT_FALSE(dropped.has_value());
  EXPECT_EQ(fixtures::image_info(*next).width, 30);
}

TEST(DocumentPreviewImage, CommonFormatsPassThroughOthersBecomeJpeg) {
  const Bytes png = fixtures::make_image("png", 20, 10, true);
  EXPECT_EQ(test::run_task(app::prepare_document_preview_image(png)), png);

  const Bytes bmp = fixtures::make_image("bmp", 20, 10);
  const auto shown = test::run_task(app::prepare_document_preview_image(bmp));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(fixtures::image_info(*shown).format, "jpeg");
  // Equality with the synchronous conversion pins the settings of the preview: no limit on the
  // longest side, and the preview quality.
  EXPECT_EQ(*shown, app::normalize_image_bytes_for_pdf_sync(bmp, std::nullopt, app::kPreviewJpegQuality));

  EXPECT_FALSE(
      test::run_task(app::prepare_document_preview_image(fixtures::bytes_of("no image"))).has_value());
}

TEST(DocumentPreviewImage, LeadingBytesRecognised) {
  // Each accepted signature is paired with one that is a byte short. For WebP the four bytes after
  // RIFF may hold anything, but WEBP must follow them, so twelve bytes are needed; WAVE in that
  // place is refused.
  struct Case {
    std::string bytes;
    bool allowed;
  } const cases[] = {
      {"\xFF\xD8\xFF", true},
      {"\xFF\xD8", false},
      {"\x89PNG", true},
      {"\x89PN", false},
      {"GIF", true},
      {"GI", false},
      {"RIFF\x01\x02\x03\x04WEBP", true},
      {"RIFF\x01\x02\x03\x04WEB", false},  // 11 bytes
      {"RIFF\x01\x02\x03\x04WAVE", false},
      {"BM\x00\x00", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::looks_like_allowed_document_image(fixtures::bytes_of(c.bytes)), c.allowed) << c.bytes;
}

TEST(DocumentPreviewImage, ShortWebpHeaderGoesThroughConversion) {
  // Eleven bytes miss the signature by one, so the data reaches the decoder, which cannot read it.
  // The caller gets an empty optional rather than the original bytes or an exception.
  const Bytes eleven = fixtures::bytes_of("RIFF\x01\x02\x03\x04WEB");
  EXPECT_FALSE(test::run_task(app::prepare_document_preview_image(eleven)).has_value());
}

}  // namespace
