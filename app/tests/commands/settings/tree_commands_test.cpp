// The tree document commands through their bodies on the test host: which
// window shows which tree after open, join, create and close, the summaries
// they answer, the events they send (and that failures send none and change
// nothing), and the written forms of the summary records.
#include "qvl/app/commands/settings/tree_commands.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "commands/command_test.hpp"
#include "qvl/app/commands/settings/tree_save_commands.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::tree_changed;
using Events = std::vector<host::RecordedEvent>;

// The star addresses all windows. It follows tree-changed where a command changes which tree a
// window shows.
const host::RecordedEvent windows_changed{"*", "windows-changed", "null"};

TEST(TreeRecords, WrittenForms) {
  // The counts that are not set must still be written as zeros, and the file record below has no
  // modification time, which must appear as null and not be left out.
  TreeInfo info{"/t/Smith.qvl", {}, "Smith", "unknown", true};
  info.stats.persons = 3;
  info.stats.tasks = 1;
  TreeFileInfo file{"/t/Smith.qvl", 4096, "2024-01-02T03:04:05", std::nullopt};
  const std::pair<std::string, std::string> cases[] = {
      {json::encode_compact(info),
       "{\"path\":\"/t/Smith.qvl\",\"stats\":{\"persons\":3,\"relationships\":0,\"marriages\":0,\"facts\":0,"
       "\"master_sources\":0,\"citations\":0,\"notes\":0,\"media\":0,\"places\":0,\"tasks\":1},"
       "\"name\":\"Smith\",\"tree_id\":\"unknown\",\"privatized\":true}"},
      {json::encode_compact(file),
       "{\"path\":\"/t/Smith.qvl\",\"size\":4096,\"created_at\":\"2024-01-02T03:04:05\",\"modified_at\":null}"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

class TreeCommands : public CommandTest {
 protected:
  // The path is copied out of the window's slot under its lock; it is empty when the window shows
  // no tree.
  std::optional<fs::path> stored_path(std::string_view window) {
    return *state.windows.tree_slot_for_label(window)->path.lock();
  }
  bool has_tree(std::string_view window) {
    return state.windows.tree_slot_for_label(window)->document.lock()->has_value();
  }
  std::vector<app_data::RecentTree> recent() {
    return app::testing::with_app_data(state, [](auto& data) { return data.recent_list; });
  }
};

TEST_F(TreeCommands, OpenTreeShowsTheFileAndAnnounces) {
  // The file is first made and filled through another window and then closed there. Left open, it
  // would make the later call join that window instead of opening the file.
  const fs::path path = open_scratch_tree("tree-2", "Smith");
  add_person("Anna", "Smith", "U", std::nullopt, "tree-2");
  {
    WindowScope other("tree-2");
    QVL_ASSERT_OK(close_tree(state, app));
  }

  WindowScope scope("main");
  auto info = open_tree(path.string(), state, app);
  QVL_ASSERT_OK(info);
  EXPECT_EQ(info->path, path.string());
  EXPECT_EQ(info->name, "Smith");
  EXPECT_EQ(info->stats.persons, 1);
  // Thirty-six characters is the length of a UUID written with its hyphens; the value differs from
  // tree to tree and is not compared.
  EXPECT_EQ(info->tree_id.size(), 36u);
  EXPECT_FALSE(info->privatized);
  EXPECT_EQ(events(), (Events{{"*", "tree-changed", tree_changed("\"main\"")}, windows_changed}));
  EXPECT_EQ(stored_path("main"), path);
  EXPECT_EQ(host.window_title("main"), "Smith — Quorvel");
  // front() on an empty list is undefined, so this check has to end the test.
  ASSERT_FALSE(recent().empty());
  EXPECT_EQ(recent().front().path, path.string());
  EXPECT_EQ(recent().front().name, "Smith");
  // Asking for the summary afterwards must give the very record that opening answered.
  EXPECT_EQ(*tree_info(state), *info);
}

TEST_F(TreeCommands, OpenTreeFailureKeepsTheShownTree) {
  const fs::path shown = open_scratch_tree("main", "Smith");
  const fs::path junk = dir / "junk.qvl";
  // The file exists, so the failure comes from its content and not from a missing path.
  backup::testing::write_file(junk, "not a tree at all, just text");
  WindowScope scope("main");
  auto info = open_tree(junk.string(), state, app);
  ASSERT_FALSE(info);
  EXPECT_FALSE(info.error().empty());
  EXPECT_EQ(events(), Events{});
  EXPECT_EQ(stored_path("main"), shown);
  EXPECT_EQ(tree_info(state)->name, "Smith");
  // A file that could not be opened must not enter the recent list either.
  EXPECT_TRUE(recent().empty());
}

// The checks before a window lets go of its tree are part of the run the
// person follows: on a large tree they alone take a while.
TEST_F(TreeCommands, TheChecksBeforeATreeIsReplacedAreShownWithItsBackup) {
  const fs::path smith = open_scratch_tree("main", "Smith");
  const fs::path jones = dir / "Jones.qvl";
  // Jones is only created on the disk here, so opening it replaces Smith in the window and starts
  // Smith's checks and backup.
  ASSERT_TRUE(store::create_tree(jones.string(), "Jones").has_value());
  WindowScope scope("main");
  QVL_ASSERT_OK(open_tree(jones.string(), state, app));
  const auto shown = host.shown_progress();
  // Unlike events(), the progress list is not emptied by reading it: one run now, two after the
  // refused open below.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].window, "main");
  EXPECT_EQ(shown[0].title, "Backing up \u201cSmith\u201d");
  ASSERT_FALSE(shown[0].steps.empty());
  EXPECT_EQ(shown[0].steps.front(), "Checking the tree");

  // A tree that fails its check is kept, and nothing is backed up; the
  // check ran where the person could follow it.
  exec("PRAGMA foreign_keys = OFF; INSERT INTO person_name (person_id) VALUES (999); PRAGMA foreign_keys = ON");
  auto refused = open_tree(smith.string(), state, app);
  ASSERT_FALSE(refused);
  // With foreign keys switched off, the row for person 999 could be stored without such a person.
  // The check before the window lets go of Jones finds this one violation and stops the open.
  EXPECT_EQ(refused.error(), "SQLite foreign key check failed: 1 violations");
  EXPECT_EQ(stored_path("main"), jones);
  const auto after = host.shown_progress();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].title, "Backing up \u201cJones\u201d");
  // The run was titled as a backup but got no further than its check; any other step here would
  // mean that copying had begun.
  for (const std::string& step : after[1].steps) EXPECT_EQ(step, "Checking the tree");
}

TEST_F(TreeCommands, OpenTreeJoinsTheWindowThatShowsTheFile) {
  const fs::path smith = open_scratch_tree("main", "Smith");
  open_scratch_tree("tree-2", "Jones");
  {
    WindowScope scope("tree-2");
    auto info = open_tree(smith.string(), state, app);
    QVL_ASSERT_OK(info);
    EXPECT_EQ(info->name, "Smith");
    // Joining changes what both windows are told: the event names each window that now shares the
    // tree.
    EXPECT_EQ(events(), (Events{{"*", "tree-changed", tree_changed("\"main\",\"tree-2\"")}, windows_changed}));
    EXPECT_EQ(state.windows.windows_sharing_tree("tree-2"), (std::vector<std::string>{"main", "tree-2"}));
    EXPECT_EQ(host.window_title("main"), "Smith — Quorvel");
    EXPECT_EQ(host.window_title("tree-2"), "Smith — Quorvel");

    // Asking again from a window that shares the slot changes nothing.
    auto again = open_tree(smith.string(), state, app);
    QVL_ASSERT_OK(again);
    // The second call answers the same summary but sends no event, because the window already
    // shares this slot with another.
    EXPECT_EQ(*again, *info);
    EXPECT_EQ(events(), Events{});
  }
  // A change in one window is seen in the other: they hold one connection.
  add_person("Anna", "Smith", "U", std::nullopt, "tree-2");
  WindowScope scope("main");
  EXPECT_EQ(tree_info(state)->stats.persons, 1);
}

// With no other window on the file there is nothing to join, so the tree is opened anew and
// announced, unlike the repeated call from a shared window.
TEST_F(TreeCommands, OpenTreeOfTheSameFileAloneReopensIt) {
  const fs::path smith = open_scratch_tree("main", "Smith");
  WindowScope scope("main");
  auto info = open_tree(smith.string(), state, app);
  QVL_ASSERT_OK(info);
  EXPECT_EQ(events(), (Events{{"*", "tree-changed", tree_changed("\"main\"")}, windows_changed}));
  EXPECT_EQ(state.windows.windows_sharing_tree("main"), std::vector<std::string>{"main"});
}

TEST_F(TreeCommands, NewTreeNamesAndCreates) {
  struct Case {
    const char* file;
    std::optional<std::string> name;
    const char* expected;
  };
  // Without a name the file's stem is used, and only the last extension goes: a.b.qvl gives "a.b".
  // A name that is just ".qvl" counts as all stem. An empty name that was given is kept as empty
  // and not replaced by the stem.
  const Case cases[] = {
      {"Smith.qvl", std::nullopt, "Smith"},
      {"sub/a.b.qvl", std::nullopt, "a.b"},  // a missing folder is created
      {".qvl", std::nullopt, ".qvl"},
      {"Named.qvl", std::string(""), ""},
  };
  WindowScope scope("main");
  // Every round replaces the tree of the round before in the same window, so each one must
  // announce itself afresh.
  for (const auto& c : cases) {
    auto info = new_tree((dir / c.file).string(), c.name, state, app);
    QVL_ASSERT_OK(info);
    EXPECT_EQ(info->name, c.expected) << c.file;
    EXPECT_EQ(info->stats, store::TreeCounts{}) << c.file;
    EXPECT_EQ(stored_path("main"), dir / c.file) << c.file;
    EXPECT_EQ(events(), (Events{{"*", "tree-changed", tree_changed("\"main\"")}, windows_changed})) << c.file;
  }
  EXPECT_EQ(recent().size(), 4u);
}

TEST_F(TreeCommands, NewTreeOnAnExistingFileChangesNothing) {
  const fs::path smith = open_scratch_tree("main", "Smith");
  WindowScope scope("main");
  auto info = new_tree(smith.string(), std::nullopt, state, app);
  ASSERT_FALSE(info);
  // Only the beginning is compared; what follows is the underlying reason, printed if the check
  // fails.
  EXPECT_TRUE(info.error().starts_with("cannot create '" + smith.string() + "'; choose a new path: ")) << info.error();
  EXPECT_EQ(events(), Events{});
  EXPECT_EQ(stored_path("main"), smith);
  EXPECT_TRUE(recent().empty());
}

TEST_F(TreeCommands, NewTreeInAnUnwritableFolderAnswersTheWriteTest) {
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Some accounts, such as root, may write regardless of the mode bits. The failure cannot be
  // provoked there, so the test is skipped.
  if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "running with privileges that ignore permissions";
  WindowScope scope("main");
  auto info = new_tree((locked / "Smith.qvl").string(), std::nullopt, state, app);
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error(), "Cannot save in " + locked.string() + ": Permission denied (os error 13)");
  // The refusal must not leave an empty or half-made tree behind.
  EXPECT_FALSE(fs::exists(locked / "Smith.qvl"));
  EXPECT_EQ(events(), Events{});
}

