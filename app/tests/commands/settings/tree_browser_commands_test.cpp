// The tree browser through the worker pool: recent trees first (a deleted
// one still listed), then the tree files of the tree folder and of the older
// folders under Documents, each tree once, the calling window's own marked
// open; a missing folder of the person's choice is a problem, the missing
// built-in one is not.
#include "qvl/app/commands/settings/tree_browser_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "shell/scoped_env.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;

class TreeBrowserCommand : public testing::AsyncCommandTest {
 protected:
  // Both variables point into the scratch folder, so the command finds its home and Documents
  // there and not in the account that runs the tests. `dir` belongs to the base class and
  // therefore exists before these members are built.
  TreeBrowserCommand() : home("HOME", dir.path().string()), config("XDG_CONFIG_HOME", (dir / "config").string()) {
    fs::create_directories(dir / "config");
    // The Documents folder is looked up through this file, whose $HOME is the scratch folder set
    // above. The temporary stream is closed at the end of the statement, so the text is on the
    // disk before any call.
    std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
  }
  // One byte is enough, since the listing takes these files by name without their being real
  // trees.
  static void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  void remember(std::vector<app_data::RecentTree> recent) {
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.recent_list = std::move(recent); });
  }
  // Parsing without exceptions turns an answer such as "error: state poisoned" into a discarded
  // value, so the check fails and prints the answer itself.
  nlohmann::json listing() {
    const std::string answer = call("tree_browser");
    auto parsed = nlohmann::json::parse(answer, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << answer;
    return parsed;
  }
  // Each entry as "path recent open exists".
  static std::vector<std::string> rows(const nlohmann::json& listed) {
    // Flags are added only where they say something: a remembered file open in the window reads
    // "<path> recent open", while "missing" stands for exists being false.
    std::vector<std::string> out;
    for (const auto& entry : listed["entries"]) {
      out.push_back(entry["path"].get<std::string>() + (entry["recent"] ? " recent" : "") +
                    (entry["open"] ? " open" : "") + (entry["exists"] ? "" : " missing"));
    }
    return out;
  }

  // The overrides are members so that they last as long as the fixture, through the calls that run
  // on the worker pool.
  app::testing::ScopedEnv home;
  app::testing::ScopedEnv config;
};

TEST_F(TreeBrowserCommand, ListsRecentTreesThenTheFilesOfTheFolders) {
  const fs::path trees = dir / "Quorvel Trees";
  const fs::path a = trees / "A" / "A.qvl";
  fs::create_directories(a.parent_path());
  // This one has to be a real tree, because it is opened in a window below; the other files are
  // only touched.
  auto doc = store::create_tree(a.string(), "A");
  ASSERT_TRUE(doc);
  app::testing::open_in_window(state, "main", std::move(*doc), a);
  // The extension counts in either letter case, while notes.txt must not appear.
  touch(trees / "b.QVL");
  touch(trees / "notes.txt");
  touch(dir / "Documents" / "Vantrelo" / "old.vtlo");
  // A.qvl is both remembered and inside the tree folder, so it would be listed twice if the two
  // sources were not matched against each other.
  remember({{(dir / "gone.qvl").string(), "Gone", 1'700'000'000}, {a.string(), "A", 1'600'000'000}});

  const auto listed = listing();
  EXPECT_EQ(listed["folder"], trees.string());
  EXPECT_EQ(rows(listed), (std::vector<std::string>{
                              (dir / "gone.qvl").string() + " recent missing",
                              a.string() + " recent open",
                              (dir / "Documents" / "Vantrelo" / "old.vtlo").string(),
                              (trees / "b.QVL").string(),
                          }));
  // A deleted file has no size, but its time comes from the recent list and is still known.
  EXPECT_EQ(listed["entries"][0]["size"], nullptr);
  EXPECT_EQ(listed["entries"][0]["opened_at"], 1'700'000'000);
  // An entry that was found in a folder has no remembered name and takes its file's stem: b.QVL
  // becomes "b".
  EXPECT_EQ(listed["entries"][3]["name"], "b");
  EXPECT_EQ(listed["problems"], nlohmann::json::array());
  // The window without a tree sees no entry as its own.
  const auto elsewhere = nlohmann::json::parse(call("tree_browser", "{}", "tree-2"));
  for (const auto& entry : elsewhere["entries"]) EXPECT_FALSE(entry["open"]) << entry.dump();
  EXPECT_TRUE(events().empty());
}

TEST_F(TreeBrowserCommand, OnlyAMissingFolderOfThePersonsChoiceIsAProblem) {
  // The empty name and missing time check the fallbacks below: the name is taken from the file,
  // "r", and the time is written as null.
  remember({{(dir / "r.qvl").string(), "", std::nullopt}});
  auto built_in = listing();
  // The built-in folder is answered by its path although it was not created, and without a
  // problem.
  EXPECT_EQ(built_in["folder"], (dir / "Quorvel Trees").string());
  EXPECT_EQ(built_in["problems"], nlohmann::json::array());
  EXPECT_EQ(built_in["entries"][0]["name"], "r");
  EXPECT_EQ(built_in["entries"][0]["opened_at"], nullptr);

  const fs::path chosen = dir / "elsewhere";
  app::testing::with_app_data(
      state, [&](app_data::AppDataState& data) { data.user_prefs["general.defaultTreeFolder"] = chosen.string(); });
  auto preferred = listing();
  // The chosen folder replaces the built-in one in the answer even though it does not exist. The
  // recent tree is still listed, so the problem does not cost the person the rest.
  EXPECT_EQ(preferred["folder"], chosen.string());
  EXPECT_EQ(rows(preferred), std::vector<std::string>{(dir / "r.qvl").string() + " recent missing"});
  EXPECT_EQ(preferred["problems"],
            nlohmann::json::array({"The tree folder " + chosen.string() +
                                   " cannot be found. If it is on a removable or network drive, connect it and try "
                                   "again."}));

  // The failed lock must come back from the worker as the command's error, not as an empty
  // listing.
  app::testing::poison(state.app_data);
  EXPECT_EQ(call("tree_browser"), "error: state poisoned");
}

}  // namespace
}  // namespace qvl::app::commands
