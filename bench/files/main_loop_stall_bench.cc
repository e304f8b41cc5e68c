// How long the main loop stands still while the program works on large
// files, each through its real path down to the last main-loop step a user
// waits on, against the stand-in gRPC server on 127.0.0.1:
//
//   - a 50 MB stock CSV imported from the warehouse screen's controller: the
//     header check and rewrite, the booking through the use cases, the
//     repository and the refreshing client, up to the call's reply;
//   - "download all" of four 25 MB documents from the documents dialog's
//     controller: the ZIP and its save through the file selector plug-in's
//     write to a file;
//   - a 25 MiB document attached in the documents dialog: the pick, the
//     reading of the file and the upload;
//   - a 12 MB camera photo picked as an avatar: the bounded read, the
//     re-encoding to a 1024 px JPEG and the upload;
//   - a 25 MiB JSON file converted by the conversion tool's controller: the
//     upload and the 5 MiB workbook of its reply;
//   - a 25 MiB units JSON file imported: the check of the file and the
//     upload, as the units screen and its controller make them;
//   - a 25 MiB document downloaded through the documents repository, from
//     the reply to the file handed back.
//
// A 1 ms timer notes the longest gap between its turns; the target is no gap
// over 50 ms.
//
//   main_loop_stall_bench [rounds]
#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/controller/appearance.h"
#include "app/controller/apps/admin/units_json.h"
#include "app/controller/apps/tools/ombrel_converter_controller.h"
#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"
#include "app/controller/documents/documents_dialog_controller.h"
#include "app/controller/profile/image_picker.h"
#include "app/core/tokens/token_storage.h"
#include "app/data/refreshing/refreshing_api_client.h"
#include "app/data/refreshing/token_callbacks.h"
#include "app/data/repositories/documents_repository_impl.h"
#include "app/data/repositories/ombrel_repository_impl.h"
#include "app/data/repositories/units_repository_impl.h"
#include "app/data/repositories/user_repository_impl.h"
#include "app/data/repositories/ws_stocks_repository_impl.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/documents_repository.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/avatar/avatar_cache.h"
#include "app/helpers/services/storage/secret_store.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/utils/office/image_to_pdf.h"
#include "bench/files/bench_file_save.h"
#include "bench/xorshift.h"
#include "quenlo/documents.pb.h"
#include "quenlo/ombrel.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/user.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "tests/support/camera_photo.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_token.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest time between two turns of a 1 ms timeout while it lives.
class StallMeter {
 public:
  StallMeter() : last_(Clock::now()) { source_ = g_timeout_add(1, &StallMeter::tick, this); }
  ~StallMeter() { g_source_remove(source_); }
  StallMeter(const StallMeter&) = delete;
  StallMeter& operator=(const StallMeter&) = delete;
  double longest_ms() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
  // Where the longest stall began on the monotonic clock, in seconds, to
  // find it in a profile (perf record -k CLOCK_MONOTONIC).
  double longest_start_s() const {
    return std::chrono::duration<double>(longest_start_.time_since_epoch()).count();
  }

 private:
  static gboolean tick(gpointer self) {
    auto* m = static_cast<StallMeter*>(self);
    const auto now = Clock::now();
    if (now - m->last_ > m->longest_) {
      m->longest_ = now - m->last_;
      m->longest_start_ = m->last_;
    }
    m->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  Clock::time_point last_;
  Clock::duration longest_{};
  Clock::time_point longest_start_;
};

void report(const char* work, Clock::time_point start, const StallMeter& meter, const std::string& note) {
  const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  fmt::print("{:<40} {:>10.0f} {:>11.1f} ms   {} (at {:.3f} s)\n", work, took, meter.longest_ms(), note,
             meter.longest_start_s());
}

std::vector<std::uint8_t> stock_csv(std::size_t size) {
  std::string file;
  for (const auto& name : app::CsvHeaderController::nine_columns().canonical_headers())
    file += (file.empty() ? "" : ";") + name;
  file += "\r\n";
  std::size_t n = 0;
  while (file.size() < size) {
    file += fmt::format("Bolt M{};\"Bolt; zinc {}\";M-{};A-{};Factory {};7700{};pcs;{}.{:03};note {}\r\n",
                        n % 40, n, n % 977, n, n % 13, n % 10, n % 500, n % 1000, n);
    ++n;
  }
  return {file.begin(), file.end()};
}

std::vector<std::uint8_t> noise(std::size_t size, std::uint64_t seed);

// A units file of `size` bytes: an array of unit objects.
std::vector<std::uint8_t> units_json(std::size_t size) {
  std::string file = "[";
  for (std::size_t n = 0; file.size() < size; ++n) {
    file += fmt::format(
        "{}{{\"name\":\"Unit {}\",\"units\":{{\"base\":{{\"name\":\"u{}\",\"full_name\":\"unit {}\"}},"
        "\"precision\":{},\"additional\":{{}}}}}}",
        n == 0 ? "" : ",", n, n, n, n % 4);
  }
  file += "]";
  return {file.begin(), file.end()};
}

std::vector<std::uint8_t> noise(std::size_t size, std::uint64_t seed) {
  bench::Xorshift rng{0x9E3779B97F4A7C15ull + seed};
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng.next() >> 24);
  return bytes;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A token of the shape the client reads, valid for a day.
std::string day_token(const std::string& nonce) {
  const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(24))
                       .count();
  return test::jwt_with_exp(exp, nonce);
}