// Whatever the umask, a new tree, its companions, a copy of it and every
// folder made for them are the user's alone.
TEST_F(TreeCommands, NewTreesCopiesAndTheFoldersMadeForThemArePrivateUnderAnyUmask) {
  // The mask keeps the permission bits and drops the file type, so that the result compares with
  // 0600 or 0700.
  auto mode_of = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  // In write-ahead mode SQLite keeps these two files beside an open database, and they hold tree
  // data as well.
  const auto companions = [](const fs::path& tree) {
    return std::vector<fs::path>{tree, fs::path(tree.string() + "-wal"), fs::path(tree.string() + "-shm")};
  };
  // A umask of zero takes no bits away, so a file created with wider rights would show them. It
  // applies to the whole process, which is why it is put back before the first ASSERT can leave
  // the test.
  const mode_t umask_before = ::umask(0);
  WindowScope scope("main");
  const fs::path made = dir / "new" / "deep" / "Smith.qvl";
  auto info = new_tree(made.string(), std::nullopt, state, app);
  std::vector<mode_t> made_modes;
  // The modes are read now, while the new tree is open: saving under another name moves the window
  // to the copy, and SQLite removes the companions when the last connection closes.
  if (info)
    for (const fs::path& file : companions(made)) made_modes.push_back(mode_of(file));
  const fs::path copy = dir / "copies" / "a" / "Copy.qvl";
  // A failed creation is turned into an error here instead of an early return, so that the umask
  // is restored in any case.
  auto copied = info ? save_tree_as(copy.string(), state, app) : std::unexpected(std::string("no tree"));
  ::umask(umask_before);
  ASSERT_TRUE(info) << info.error();
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(made_modes, std::vector<mode_t>(3, 0600));
  for (const fs::path& file : companions(copy)) EXPECT_EQ(mode_of(file), 0600u) << file;
  // Each folder made on the way is checked, not only the innermost one that holds the file.
  for (const fs::path& folder : {dir / "new", dir / "new" / "deep", dir / "copies", dir / "copies" / "a"})
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
}

