// Window labels, the per-thread scope and the registry of window label to
// tree slot: which window a command acts on, shared slots, their reuse, and
// the walks that lock slots.
#include "qvl/app/shell/window_registry.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "backup/backup_test_support.hpp"
#include "qvl/app/shell/window_labels.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;
using backup::testing::TempDir;

TEST(WindowLabels, NumbersAndOrder) {
  struct Case {
    const char* label;
    bool not_main;
    std::optional<std::uint32_t> number;
  };
  // The number is what follows any repeated "tree-" prefix, which may also be missing, so
  // "tree-tree-3" gives 3 and "7" gives 7. A plus sign is accepted; a minus sign or a trailing
  // space voids the number. 4294967295 is the largest 32-bit value, and one more gives no number
  // instead of wrapping round.
  const Case cases[] = {
      {"main", false, std::nullopt},
      {"tree-12", true, 12},
      {"tree-tree-3", true, 3},
      {"tree-+5", true, 5},
      {"tree-", true, std::nullopt},
      {"tree-x", true, std::nullopt},
      {"7", true, 7},
      {"tree-007", true, 7},
      {"tree-4294967295", true, 4294967295u},
      {"tree-4294967296", true, std::nullopt},
      {"tree-+", true, std::nullopt},
      {"tree--1", true, std::nullopt},
      {"main2", true, std::nullopt},
      {"tree-1 ", true, std::nullopt},
  };
  // The key also keeps the label as written, so "7" and "tree-007" stay distinct although both
  // have the number 7.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_window_label(c.label), (WindowLabelKey{c.not_main, c.number, c.label})) << c.label;
  }

  // The order is main, then numbered labels by value, then those without a number. Equal numbers
  // fall back to byte order, which puts tree-02 before tree-2.
  std::vector<std::string> labels = {"tree-10", "main", "tree-2", "tree-x", "tree-", "tree-02"};
  std::vector<std::string> bytes = labels;
  sort_window_labels(labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"main", "tree-02", "tree-2", "tree-10", "tree-", "tree-x"}));
  // The same labels in plain byte order, for contrast: tree-10 comes before tree-2 there.
  std::sort(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes, (std::vector<std::string>{"main", "tree-", "tree-02", "tree-10", "tree-2", "tree-x"}));
}

TEST(WindowScope, NestsPerThread) {
  EXPECT_EQ(window_scope_label(), std::nullopt);
  {
    WindowScope outer("tree-1");
    {
      WindowScope inner("tree-2");
      EXPECT_EQ(window_scope_label(), "tree-2");
      // The starting text makes the check below meaningful: an empty value can only have been
      // stored by the thread.
      std::optional<std::string> other_thread = "unset";
      // Joining at once makes the result ready to read and keeps the captured reference valid for
      // the thread's whole life.
      std::thread([&] { other_thread = window_scope_label(); }).join();
      EXPECT_EQ(other_thread, std::nullopt);
    }
    // Leaving the inner scope brings back the outer label rather than clearing it.
    EXPECT_EQ(window_scope_label(), "tree-1");
  }
  EXPECT_EQ(window_scope_label(), std::nullopt);
}

// Three sources are asked in turn: the scope of the calling thread, then the window remembered as
// active, then "main".
TEST(WindowRegistry, TheCallingWindow) {
  WindowRegistry registry;
  EXPECT_EQ(registry.current_window_label(), "main");
  registry.remember_active_window("tree-3");
  EXPECT_EQ(registry.current_window_label(), "tree-3");
  {
    WindowScope scope("tree-7");
    EXPECT_EQ(registry.current_window_label(), "tree-7");
  }
  // Unregistering also forgets the active window, even though tree-3 was never given a slot.
  registry.unregister_window("tree-3");
  EXPECT_EQ(registry.current_window_label(), "main");
  // Neither remembering a window nor asking for the current one registers a label.
  EXPECT_EQ(registry.registered_window_labels(), std::vector<std::string>{});
}

TEST(WindowRegistry, NewLabelsSkipRegisteredOnesAndAreNotReused) {
  WindowRegistry registry;
  // Asking for the slot of an unknown label registers that label, so this lookup is not a mere
  // read.
  registry.tree_slot_for_label("tree-1");
  registry.share_window_tree("tree-1", "tree-2");
  EXPECT_EQ(registry.next_tree_window_label(), "tree-3");
  registry.tree_slot_for_label("tree-3");
  registry.unregister_window("tree-3");
  // tree-3 is no longer registered, yet the count goes on to 4: a label once used is not handed
  // out again.
  EXPECT_EQ(registry.next_tree_window_label(), "tree-4");
  registry.tree_slot_for_label("main");
  registry.tree_slot_for_label("tree-10");
  EXPECT_EQ(registry.registered_window_labels(), (std::vector<std::string>{"main", "tree-1", "tree-2", "tree-10"}));
}

// Member order matters here: the registry reference needs the state constructed before it, and the
// temporary folder, declared first, is destroyed last, after the state that holds the open
// documents.
class RegistryWithTrees : public ::testing::Test {
 protected:
  // Opens a new tree in the window's slot.
  void open(std::string_view label, const std::string& name) {
    auto doc = store::create_tree((dir / (name + ".qvl")).string(), name);
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(doc);
    testing::open_in_window(state, label, std::move(*doc), dir / (name + ".qvl"));
  }
  // The lock is held just for this expression, so callers can go on to registry calls that lock
  // the slot themselves.
  bool has_tree(const std::shared_ptr<TreeSlot>& slot) { return slot->document.lock()->has_value(); }