app::Task<void> nothing() {
  co_return;
}

app::Task<std::string> bench_user() {
  co_return std::string("u1");
}

// The data layer over the stand-in server, signed in to a workspace.
struct Backend {
  test::StandInGrpcServer server;
  test::ServerTestClient api{server.endpoint()};
  app::NetworkDebugLogStore log{api.log_writer()};
  app::InMemorySecretStore secrets;
  app::IoTokenStorage storage{secrets};
  app::AuthTokenManager tokens{storage};
  app::WsTokenManager ws_tokens{tokens};
  app::RefreshingApiClient authorized{api.client(), log, callbacks(), app::Clock::system()};
  test::TempDir avatar_dir{"quenlo-bench-avatars"};
  app::AvatarCache avatars{std::make_unique<app::FileAvatarDiskStore>(avatar_dir.path())};

  Backend() {
    test::run_task(tokens.save({day_token("account"), "refresh"}));
    ws_tokens.save({day_token("workspace"), "ws-refresh"});
    quenlo::InventoryStockResponse booked;
    booked.set_count(1);
    server.reply("/quenlo.WsStocksService/AddProductCSV", booked);
    quenlo::DocumentResponse document;
    document.mutable_document()->set_id("d-new");
    document.mutable_document()->set_filename("scan.pdf");
    server.reply("/quenlo.DocumentsService/Upload", document);
    quenlo::AvatarResponse avatar;
    avatar.set_id(std::string(64, 'a'));
    server.reply("/quenlo.UserService/UploadAvatar", avatar);
    quenlo::OmbrelConvertResponse converted;
    converted.mutable_conversion()->set_id("c1");
    converted.mutable_conversion()->set_result_filename("march.xlsx");
    const auto workbook = noise(5u * 1024 * 1024, 7);
    converted.set_xlsx_data(std::string(workbook.begin(), workbook.end()));
    server.reply("/quenlo.OmbrelService/Convert", converted);
    server.reply("/quenlo.OmbrelService/ListConversions", quenlo::OmbrelConversionsListResponse{});
    quenlo::MessageResponse imported;
    imported.set_message("ok");
    server.reply("/quenlo.UnitsService/CreateJSON", imported);
    quenlo::DocumentContentResponse content;
    content.mutable_document()->set_id("d1");
    const auto file = noise(25u * 1024 * 1024, 11);
    content.set_data(std::string(file.begin(), file.end()));
    server.reply("/quenlo.DocumentsService/Download", content);
  }
  app::RefreshingApiClient::Callbacks callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    c.on_session_expired = [] { return nothing(); };
    return c;
  }
};

