// The window operations around a window's tree.
#include "qvl/app/shell/windows.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "qvl/app/backup/policy.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/window_records.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/shell/window_title.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app {

std::expected<void, std::string> open_tree_window(const commands::AppHandle& app, std::string_view label) {
  std::string title;
  std::optional<std::filesystem::path> path;
  {
    // The title is made while the new window's tree is held, and the lock
    // is let go before the host is asked for the window.
    WindowScope scope(label);
    {
      TreeGuard tree = lock_window_tree(app.state.tree);
      title = tree.poisoned() ? std::string(fallback_window_title) : window_title(*tree ? &**tree : nullptr);
    }
    if (auto held = copy_window_tree_path(app.state)) path = *held;
  }
  host::WindowRequest request;
  request.label = std::string(label);
  request.title = title;
  auto created = app.host.create_window(request);
  if (!created) return std::unexpected(fmt::format("Could not open a new window: {}", created.error()));
  const std::string labels[] = {std::string(label)};
  show_window_titles(app, app.state.titles.set(labels, title, path));
  return {};
}

std::expected<void, std::string> open_empty_window(const commands::AppHandle& app) {
  const std::string label = app.state.windows.next_tree_window_label();
  (void)app.state.windows.tree_slot_for_label(label);
  if (auto opened = open_tree_window(app, label); !opened) {
    app.state.windows.unregister_window(label);
    return opened;
  }
  emit_windows_changed(app);
  return {};
}

void emit_windows_changed(const commands::AppHandle& app) { app.host.emit_all("windows-changed", "null"); }

namespace {

// A test's seam: QUORVEL_CLOSE_BACKUP_STEP_DELAY_MS holds each write step of
// a close backup that many milliseconds, so a test of a small tree sees what
// letting go of a large one shows.
backup::BackupFaults close_backup_delay() {
  const char* given = std::getenv("QUORVEL_CLOSE_BACKUP_STEP_DELAY_MS");
  const int delay = given ? std::atoi(given) : 0;
  if (delay <= 0) return {};
  return [delay](backup::BackupStep) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return std::error_code{};
  };
}

// The step a backup phase is shown as.
std::string_view backup_phase_text(backup::BackupPhase phase) {
  using backup::BackupPhase;
  switch (phase) {
    case BackupPhase::CheckingTree: return "Checking the tree";
    case BackupPhase::CopyingTree: return "Copying the tree";
    case BackupPhase::Compressing: return "Compressing";
    case BackupPhase::AddingMedia: return "Adding media files";
    case BackupPhase::CheckingBackup: return "Checking the backup";
    case BackupPhase::CheckingEarlierBackups: return "Checking earlier backups";
  }
  return {};
}

// What runs before the backup, shown in the same run; its failure keeps the
// tree and skips the backup.
using StepsBefore = std::function<std::expected<void, store::StoreError>(const backup::BackupProgress&)>;

// The backup may run on a thread of the host's, which takes the window's
// scope there; the tree stays held by the caller's thread throughout.
std::expected<void, store::StoreError> run_closing_steps(std::string_view label, AppState& state,
                                                         store::TreeDocument& tree, host::Host* host,
                                                         const backup::BackupFaults& faults,
                                                         const StepsBefore& before) {
  const backup::BackupFaults& used = faults ? faults : close_backup_delay();
  std::expected<void, store::StoreError> outcome;
  const auto steps = [&](const backup::BackupProgress& progress) {
    WindowScope scope(label);
    if (before) outcome = before(progress);
    if (outcome) backup::auto_backup_on_close(state, tree, used, progress);
  };
  if (!host) {
    steps({});
    return outcome;
  }
  host->run_showing_progress(
      label, fmt::format("Backing up \u201c{}\u201d", tree_title_name(tree)), [&](const host::ProgressReport& report) {
        steps([&report](backup::BackupPhase phase, double done) { report(backup_phase_text(phase), done); });
      });
  return outcome;
}

}  // namespace

void back_up_closing_tree(std::string_view label, AppState& state, store::TreeDocument& tree, host::Host* host,
                          const backup::BackupFaults& faults) {
  (void)run_closing_steps(label, state, tree, host, faults, {});
}

std::expected<void, store::StoreError> check_and_back_up_closing_tree(std::string_view label, AppState& state,
                                                                      store::TreeDocument& tree, host::Host* host) {
  return run_closing_steps(label, state, tree, host, {},
                           [&tree](const backup::BackupProgress& progress) -> std::expected<void, store::StoreError> {
                             if (auto done = store::checkpoint_wal(tree); !done) return done;
                             store::CheckProgress checking;
                             if (progress)
                               checking = [&progress](double done) {
                                 progress(backup::BackupPhase::CheckingTree, done);
                               };
                             return store::check_integrity(tree, checking);
                           });
}

void close_backup_for_window(std::string_view label, AppState& state, const backup::BackupFaults& faults,
                             host::Host* host) {
  WindowScope scope(label);
  TreeGuard tree = lock_window_tree(state.tree);
  if (tree.poisoned() || !tree->has_value()) return;
  back_up_closing_tree(label, state, **tree, host, faults);
}

void window_closed(const commands::AppHandle& app, std::string_view label) {
  AppState& state = app.state;
  if (state.windows.windows_sharing_tree(label).size() < 2) {
    close_backup_for_window(label, state, {}, &app.host);
    WindowScope scope(label);
    TreeGuard tree = lock_window_tree(state.tree);
    // The window is gone whatever the checkpoint gives; a log left behind
    // is replayed at the next open.
    if (!tree.poisoned() && tree->has_value()) (void)store::checkpoint_wal(**tree);
  }
  state.windows.unregister_window(label);
  show_window_titles(app, state.titles.forget(label));
  emit_windows_changed(app);
}

}  // namespace qvl::app
