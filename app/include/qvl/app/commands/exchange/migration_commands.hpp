// The commands of the Migration workspace: inspect a source (a GEDCOM file,
// a ZIP archive holding one, or a Family Tree Maker file, recognised and
// refused with guidance), build a new tree from a previewed source and
// show it in the calling window, or import a source into the tree the
// window shows. A new tree is built and verified aside, without holding any
// tree; the window's tree is taken only to install the result.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/exchange/migration_records.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/migrate/migration_preview.hpp"

namespace qvl::app::commands {

//! What the source at `path` is and holds; records "ftm_file_rejected"
//! for a Family Tree Maker tree file ("tree") or an archive that holds one
//! and no GEDCOM file ("backup"). Fails with the migration error's text.
[[nodiscard]] std::expected<migrate::MigrationPreview, std::string> migration_preview(std::string path);

//! Builds a new tree at `dest_path` from the source at `path`, whose
//! preview showed `expected_sha256`, opens it in the calling window in
//! place of its tree, records it as recent, announces "tree-changed" and
//! records "gedcom_imported". Fails with the folder's write test text, the
//! migration error's text (then "gedcom_import_failed" is recorded and
//! nothing is left behind), or the store's or installer's text (the
//! verified file then stays on disk, not opened).
//! Media files outside the source's folder are linked only when
//! `media_outside_folder` is true.
[[nodiscard]] std::expected<MigrationCreateResult, std::string> migration_create(
    std::string path, std::string dest_path, std::string expected_sha256, std::optional<bool> media_outside_folder,
    AppState& state, const AppHandle& app);

//! Imports the source at `path` into the calling window's tree while holding
//! it, and announces "tree-changed" for every outcome it reports, also those
//! that imported nothing. Fails with "state poisoned", "no tree is open" or
//! the migration error's text; the tree is then unchanged.
//! Media files outside the source's folder are linked only when
//! `media_outside_folder` is true.
[[nodiscard]] std::expected<migrate::MigrationResult, std::string> migration_execute(
    std::string path, std::optional<bool> media_outside_folder, AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