// Four documents of 25 MB of incompressible bytes, answered at once. Each
// download hands its file over (no copy on the main loop that the program
// would not make); `refill` makes them again for the next round.
class BigDocuments final : public app::DocumentsRepository {
 public:
  BigDocuments() : files_(4) { refill(); }
  void refill() {
    std::uint64_t seed = 1;
    for (auto& bytes : files_) bytes = noise(25u * 1024 * 1024, seed++);
  }
  app::Task<std::vector<app::Document>> list_by_entity(std::string, std::string) override {
    std::vector<app::Document> docs;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      app::Document d;
      d.id = std::to_string(i);
      d.filename = fmt::format("scan {}.pdf", i);
      d.size = static_cast<std::int64_t>(files_[i].size());
      docs.push_back(std::move(d));
    }
    co_return docs;
  }
  app::Task<app::Document> get_document(std::string) override { co_return app::Document{}; }
  app::Task<app::Document> upload(app::DocumentUpload) override { co_return app::Document{}; }
  app::Task<app::DocumentContent> download(std::string id) override {
    co_return app::DocumentContent{std::move(files_.at(std::stoul(id)))};
  }
  app::Task<app::Document> update_filename(std::string, std::string) override { co_return app::Document{}; }
  app::Task<void> unlink(std::string, std::string, std::string) override { co_return; }
  app::Task<std::string> delete_document(std::string) override { co_return std::string(); }

 private:
  std::vector<std::vector<std::uint8_t>> files_;
};

app::DocumentsDialogEnvironment documents_environment(app::DocumentsUseCases& documents) {
  app::DocumentsDialogEnvironment env;
  env.use_cases = [&documents]() -> app::DocumentsUseCases& { return documents; };
  env.can_attach = [] { return true; };
  env.show_error = [](std::exception_ptr error, std::string key) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      fmt::print(stderr, "failed: {} ({})\n", key, e.what());
    }
  };
  env.show_info = [](std::string) {};
  env.text = [](std::string_view) { return std::string("documents.zip"); };
  return env;
}