// Events are kept in a list instead of being sent, in the order they arrive.
class RecordingClient : public updates::UsageClient {
 public:
  void send(updates::UsageEvent event) override { sent.push_back(std::move(event)); }
  std::vector<updates::UsageEvent> sent;
};

TEST_F(TreeCommands, NewTreeRecordsTheUsageEventWhileSharing) {
  // The test shares ownership, so the recorded events can still be read after the client has been
  // unregistered.
  auto client = std::make_shared<RecordingClient>();
  updates::register_usage_client("A-EU-0000000001", client);
  WindowScope scope("main");
  // The first tree is made without consent and must leave no event; only the second may. The last
  // switch and the empty registration undo the process-wide settings for later tests.
  updates::set_consent(false, false);
  QVL_ASSERT_OK(new_tree((dir / "Quiet.qvl").string(), std::nullopt, state, app));
  updates::set_consent(true, false);
  QVL_ASSERT_OK(new_tree((dir / "Shared.qvl").string(), std::nullopt, state, app));
  updates::set_consent(false, false);
  updates::register_usage_client("", nullptr);
  // The single event carries empty properties, so neither the tree's name nor its path is passed
  // on.
  EXPECT_EQ(client->sent, (std::vector<updates::UsageEvent>{{"tree_created", "{}"}}));
}

