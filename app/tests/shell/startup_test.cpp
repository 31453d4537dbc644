// The start-up: the identifier check, the command-line tree, the choice of
// the start-up tree, the app-data files it loads, the start-up message, and
// the close steps at the end.
#include "qvl/app/shell/startup.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "backup/backup_test_support.hpp"
#include "qvl/app/backup/auto_backup.hpp"
#include "qvl/app/backup/create.hpp"
#include "qvl/store/schema/save_copy.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_config.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Kind = StartupTreeChoice::Kind;
using backup::testing::TempDir;
using backup::testing::write_file;

TEST(Startup, TheFirstArgumentNamingATreeFileIsTheCommandLineTree) {
  struct Case {
    Args arguments;
    std::optional<std::string> tree;
  };
  // The program name is skipped even when it ends like a tree file, and the ending is matched in
  // any letter case. It must belong to the last part of the path, so "folder.qvl/readme" does not
  // count. In the third row "a.txt" is passed over and "/t/Family.QVL" wins over the later
  // "/t/second.qvl".
  const Case cases[] = {
      {{"quorvel"}, std::nullopt},
      {{"quorvel", "notes.txt", "--port", "9000"}, std::nullopt},
      {{"quorvel", "a.txt", "/t/Family.QVL", "/t/second.qvl"}, "/t/Family.QVL"},
      {{"quorvel", "old.vtlo"}, "old.vtlo"},
      {{"quorvel.qvl"}, std::nullopt},
      {{"quorvel", "folder.qvl/readme"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(command_line_tree(c.arguments), c.tree) << c.arguments.back();
}

TEST(Startup, TheStartupTreeIsTheCommandLineOneElseTheLastOneWhenItIsToBeReopened) {
  TempDir dir;
  const fs::path file = dir / "Smith.qvl";
  // The content is no real tree: the choice looks at whether the file exists and does not open it.
  write_file(file, "x");
  const auto with_recent = [&](std::vector<app_data::RecentTree> recent, bool reopen) {
    app_data::AppDataState data;
    data.recent_list = std::move(recent);
    data.launch_prefs.reopen_last_tree = reopen;
    return data;
  };
  // The existing file comes first in the list and the lost one second, so the choice must take the
  // first entry and not complain about the other.
  const auto existing = with_recent({{file.string(), "Smith", 1}, {"/gone.qvl", "Gone", 0}}, true);
  EXPECT_EQ(startup_tree_choice("/cli.qvl", existing), (StartupTreeChoice{Kind::Open, "/cli.qvl", ""}));
  EXPECT_EQ(startup_tree_choice(std::nullopt, existing), (StartupTreeChoice{Kind::Open, file.string(), ""}));
  // With reopening switched off the recent entry is ignored even though its file exists, and the
  // result is the default choice.
  EXPECT_EQ(startup_tree_choice(std::nullopt, with_recent({{file.string(), "Smith", 1}}, false)), StartupTreeChoice{});
  EXPECT_EQ(startup_tree_choice(std::nullopt, with_recent({}, true)), StartupTreeChoice{});
  EXPECT_EQ(startup_tree_choice(std::nullopt, with_recent({{"/gone.qvl", "Gone", 0}}, true)),
            (StartupTreeChoice{Kind::Missing, "/gone.qvl", "Gone"}));
  // A folder at the recorded path counts as missing too: something has to be there, and it has to
  // be a file.
  EXPECT_EQ(startup_tree_choice(std::nullopt, with_recent({{dir.path().string(), "", 0}}, true)),
            (StartupTreeChoice{Kind::Missing, dir.path().string(), ""}));
}

class SetupApp : public ::testing::Test {
 protected:
  std::expected<void, std::string> setup(std::string_view identifier, const Args& arguments) {
    // The app-data folder lies inside the temporary folder and is not created beforehand, so a
    // test can see whether the start made it. The last input, the file argument that is no tree,
    // is left empty here.
    return setup_app(app, StartupInputs{identifier, arguments, dir / "org.quorvel.app", std::nullopt});
  }
  std::optional<std::string> startup_message() { return *state.startup_error.lock(); }

  TempDir dir;
  AppState state;
  host::FakeHost host;
  commands::AppHandle app{state, host};
};

TEST_F(SetupApp, AForeignIdentifierStopsTheStart) {
  // The identifier is compared exactly: a different letter case and an empty text are refused like
  // a foreign name.
  for (std::string_view identifier : {"org.Quorvel.app", "org.vantrelo.app", ""}) {
    auto refused = setup(identifier, {"quorvel"});
    ASSERT_FALSE(refused) << identifier;
    EXPECT_EQ(refused.error(),
              "Quorvel was built with the identifier " + std::string(identifier) + ", expected org.quorvel.app");
  }
  // The check comes before any writing, so a refused start leaves no app-data folder behind.
  EXPECT_FALSE(fs::exists(dir / "org.quorvel.app"));
  // The identifier from the application's own configuration must be the accepted one; if the two
  // drift apart, this line fails.
  EXPECT_TRUE(setup(app_config().identifier, {"quorvel"}));
}

TEST_F(SetupApp, TheAppDataFilesAreTakenOverAndAMissingLastTreeIsExplained) {
  // The list is written to a sibling folder with the former name, and none exists in the present
  // one, so the entry found after setup must have been taken over.
  write_file(dir / "org.vantrelo.app" / "recent-trees.json", R"([{"path":"/moved/Smith.qvl","name":"Smith"}])");
  ASSERT_TRUE(setup(expected_identifier, {"quorvel"}));
  EXPECT_TRUE(fs::exists(dir / "org.quorvel.app" / "recent-trees.json"));
  auto data = state.app_data.lock();
  ASSERT_EQ(data->recent_list.size(), 1u);
  EXPECT_EQ(data->data_folder, dir / "org.quorvel.app");
  EXPECT_EQ(startup_message(),
            "The tree you last worked on, \u201cSmith\u201d, could not be found at /moved/Smith.qvl. It may have been "
            "moved, renamed or deleted. Open it from its new location, or choose another tree.");
}

// A file argument that is no tree: a GEDCOM file (any letter case of .ged
// or .gedcom) is kept, absolute, for the first window's import; any other
// file is the start-up message.
TEST_F(SetupApp, AGedcomFileIsKeptForTheImportAndAnotherFileIsSaid) {
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> import;
    std::optional<std::string> message;
  };
  // A relative argument is made absolute against the working directory, which is also where
  // "family.Ged" is expected.
  const std::string here = fs::current_path().string();
  // The last ending decides: "family.ged.zip" is no GEDCOM file, and neither is "ged", which has
  // no ending at all. The "." step in "/in/./Family.GEDCOM" is removed from the kept path.
  const std::vector<Case> cases{
      {{"/in/family.ged"}, "/in/family.ged", std::nullopt},
      {{"/in/./Family.GEDCOM"}, "/in/Family.GEDCOM", std::nullopt},
      {{"family.Ged"}, here + "/family.Ged", std::nullopt},
      {{"/in/notes.txt"}, std::nullopt, not_a_tree_text("/in/notes.txt")},
      {{"/in/family.ged.zip"}, std::nullopt, not_a_tree_text("/in/family.ged.zip")},
      {{"/in/ged"}, std::nullopt, not_a_tree_text("/in/ged")},
  };
  // The rows share one state, so "notes.txt" also shows that the import kept by the row before it
  // is cleared by a new setup.
  for (const auto& given : cases) {
    Args arguments{"quorvel"};
    arguments.insert(arguments.end(), given.files.begin(), given.files.end());
    ASSERT_TRUE(
        setup_app(app, StartupInputs{expected_identifier, arguments, dir / "org.quorvel.app", given.files.front()}));
    EXPECT_EQ(*state.startup_import.lock(), given.import) << given.files.front();
    EXPECT_EQ(startup_message(), given.message) << given.files.front();
  }
}

TEST_F(SetupApp, StagingFilesOfAKilledRestoreInTheFolderOfARecentTreeAreRemoved) {
  const fs::path trees = dir / "Trees";
  const fs::path dead = trees / ".restore-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.tmp";
  write_file(dead, "half a tree");
  // Shares just the ".tmp" ending with the staging file, so a clean-up that went by the ending
  // alone would wrongly delete it.
  write_file(trees / "keep.tmp", "not ours");
  // The recent list is what leads the start to this folder. The tree it names is never written, so
  // the clean-up must work even when the tree itself is gone.
  write_file(dir / "org.quorvel.app" / "recent-trees.json",
             R"([{"path":")" + (trees / "Smith.qvl").string() + R"(","name":"Smith"}])");
  ASSERT_TRUE(setup(expected_identifier, {"quorvel"}));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(trees / "keep.tmp"));
}

// Runs `write` in a child process that it kills with SIGKILL part-way
// through; gives whether the child died that way.
bool killed_while_writing(const std::function<void(std::function<void()> die)>& write) {
  const pid_t child = ::fork();
  if (child == 0) {
    // SIGKILL cannot be caught, so no destructor or clean-up runs in the child, just as when a
    // real process is killed. If `write` returns without dying, the child exits normally and the
    // parent reports false.
    write([] { ::raise(SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The names under `folder`, folders included, but the companions SQLite
// keeps beside the open tree itself.
std::vector<std::string> listing_but_the_trees_companions(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // The companions come and go with the connection, so their presence would make the listings
    // before and after differ for no reason.
    if (name != "Smith.qvl-wal" && name != "Smith.qvl-shm") names.push_back(name);
  }
  // A directory iterator gives no fixed order; sorting lets two listings be compared directly.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SetupApp, WhatKilledBackupsAndSaveAsCopiesLeftIsRemovedAtTheNextStart) {
  const fs::path trees = dir / "Trees";
  const fs::path tree = trees / "Smith.qvl";
  fs::create_directories(trees);
  { const store::TreeDocument made = backup::testing::make_tree(tree); }
  // Made before the first listing, so that the folder a backup writes into is not itself taken for
  // a leftover.
  fs::create_directories(trees / "backups");
  write_file(trees / ".notes", "the user's own hidden file");
  const auto before = listing_but_the_trees_companions(trees);

  // Called inside the child, never before the fork: an SQLite connection must not be carried into
  // a forked process. A failed open exits with status 1, which the parent sees as not killed.
  const auto open_tree = [&] {
    auto doc = store::open_tree_file(tree.string());
    if (!doc) ::_exit(1);
    return std::move(*doc);
  };
  // A manual backup and an automatic one, each killed once its archive and
  // its snapshot exist.
  const auto killed_at_the_snapshot = [](const std::function<void()>& die) {
    // `die` is captured by value because the returned hook is used after this function has ended.
    // For the other steps the hook returns no error, so the backup carries on until its snapshot.
    return [die](backup::BackupStep step) {
      if (step == backup::BackupStep::Snapshot) die();
      return std::error_code{};
    };
  };
  ASSERT_TRUE(killed_while_writing([&](auto die) {
    auto doc = open_tree();
    (void)backup::write_manual_backup(doc, tree, trees / "Smith.qvlb", false, killed_at_the_snapshot(die));
  }));
  ASSERT_TRUE(killed_while_writing([&](auto die) {
    auto doc = open_tree();
    (void)backup::run_automatic_backup(doc, tree, backup::BackupPrefs{}, "close", 1'700'000'000,
                                       killed_at_the_snapshot(die));
  }));
  // A Save As, killed while SQLite fills its copy.
  ASSERT_TRUE(killed_while_writing([&](auto die) {
    auto doc = open_tree();
    // Static because SQLite takes a plain function pointer as its handler, and a lambda that
    // captures could not be converted to one. They are set in the child alone.
    static std::function<void()> kill;
    static fs::path folder;
    kill = die;
    folder = trees;
    ::sqlite3_progress_handler(
        doc.handle(), 100,
        [](void*) {
          // SQLite calls this about every 100 steps of its virtual machine. The child dies once
          // the copy exists and has some bytes, so a partly written file stays behind.
          for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The error code form is used because the file may vanish between listing and
            // measuring, and an exception must not pass through SQLite's C code.
            std::error_code error;
            const auto size = fs::file_size(entry.path(), error);
            if (name.starts_with(".quorvel-export-") && !error && size > 0) kill();
          }
          // Zero lets SQLite go on; any other value would interrupt the statement.
          return 0;
        },
        nullptr);
    (void)store::save_copy(doc, tree, trees / "Copy.qvl", false);
  }));
  const auto left = listing_but_the_trees_companions(trees);
  // Proves that the killed writers really left files. Without this the comparison at the end could
  // pass with nothing to remove. The names are relative paths, so the file name is cut out first
  // to find those under "backups" as well.
  const auto hidden_of_ours = std::count_if(left.begin(), left.end(), [](const std::string& name) {
    const std::string file = fs::path(name).filename().string();
    return file.starts_with(".quorvel-backup-") || file.starts_with(".backup-snapshot-") ||
           file.starts_with(".quorvel-export-");
  });
  EXPECT_GE(hidden_of_ours, 4) << "an archive and a snapshot of each backup, the copy of the Save As";

  write_file(dir / "org.quorvel.app" / "recent-trees.json", R"([{"path":")" + tree.string() + R"(","name":"Smith"}])");
  ASSERT_TRUE(setup(expected_identifier, {"quorvel"}));
  // Equal to the first listing in both directions: the leftovers are gone, while the tree and the
  // user's own hidden file are kept.
  EXPECT_EQ(listing_but_the_trees_companions(trees), before);
}

TEST_F(SetupApp, ATreeThatCannotBeOpenedLeavesTheWindowEmptyWithAMessage) {
  write_file(dir / "org.quorvel.app" / "recent-trees.json", R"([{"path":"/moved/Smith.qvl","name":""}])");
  const std::string missing = (dir / "none.qvl").string();
  // The start still succeeds: a tree that cannot be opened gives a message, not an error. The
  // recent tree is lost too, but the command-line one comes first, so the message is about that.
  ASSERT_TRUE(setup(expected_identifier, {"quorvel", missing}));
  const auto message = startup_message();
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->starts_with("Could not open " + missing + ": ")) << *message;
  EXPECT_FALSE(lock_open_tree(state)) << "the first window starts without a tree";

  // Without a command-line tree the recorded name is quoted, or the path.
  ASSERT_TRUE(setup(expected_identifier, {"quorvel"}));
  // The second setup runs on the same state and replaces the first message. The recorded name is
  // empty here, so the path stands between the quotation marks.
  EXPECT_NE(startup_message()->find("\u201c/moved/Smith.qvl\u201d"), std::string::npos);
}

TEST(CloseSteps, EveryOpenTreeIsBackedUpAndCheckpointed) {
  TempDir dir;
  AppState state;
  // The start-up is not run in this test, so the data folder is set by hand.
  app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "appdata"; });
  std::vector<fs::path> trees;
  for (const char* name : {"Smith", "Jones"}) {
    // Each tree has its own folder, so the backups of one are not counted for the other.
    const fs::path path = dir / name / (std::string(name) + ".qvl");
    fs::create_directories(path.parent_path());
    app::testing::open_in_window(state, name == std::string("Smith") ? "main" : "tree-1",
                                 backup::testing::make_tree(path), path);
    trees.push_back(path);
  }
  // A second window on the Smith tree. The count of exactly one backup below shows that a shared
  // tree is handled once, not once for each window.
  state.windows.share_window_tree("main", "tree-2");
  run_close_steps(state);
  for (const auto& path : trees) {
    EXPECT_EQ(backup::testing::folder_names(path.parent_path() / "backups").size(), 1u) << path;
    std::error_code error;
    // The trees are still open, so the log file remains and must have been cut to zero length. A
    // missing file would fail here as well, because file_size gives the largest value on an error,
    // not 0.
    EXPECT_EQ(fs::file_size(path.string() + "-wal", error), 0u) << path;
  }
}

}  // namespace
}  // namespace qvl::app