  TempDir dir;
  AppState state;
  WindowRegistry& registry = state.windows;
};

TEST_F(RegistryWithTrees, SharedSlotsAndTheirReuse) {
  open("main", "Smith");
  registry.share_window_tree("main", "tree-1");
  // Holding the pointer lets the test look into the slot after its windows are gone, and tell by
  // identity whether the same slot is handed out again.
  auto shared = registry.tree_slot_for_label("main");
  EXPECT_EQ(registry.tree_slot_for_label("tree-1"), shared);
  EXPECT_EQ(registry.windows_sharing_tree("tree-1"), (std::vector<std::string>{"main", "tree-1"}));
  // An unregistered label is reported as sharing with itself alone, not as an empty list.
  EXPECT_EQ(registry.windows_sharing_tree("tree-9"), std::vector<std::string>{"tree-9"});

  // Closing one of two windows leaves the tree open for the other.
  registry.unregister_window("main");
  EXPECT_TRUE(has_tree(shared));
  EXPECT_EQ(registry.windows_sharing_tree("tree-1"), std::vector<std::string>{"tree-1"});
  EXPECT_FALSE(registry.detach_window_tree("tree-1"));  // alone: nothing changes
  EXPECT_EQ(registry.tree_slot_for_label("tree-1"), shared);

  // Closing the last one drops the tree and frees the slot for the next label.
  registry.unregister_window("tree-1");
  EXPECT_FALSE(has_tree(shared));
  EXPECT_FALSE(shared->path.lock()->has_value());
  EXPECT_EQ(registry.tree_slot_for_label("tree-5"), shared);

  // Detaching a sharing window gives it a slot of its own: the free one first.
  registry.share_window_tree("tree-5", "tree-6");
  // The first slot is in use by tree-5 and tree-6, so this label gets a new one; unregistering it
  // right away leaves exactly that slot free for the detach.
  auto spare = registry.tree_slot_for_label("spare");
  registry.unregister_window("spare");
  EXPECT_TRUE(registry.detach_window_tree("tree-6"));
  EXPECT_EQ(registry.tree_slot_for_label("tree-6"), spare);
  EXPECT_EQ(registry.tree_slot_for_label("tree-5"), shared);

  // A target that leaves its own slot for another's frees it.
  registry.share_window_tree("tree-5", "tree-6");
  // tree-6 was the only window on the spare slot, so moving it back to the shared one made the
  // spare available, and the next new label receives it.
  EXPECT_EQ(registry.tree_slot_for_label("tree-7"), spare);
}

TEST_F(RegistryWithTrees, APoisonedSlotKeepsItsContentWhenFreed) {
  open("main", "Smith");
  auto slot = registry.tree_slot_for_label("main");
  // Only the document's lock is poisoned. The two parts of a slot are cleared separately, so the
  // path behind its healthy lock still goes while the document stays.
  testing::poison(slot->document);
  registry.unregister_window("main");
  // A poisoned lock can still be taken and its content read, which is what makes this check
  // possible.
  EXPECT_TRUE(slot->document.lock()->has_value());
  EXPECT_FALSE(slot->path.lock()->has_value());
}

TEST_F(RegistryWithTrees, WindowsByTreePathAndOneWindowPerOpenTree) {
  open("tree-2", "Smith");
  registry.share_window_tree("tree-2", "tree-10");
  registry.share_window_tree("tree-2", "main");
  open("tree-3", "Jones");
  registry.tree_slot_for_label("tree-4");  // no tree
  open("tree-5", "Brown");
  testing::poison(registry.tree_slot_for_label("tree-5")->document);

  // Smith is open in main, tree-2 and tree-10, and main stands for them as the first in label
  // order. tree-4 has no tree and tree-5 has a poisoned document, so neither is listed.
  EXPECT_EQ(registry.window_per_open_tree(), (std::vector<std::string>{"main", "tree-3"}));

  const fs::path smith = dir / "Smith.qvl";
  EXPECT_EQ(registry.window_with_tree_path(smith, "tree-3"), "main");
  // The paths are matched by the place they name, so an extra "." does not hide the open tree.
  EXPECT_EQ(registry.window_with_tree_path(dir / "." / "Smith.qvl", "tree-4"), "main");
  // Never the excluded window nor one sharing its slot.
  EXPECT_EQ(registry.window_with_tree_path(smith, "tree-10"), std::nullopt);
  EXPECT_EQ(registry.window_with_tree_path(dir / "smith.qvl", "tree-4"), std::nullopt);  // case-sensitive
  // Jones is still open in tree-3, but a slot whose path lock is poisoned is passed over, so the
  // search finds no window instead of failing.
  testing::poison(registry.tree_slot_for_label("tree-3")->path);
  EXPECT_EQ(registry.window_with_tree_path(dir / "Jones.qvl", "main"), std::nullopt);
}

}  // namespace
}  // namespace qvl::app