TEST_F(TreeCommands, CloseTreeEmptiesOrLeavesTheSlot) {
  const fs::path smith = open_scratch_tree("main", "Smith");
  // Both windows now use one slot, so closing in tree-2 can only mean leaving it.
  state.windows.share_window_tree("main", "tree-2");
  {
    WindowScope scope("tree-2");
    QVL_ASSERT_OK(close_tree(state, app));  // shared: the other window keeps the tree
  }
  EXPECT_TRUE(has_tree("main"));
  EXPECT_FALSE(has_tree("tree-2"));
  EXPECT_EQ(stored_path("main"), smith);
  {
    WindowScope scope("main");
    QVL_ASSERT_OK(close_tree(state, app));  // alone: closed
    QVL_ASSERT_OK(close_tree(state, app));  // nothing open: still a success
  }
  EXPECT_FALSE(has_tree("main"));
  EXPECT_EQ(stored_path("main"), std::nullopt);
  EXPECT_EQ(events(), Events{});  // its handler announces, not the body
}

TEST_F(TreeCommands, OpeningAndClosingAnUnchangedTreeMakesNoNewBackup) {
  app::testing::with_app_data(state, [&](auto& data) { data.data_folder = dir / "appdata"; });
  // The error code keeps a missing backups folder from throwing; it simply counts as zero.
  const auto backups = [&] {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = fs::directory_iterator(dir / "backups", error); !error && it != fs::directory_iterator(); ++it)
      ++count;
    return count;
  };
  // The path is noted before the close, which empties the window's slot.
  const std::string path = tree_path().string();
  WindowScope scope("main");
  // A tree last written long ago: an open that stamped it anew would make
  // it differ from its backup.
  exec("UPDATE qvl_metadata SET value = '2001-01-01T00:00:00' WHERE key = 'modified_at'");
  QVL_ASSERT_OK(close_tree(state, app));
  // The first close after the edit makes the one backup that the later rounds are measured
  // against.
  ASSERT_EQ(backups(), 1u);

  // Two rounds show that neither opening nor closing alters the tree's content; otherwise each
  // close would find a difference and add a backup.
  for (int round = 0; round < 2; ++round) {
    QVL_ASSERT_OK(open_tree(path, state, app));
    QVL_ASSERT_OK(close_tree(state, app));
    EXPECT_EQ(backups(), 1u) << "round " << round;
  }

  // An edit is a change: one backup more.
  QVL_ASSERT_OK(open_tree(path, state, app));
  add_person("Anna", "Smith");
  QVL_ASSERT_OK(close_tree(state, app));
  EXPECT_EQ(backups(), 2u);
}

