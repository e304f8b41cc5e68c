// How long the main loop stands still while the program works on large
// files: a 50 MB stock CSV normalised for the import (the import's own step,
// run from the warehouse screen) and "download all" of four 25 MB documents
// packed into one ZIP by the documents dialog's controller. A 1 ms timer
// notes the longest gap between its turns; the target is no gap over 50 ms.
//
//   main_loop_stall_bench [rounds]
#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/controller/documents/documents_dialog_controller.h"
#include "app/domain/repositories/documents_repository.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "bench/xorshift.h"
#include "tests/support/main_loop.h"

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

 private:
  static gboolean tick(gpointer self) {
    auto* m = static_cast<StallMeter*>(self);
    const auto now = Clock::now();
    m->longest_ = std::max(m->longest_, now - m->last_);
    m->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  Clock::time_point last_;
  Clock::duration longest_{};
};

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

// Four documents of 25 MB of incompressible bytes, answered at once. Each
// download hands its file over (no copy on the main loop that the program
// would not make); `refill` makes them again for the next round.
class BigDocuments final : public app::DocumentsRepository {
 public:
  BigDocuments() : files_(4) { refill(); }
  void refill() {
    bench::Xorshift rng;
    for (auto& bytes : files_) {
      bytes.resize(25u * 1024 * 1024);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng.next() >> 24);
    }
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

app::Task<bool> keep_size(std::size_t* out, std::vector<std::uint8_t> bytes) {
  *out = bytes.size();
  co_return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto csv = stock_csv(50u * 1024 * 1024);
  BigDocuments repository;
  app::DocumentsUseCases documents(repository);

  fmt::print("{:<40} {:>12} {:>14}\n", "work", "took (ms)", "longest stall");
  for (int round = 0; round < rounds; ++round) {
    {
      auto picked = csv;  // the import takes the picked file's bytes over
      StallMeter meter;
      const auto start = Clock::now();
      auto normalised = test::run_task(
          app::CsvHeaderController::nine_columns().normalize_import_off_loop(std::move(picked)),
          std::chrono::minutes(5));
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      fmt::print("{:<40} {:>12.0f} {:>11.1f} ms   ({} MB in, {} MB out)\n", "stock CSV import, 50 MB", took,
                 meter.longest_ms(), csv.size() >> 20, normalised.bytes.size() >> 20);
    }
    {
      std::size_t zip_size = 0;
      app::DocumentsDialogEnvironment env;
      env.use_cases = [&documents]() -> app::DocumentsUseCases& { return documents; };
      env.save = [&zip_size](std::string, std::vector<std::uint8_t> bytes) {
        return keep_size(&zip_size, std::move(bytes));
      };
      env.can_attach = [] { return false; };
      env.show_error = [](std::exception_ptr, std::string key) { fmt::print(stderr, "failed: {}\n", key); };
      env.show_info = [](std::string) {};
      env.text = [](std::string_view) { return std::string("documents.zip"); };
      app::DocumentsDialogArgs args;
      args.entity_type = "stock_journal";
      args.entity_id = "j1";
      repository.refill();
      app::DocumentsDialogController controller(args, env);
      test::run_task(controller.load(), std::chrono::minutes(1));
      StallMeter meter;
      const auto start = Clock::now();
      test::run_task(controller.download_all(), std::chrono::minutes(5));
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      fmt::print("{:<40} {:>12.0f} {:>11.1f} ms   ({} MB archive)\n", "download all, 4 x 25 MB documents",
                 took, meter.longest_ms(), zip_size >> 20);
    }
  }
  return 0;
}
