// The migration commands over the migration layer: preview, creation of a
// new tree, and import into the open tree.
#include "qvl/app/commands/exchange/migration_commands.hpp"

#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "qvl/app/commands/exchange/gedcom_import_commands.hpp"
#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/app/commands/tree_work.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/app/updates/import_usage_events.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/migrate/migrate_error.hpp"
#include "qvl/migrate/migrated_tree.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::commands {

namespace {

// The kind of "ftm_file_rejected" a preview calls for, if any.
std::optional<std::string_view> rejected_ftm_kind(const migrate::SourceKind& source) {
  // An FTM tree file gives "tree". An archive gives "backup" only when it holds FTM data and no
  // GEDCOM; with both, the GEDCOM is there to use and nothing is reported.
  if (std::holds_alternative<migrate::FtmTreeSource>(source)) return "tree";
  if (const auto* archive = std::get_if<migrate::ArchiveSource>(&source);
      archive && archive->has_ftm && !archive->has_gedcom)
    return "backup";
  return std::nullopt;
}

// The migration of the source at `path` into `tree`, failures as their text.
std::expected<migrate::MigrationResult, std::string> migrate_into(store::TreeDocument& tree, const std::string& path,
                                                                  migrate::OutsideMedia outside) {
  // Turns the migration layer's error into text, so that the lambda in migration_execute returns
  // the string error its command passes on.
  QVL_TRY_AS(result, migrate::execute_migration(tree, path, outside), migrate::fmt_migrate_error);
  return result;
}

}  // namespace

std::expected<migrate::MigrationPreview, std::string> migration_preview(std::string path) {
  QVL_TRY_AS(preview, migrate::preview_migration_summary(path), migrate::fmt_migrate_error);
  // Only a usage event depends on the kind; the preview is returned either way, and the caller
  // learns the format from it.
  if (auto kind = rejected_ftm_kind(preview.source_format))
    updates::track_event("ftm_file_rejected", json::Value{{"kind", *kind}});
  return preview;
}

std::expected<MigrationCreateResult, std::string> migration_create(std::string path, std::string dest_path,
                                                                   std::string expected_sha256,
                                                                   std::optional<bool> media_outside_folder,
                                                                   AppState& state, const AppHandle& app) {
  // Tested before the migration starts, so an unwritable folder ends the command early and is not
  // counted as a failed import.
  QVL_CHECK(ensure_folder_writable(dest_path));
  // Builds the new tree as a file at dest_path without touching the open one; the window's tree
  // changes only at install_open_tree below.
  auto report =
      migrate::create_migrated_tree(path, dest_path, expected_sha256, outside_media_choice(media_outside_folder));
  if (!report) {
    updates::track_gedcom_import_failed("new_tree", path);
    return std::unexpected(migrate::fmt_migrate_error(report.error()));
  }
  // The hold comes after the creation, when the file exists, and before the open, which needs its
  // descriptor. A failure from here on leaves the created file in place.
  QVL_TRY(hold, TreeFileHold::take(dest_path));
  QVL_TRY_AS(document, store::open_tree_file(dest_path, {.kept_descriptor = hold.descriptor()}), store_error_to_string);
  // Described while the document is still here, since the next step moves it away. The description
  // then supplies the name for the recent list, the counts for the usage event and the tree in the
  // answer.
  QVL_TRY_AS(tree, describe_new_tree(document, dest_path), store_error_to_string);
  QVL_CHECK(install_open_tree(state, app, std::move(document), dest_path));
  remember_recent_tree(state, dest_path, tree.name);
  emit_tree_changed(app);
  // A report without an import part counts as 0 errors. The event reads both tree and report, so
  // it must come before the return, which moves them into the answer.
  updates::track_gedcom_imported("new_tree", path, tree.stats.persons, tree.stats.citations,
                                 report->import ? report->import->errors.size() : 0);
  return MigrationCreateResult{std::move(tree), std::move(*report)};
}

std::expected<migrate::MigrationResult, std::string> migration_execute(std::string path,
                                                                       std::optional<bool> media_outside_folder,
                                                                       AppState& state, const AppHandle& app) {
  // With no choice given, outside_media_choice refuses media outside the folder, as it does for
  // the GEDCOM commands.
  const migrate::OutsideMedia outside = outside_media_choice(media_outside_folder);
  // The lambda borrows path and outside by reference, which holds because its result is awaited
  // here. A failed migration returns at this point, so the change is announced only after a
  // success.
  QVL_TRY(result, read_open_tree(state, [&](store::TreeDocument& tree) { return migrate_into(tree, path, outside); }));
  emit_tree_changed(app);
  return result;
}

}  // namespace qvl::app::commands