TEST_F(TreeCommands, SetPrivatizedSwitchesAndAnnounces) {
  open_scratch_tree("main", "Smith");
  WindowScope scope("main");
  // True comes twice on purpose: repeating the current setting still succeeds and announces, and
  // false then turns it off.
  for (bool on : {true, true, false}) {
    auto now = set_privatized(on, state, app);
    QVL_ASSERT_OK(now);
    EXPECT_EQ(*now, on);
    EXPECT_EQ(tree_info(state)->privatized, on);
    // Only the content shown has changed, not which tree the window holds, so windows-changed is
    // not sent.
    EXPECT_EQ(events(), (Events{{"*", "tree-changed", tree_changed("\"main\"")}}));
  }
}

TEST_F(TreeCommands, SaveTreeStampsTheTree) {
  open_scratch_tree("main", "Smith");
  WindowScope scope("main");
  QVL_ASSERT_OK(save_tree(state));
  // Saving leaves what the windows show as it is and therefore sends no event.
  EXPECT_EQ(events(), Events{});
}

TEST_F(TreeCommands, FrameFailuresChangeNothing) {
  // "tree-2" shows no tree; "main" is poisoned.
  open_scratch_tree("main", "Smith");
  // A poisoned lock stands for one whose holder failed; the commands must answer with an error and
  // not touch the tree behind it.
  app::testing::poison(state.windows.tree_slot_for_label("main")->document);
  struct Case {
    const char* window;
    const char* text;
  };
  // The same three commands meet both failures, and each must pass on the text of the failed lock
  // or missing tree unchanged.
  for (const Case c : {Case{"tree-2", "no tree is open"}, Case{"main", "state poisoned"}}) {
    WindowScope scope(c.window);
    EXPECT_EQ(tree_info(state).error(), c.text);
    EXPECT_EQ(save_tree(state).error(), c.text);
    EXPECT_EQ(set_privatized(true, state, app).error(), c.text);
  }
  WindowScope scope("main");
  // Closing is tried on the poisoned window only, since a window without a tree closes
  // successfully.
  EXPECT_EQ(close_tree(state, app).error(), "state poisoned");
  EXPECT_EQ(events(), Events{});
}

}  // namespace
}  // namespace qvl::app::commands