// Platform dialogs that pick `file` and save to `saved` without a dialog.
app::PlatformFiles files_at(std::filesystem::path file, std::filesystem::path saved) {
  app::PlatformFiles files;
  files.pick = [file](app::PickFilesOptions) -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
    return [](std::vector<std::shared_ptr<app::PlatformFile>> v)
               -> app::Task<std::vector<std::shared_ptr<app::PlatformFile>>> {
      co_return v;
    }({app::platform_file_from_path(file.string())});
  };
  files.save = bench::save_to_path(std::move(saved));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  test::TempDir dir{"quenlo-stall-bench"};
  const auto csv = stock_csv(50u * 1024 * 1024);
  const auto document = dir.path() / "scan.pdf";
  write_file(document, noise(25u * 1024 * 1024, 99));
  const auto photo = dir.path() / "camera.jpg";
  test::write_camera_photo(photo, 4000, 3000);
  const auto saved = dir.path() / "saved.bin";

  Backend backend;
  app::WsStocksRepositoryImpl stocks_repository(backend.authorized, backend.tokens);
  app::WsStocksUseCases stocks(stocks_repository);
  app::DocumentsRepositoryImpl documents_repository(backend.authorized, backend.tokens);
  app::DocumentsUseCases uploads(documents_repository);
  app::UserRepositoryImpl users(backend.authorized, backend.tokens, backend.avatars);
  app::OmbrelRepositoryImpl ombrel_repository(backend.authorized, backend.tokens);
  app::UnitsRepositoryImpl units_repository(backend.authorized, backend.tokens);
  app::UnitsUseCases units(units_repository);
  const auto units_file = units_json(25u * 1024 * 1024);
  const auto conversion_source = noise(25u * 1024 * 1024, 5);
  BigDocuments big;
  app::DocumentsUseCases downloads(big);
  app::PlatformFiles document_files = files_at(document, saved);
  app::PlatformFiles photo_files = files_at(photo, saved);

  app::AppearanceNotifier appearance;
  app::WsStockListEnvironment stock_env;
  stock_env.stocks = [&stocks] { return &stocks; };
  stock_env.show_error = [](std::exception_ptr error, std::string key) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      fmt::print(stderr, "failed: {} ({})\n", key, e.what());
    }
  };
  stock_env.show_error_key = [](std::string key) { fmt::print(stderr, "failed: {}\n", key); };
  stock_env.show_error_text = [](std::string text) { fmt::print(stderr, "failed: {}\n", text); };
  stock_env.show_info = [](std::string) {};
  stock_env.show_notice = [](bool, std::string) {};
  stock_env.acting_user_id = [] { return bench_user(); };
  app::WsStockListController stock_screen(appearance, std::move(stock_env));

  fmt::print("photo: {} MB, document: {} MiB, stock CSV: {} MB\n",
             std::filesystem::file_size(photo) / 1000000, std::filesystem::file_size(document) >> 20,
             csv.size() / 1000000);
  fmt::print("{:<40} {:>10} {:>14}\n", "work", "took (ms)", "longest stall");
  for (int round = 0; round < rounds; ++round) {
    {
      auto picked = csv;  // the import takes the picked file's bytes over
      StallMeter meter;
      const auto start = Clock::now();
      const bool booked =
          test::run_task(stock_screen.import_stock_csv(false, std::move(picked), std::nullopt, "s1"),
                         std::chrono::minutes(5));
      report("stock CSV import, 50 MB", start, meter, booked ? "booked" : "NOT BOOKED");
    }
    {
      big.refill();
      std::error_code ignored;
      std::filesystem::remove(saved, ignored);
      app::DocumentsDialogEnvironment env = documents_environment(downloads);
      env.save = [&document_files](std::string name, app::SharedBytes bytes) {
        return document_files.save(std::move(name), "", std::move(bytes));
      };
      app::DocumentsDialogArgs args;
      args.entity_type = "stock_journal";
      args.entity_id = "j1";
      app::DocumentsDialogController controller(args, env);
      test::run_task(controller.load(), std::chrono::minutes(1));
      StallMeter meter;
      const auto start = Clock::now();
      test::run_task(controller.download_all(), std::chrono::minutes(5));
      report("download all, 4 x 25 MB, saved", start, meter,
             fmt::format("{} MB written", std::filesystem::file_size(saved, ignored) >> 20));
    }
    {
      app::DocumentsDialogEnvironment env = documents_environment(uploads);
      env.pick_files = [&document_files] {
        return app::pick_document_attachments(document_files, app::kMaxDocumentUploadBytes);
      };
      app::DocumentsDialogArgs args;
      args.entity_type = "stock_journal";
      args.entity_id = "j1";
      app::DocumentsDialogController controller(args, env);
      StallMeter meter;
      const auto start = Clock::now();
      const bool uploaded = test::run_task(controller.attach(""), std::chrono::minutes(5));
      report("document upload, 25 MiB", start, meter, uploaded ? "uploaded" : "NOT UPLOADED");
    }
    {
      StallMeter meter;
      const auto start = Clock::now();
      std::string note;
      try {
        auto picked = test::run_task(app::pick_gallery_image_bytes(photo_files, app::kMaxAvatarBytes),
                                     std::chrono::minutes(5));
        if (!picked) throw std::runtime_error("nothing picked");
        note = fmt::format("{} KB uploaded", picked->bytes.size() >> 10);
        test::run_task(users.upload_avatar(std::move(picked->bytes), picked->filename),
                       std::chrono::minutes(5));
      } catch (const std::exception& e) {
        note = fmt::format("REFUSED ({})", e.what());
      }
      report("avatar from a 12 MB photo", start, meter, note);
    }
    {
      app::OmbrelConverterEnvironment env;
      env.repository = [&ombrel_repository]() -> app::OmbrelRepository& { return ombrel_repository; };
      env.show_error = [](std::exception_ptr, std::string key) { fmt::print(stderr, "failed: {}\n", key); };
      app::OmbrelConverterController converter(appearance, env);
      auto picked = conversion_source;  // the pick hands its bytes over
      StallMeter meter;
      const auto start = Clock::now();
      converter.set_file("march.json", std::move(picked));
      const auto result = test::run_task(converter.convert(), std::chrono::minutes(5));
      report("converter upload, 25 MiB", start, meter,
             result ? fmt::format("{} KB of workbook", result->xlsx_data.size() >> 10) : "NOT CONVERTED");
    }
    {
      auto picked = units_file;  // the pick hands its bytes over
      StallMeter meter;
      const auto start = Clock::now();
      std::string note;
      try {
        app::SharedBytes file(std::move(picked));
        if (!test::run_task(app::check_units_json_in_background(file), std::chrono::minutes(5)))
          throw std::runtime_error("not a units file");
        note = test::run_task(units.create_units_json(std::move(file)), std::chrono::minutes(5));
      } catch (const std::exception& e) {
        note = fmt::format("FAILED ({})", e.what());
      }
      report("units JSON import, 25 MiB", start, meter, note);
    }
    {
      StallMeter meter;
      const auto start = Clock::now();
      const auto content = test::run_task(documents_repository.download("d1"), std::chrono::minutes(5));
      report("document download, 25 MiB", start, meter, fmt::format("{} MiB", content.bytes.size() >> 20));
    }
  }
  return 0;
}
