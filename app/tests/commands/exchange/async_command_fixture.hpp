// What the tests of the asynchronous exchange and backup commands share: the
// tree fixture of the command tests with a runner that runs each call at
// once on the calling thread the way a worker of the pool does, a recording analytics client with usage sharing on,
// files and GEDCOM texts in the test's folder, and the listing of a folder
// tree for checking that a refused call left no file behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "commands/tree_command_fixture.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/async_runner.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands::testing {

namespace fs = std::filesystem;

//! Keeps every usage event it is given.
class RecordingUsageClient : public updates::UsageClient {
 public:
  void send(updates::UsageEvent event) override {
    const std::lock_guard lock(mutex_);
    sent_.push_back(std::move(event));
  }
  //! The events received since the last call.
  std::vector<updates::UsageEvent> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<updates::UsageEvent> sent_;  // guarded by mutex_
};

//! A GEDCOM 5.5.1 file with `people` persons I1… named Given{n} /Smith/, a
//! family of the first two with the third as their child, and one source.
inline std::string gedcom_text(int people, std::string_view version = "5.5.1") {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS " + std::string(version) + "\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
  for (int n = 1; n <= people; ++n)
    text += "0 @I" + std::to_string(n) + "@ INDI\n1 NAME Given" + std::to_string(n) + " /Smith/\n1 SEX " +
            (n % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " + std::to_string(1800 + n % 150) + "\n";
  if (people >= 3) text += "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";
  text += "0 @S1@ SOUR\n1 TITL Parish register\n0 TRLR\n";
  return text;
}

class AsyncTreeCommandTest : public TreeCommandTest {
 protected:
  void SetUp() override {
    TreeCommandTest::SetUp();
    set_async_runner(
        [](CommandCall call, CommandHandler handler, const AppHandle& app) { run_async_call(call, handler, app); });
    updates::register_usage_client("A-EU-0000000001", usage_);
    updates::set_consent(true, false);
  }
  void TearDown() override {
    updates::set_consent(false, false);
    updates::register_usage_client("", nullptr);
    set_async_runner({});
  }

  //! The path of `name` in the test's folder.
  fs::path at(const fs::path& name) const { return dir_ / name; }
  //! Writes a file in the test's folder and gives its path as text.
  std::string write(const fs::path& name, std::string_view bytes) const {
    backup::testing::write_file(at(name), bytes);
    return at(name).string();
  }

  //! Every path below the test's folder, relative and sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      names.push_back(fs::relative(entry.path(), dir_.path()).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  //! The usage events recorded since the last look.
  std::vector<updates::UsageEvent> usage() { return usage_->take(); }

  //! Whether the main window shows the tree at `path`.
  fs::path shown_path() { return *copy_window_tree_path(app_.state); }

  std::shared_ptr<RecordingUsageClient> usage_ = std::make_shared<RecordingUsageClient>();
};

//! A call's JSON argument object with one text member.
inline std::string text_arg(std::string_view key, const std::string& value) {
  return json::encode_compact(json::Value{{std::string(key), value}});
}

}  // namespace qvl::app::commands::testing
