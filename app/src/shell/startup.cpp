// The setup hook and the close steps of the application.
#include "qvl/app/shell/startup.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <system_error>
#include <utility>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/backup/auto_backup.hpp"
#include "qvl/app/backup/backup_prefs.hpp"
#include "qvl/app/backup/policy.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/shell/app_config.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_labels.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/updates/crash_reports.hpp"
#include "qvl/app/updates/update_flow.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/staging_journal.hpp"

namespace qvl::app {

namespace {

namespace fs = std::filesystem;

// The staging journal's folder in the app-data folder.
constexpr std::string_view staging_journal_folder = "staging";

// The extension of a file argument's name in lower case; empty without one.
std::string lower_extension(std::string_view argument) {
  const auto dot = argument.rfind('.');
  const auto slash = argument.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string extension(argument.substr(dot + 1));
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension;
}

bool is_tree_extension(std::string_view argument) {
  const std::string extension = lower_extension(argument);
  return extension == "qvl" || extension == "vtlo";
}

// Opens the tree in the first window through the command road, as a page
// would; gives the command's error text when it fails.
std::optional<std::string> open_startup_tree(const commands::AppHandle& app, const std::string& path) {
  json::Writer args;
  args.begin_object();
  args.key("path");
  args.value(path);
  args.end_object();
  std::optional<commands::CommandAnswer> answer;
  commands::CommandCall call{
      "open_tree",
      std::string(main_window_label),
      {args.take(), std::nullopt},
      commands::CommandResponder([&](commands::CommandAnswer given) { answer = std::move(given); })};
  commands::invoke_handler(std::move(call), app);
  if (answer && answer->kind == commands::CommandAnswer::Kind::Error) return answer->body;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> command_line_tree(std::span<const std::string> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (is_tree_extension(arguments[i])) return arguments[i];
  }
  return std::nullopt;
}

StartupTreeChoice startup_tree_choice(const std::optional<std::string>& command_line_path,
                                      const app_data::AppDataState& data) {
  if (command_line_path) return {StartupTreeChoice::Kind::Open, *command_line_path, {}};
  if (data.launch_prefs.reopen_last_tree && !data.recent_list.empty()) {
    const auto& last = data.recent_list.front();
    std::error_code error;
    if (fs::is_regular_file(last.path, error)) return {StartupTreeChoice::Kind::Open, last.path, {}};
    return {StartupTreeChoice::Kind::Missing, last.path, last.name};
  }
  return {};
}

namespace {

// A restore, backup, export or Save As killed half-way leaves its staging
// files: those no running writer holds are removed wherever they lie, as
// the staging journal names them with the media copied for them; and, for
// the runs of builds that kept no journal, from the temporary folder (where
// backups are checked), from the folders of the recent trees (where
// restores land, snapshots and copies are made) and from their backup
// folders (where automatic backups are written).
void sweep_staging_left_by_killed_writers(AppState& state, const std::optional<fs::path>& journal) {
  if (journal) store::sweep_staging_journal(*journal);
  std::vector<fs::path> folders{backup::system_temp_folder()};
  {
    auto data = state.app_data.lock();
    if (data.poisoned()) return;
    const backup::BackupPrefs prefs = backup::read_backup_prefs(data->user_prefs);
    for (const auto& recent : data->recent_list) {
      folders.push_back(backup::parent_or_current(recent.path));
      folders.push_back(backup::resolve_backup_folder(recent.path, prefs));
    }
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const fs::path& folder : folders) backup::sweep_unheld_staged_files(folder);
}

}  // namespace

bool is_gedcom_file_name(std::string_view argument) {
  const std::string extension = lower_extension(argument);
  return extension == "ged" || extension == "gedcom";
}

std::string not_a_tree_text(std::string_view path) {
  return fmt::format(
      "{} is not a Quorvel tree: Quorvel opens .qvl and .vtlo files. To bring a GEDCOM file in, open or create a "
      "tree, then use Import a tree in Migration.",
      path);
}

std::expected<void, std::string> setup_app(const commands::AppHandle& app, const StartupInputs& inputs) {
  if (inputs.identifier != expected_identifier) {
    return std::unexpected(fmt::format("{} was built with the identifier {}, expected {}", product_name,
                                       inputs.identifier, expected_identifier));
  }
  AppState& state = app.state;
  std::optional<fs::path> journal;
  if (inputs.data_folder) {
    app_data::migrate_legacy_app_data(*inputs.data_folder);
    auto loaded = app_data::load_app_data_files(*inputs.data_folder);
    auto data = state.app_data.lock();
    if (data.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    *data = std::move(loaded);
    // Without its folder the writers note nothing and run as before.
    if (!app_data::create_private_folders(*inputs.data_folder / staging_journal_folder)) {
      journal = *inputs.data_folder / staging_journal_folder;
      store::record_staging_in(*journal);
    }
  }

  sweep_staging_left_by_killed_writers(state, journal);

  const auto command_line_path = command_line_tree(inputs.arguments);
  StartupTreeChoice choice;
  app_data::LaunchPreferences launch;
  app_data::UserPreferences user;
  {
    auto data = state.app_data.lock();
    if (data.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    choice = startup_tree_choice(command_line_path, *data);
    launch = data->launch_prefs;
    user = data->user_prefs;
  }
  if (launch.check_for_updates) updates::start_background_update_check(app);
  updates::set_consent(launch.share_usage_statistics, launch.send_crash_reports);
  // What an earlier run could not send as it died goes now, consent read.
  updates::send_pending_crash_reports();
  updates::track_app_started(user);

  std::optional<std::string> message;
  switch (choice.kind) {
    case StartupTreeChoice::Kind::Nothing: break;
    case StartupTreeChoice::Kind::Open:
      if (auto failure = open_startup_tree(app, choice.path)) {
        message = command_line_path ? fmt::format("Could not open {}: {}", choice.path, *failure)
                                    : fmt::format("The tree you last worked on could not be reopened ({}): {}",
                                                  choice.path, *failure);
      }
      break;
    case StartupTreeChoice::Kind::Missing:
      message = fmt::format(
          "The tree you last worked on, \u201c{}\u201d, could not be found at {}. It may have been moved, renamed or "
          "deleted. Open it from its new location, or choose another tree.",
          choice.name.empty() ? choice.path : choice.name, choice.path);
      break;
  }
  // A GEDCOM file opens the import, which reads it into a new tree; any
  // other file is said.
  std::optional<std::string> import;
  if (!command_line_path && inputs.other_file) {
    if (is_gedcom_file_name(*inputs.other_file))
      import = std::filesystem::absolute(*inputs.other_file).lexically_normal().string();
    else
      message = not_a_tree_text(*inputs.other_file);
  }
  // Whoever started the program with a file from a terminal reads there why
  // it did not open.
  if ((command_line_path || inputs.other_file) && message) std::cerr << *message << '\n';
  {
    auto startup_import = state.startup_import.lock();
    if (startup_import.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    *startup_import = std::move(import);
  }
  auto startup_error = state.startup_error.lock();
  if (startup_error.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  *startup_error = std::move(message);
  return {};
}

void run_close_steps(AppState& state, host::Host* host) {
  backup::auto_backup_open_trees_at_exit(state, {}, host);
  for (const auto& label : state.windows.window_per_open_tree()) {
    WindowScope scope(label);
    TreeGuard tree = lock_window_tree(state.tree);
    if (tree.poisoned() || !tree->has_value()) continue;
    // A failed checkpoint leaves the log beside the tree; SQLite replays it
    // at the next open, so nothing is lost.
    (void)store::checkpoint_wal(**tree);
  }
}

}  // namespace qvl::app
