// The application the command benchmarks call into: a window "main" showing
// a tree on disk that one SQL script filled, in a scratch folder removed at
// the end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::bench {

struct BenchApp {
  std::filesystem::path folder;
  app::AppState state;
  app::host::FakeHost host;
  app::commands::AppHandle handle{state, host};

  //! A folder "<stem>-XXXXXX" in the temporary folder holding "Bench.qvl",
  //! filled by `seed_sql` and shown in "main"; aborts when any step fails.
  BenchApp(const char* stem, const std::string& seed_sql) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    const std::filesystem::path path = folder / "Bench.qvl";
    auto tree = store::create_tree(path.string(), "Bench");
    if (!tree || !tree->execute_batch(seed_sql)) std::abort();
    auto slot = state.windows.tree_slot_for_label("main");
    slot->document.lock()->emplace(std::move(*tree));
    slot->path.lock()->emplace(path);
  }
  ~BenchApp() {
    state.windows.tree_slot_for_label("main")->document.lock()->reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;
};

}  // namespace qvl::bench
